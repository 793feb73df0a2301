/*
 * Runs one weather spot frame by frame. update first works out how strongly the camera is in
 * reach, then, only when it is, advances the rain and the lightning; draw paints from the state
 * update left behind, so update has to come first in a frame. The strength set there scales
 * everything shown: the drops, the darkness and the flash, and it is also handed to the rain loop.
 */
#include "game/objects/weatherspot.h"

#include <algorithm>
#include <cmath>

#include "game/objects/raindrop.h"
#include "game/objects/soundeffectloop.h"
#include "game/objects/soundeffectsystem.h"
#include "game/objects/weathermanager.h"
#include "game/levels/options.h"
#include "game/characters/camera.h"
#include "game/levels/gamesession.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/shapes.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"

WeatherSpot::WeatherSpot(GameSession* game, Level* level, double x, double y, double radius)
	: game(game), level(level), centre(x, y), radius(radius),
	  raindropImage(OvGUI::ImageMaps::instance()->getCell("rain_drop_splat")),
	  rainLoop(SoundEffectSystem::instance()->getSoundEffectLoop("rain"))
{
}

WeatherSpot::~WeatherSpot()
{
	stopRainSound();
}

void WeatherSpot::setSpotDark(float r, float g, float b, float a)
{
	dark = true;
	darkColour[0] = r;
	darkColour[1] = g;
	darkColour[2] = b;
	darkColour[3] = a;
}

void WeatherSpot::setLightning()
{
	// Calling this again draws a new wait, replacing whatever was left of the old one.
	lightning = true;
	timeToFlash = OvGUI::randomDouble(5.0, 20.0);
}

void WeatherSpot::stopRainSound()
{
	if (rainSlot != -1 && rainLoop)
		rainLoop->stop(rainSlot);
	rainSlot = -1;
}

void WeatherSpot::update()
{
	// 1. Reach: only in the active level, by the camera's distance from the circle.
	active = false;
	Camera* camera = game ? game->getCamera() : nullptr;
	if (level && camera && game->getActiveLevel() == level) {
		double const d = OvGUI::distanceBetweenPoints(camera->getPos(), centre);
		// With a radius of 300, a camera 400 from the centre gives 1 - 100 / 200 = 0.5, and one
		// 500 away gives 0, which already counts as out of reach. Inside the circle the value
		// exceeds 1 until the clamp below.
		strength = 1 - (d - radius) / kFadeDistance;
		active = strength > 0;
		strength = std::clamp(strength, 0.0, 1.0);
	}

	// 2. Out of reach nothing moves; only the rain channel is given up.
	if (!active) {
		stopRainSound();
		return;
	}
	double const dt = OvGUI::Timer::instance()->getDeltaT();
	if (rain)
		updateRain(dt);
	// Strength above 0.8 means anywhere in the circle or less than 40 pixels outside it. Farther
	// out the countdown pauses instead of restarting.
	if (lightning && strength > kLightningStrength)
		updateLightning(dt);
}

void WeatherSpot::updateRain(double dt)
{
	// The rain thickens over about two seconds, then keeps its drops in the air.
	if (rainAmount < kMaxRainAmount)
		rainAmount += kRainThickening * dt;
	OvGUI::Vector2d const spawnCentre = game->getCamera()->getPos();
	// After half a second in reach the amount is 30, so 30 drops are kept. Drops erased at the end
	// of one frame are replaced here in the next, around wherever the camera is by then.
	while (double(drops.size()) < std::floor(rainAmount))
		drops.push_back(std::make_unique<RainDrop>(raindropImage,
			spawnCentre.x + OvGUI::randomDouble(-500, 500),
			spawnCentre.y + OvGUI::randomDouble(-400, 400)));
	for (auto& drop : drops)
		drop->update(dt);
	drops.erase(std::remove_if(drops.begin(), drops.end(),
		[](std::unique_ptr<RainDrop> const& drop) { return drop->isDone(); }), drops.end());

	WeatherManager* manager = game->getWeatherManager();
	// Only the sound depends on this switch; the drops have already moved above.
	if (manager && !manager->getRainSoundEnabled()) {
		stopRainSound();
		return;
	}
	if (!rainLoop)
		return;
	// The channel may have been taken by a louder source or stopped by the pause.
	if (rainSlot != -1 && !rainLoop->isSamplePlaying(rainSlot))
		rainSlot = -1;
	// Called every frame in reach, so the loop gets the current strength as the camera moves. The
	// returned slot is the one stopRainSound later stops.
	rainSlot = rainLoop->play(float(strength), 0.0f, rainSlot, nullptr);
}

void WeatherSpot::updateLightning(double dt)
{
	if (flashing) {
		flashTime += dt;
		if (flashTime >= kFlashTime)
			flashing = false;
		// Up for a tenth of a second, held for one, down for one.
		if (flashTime < 0.1)
			flashLevel = flashTime / 0.1;
		else if (flashTime < 0.2)
			flashLevel = 1;
		else
			flashLevel = 1 - (flashTime - 0.2) / 0.1;
		// The frame that ends a flash can overshoot: a flashTime of 0.32 works out at -0.2 and
		// becomes 0.
		flashLevel = std::clamp(flashLevel, 0.0, 1.0);
	}
	timeToFlash -= dt;
	if (timeToFlash <= 0) {
		timeToFlash = OvGUI::randomDouble(5.0, 20.0);
		flashing = true;
		flashTime = 0;
		flashLevel = 0;
		SoundEffectSystem::instance()->playSoundEffect("thunder", 1.0f, 0.0f);
	}
}

void WeatherSpot::draw()
{
	if (!active)
		return;
	Options* options = Options::instance();
	double const width = options->getWidth();
	double const height = options->getHeight();
	OvGUI::Shapes* shapes = OvGUI::Shapes::instance();
	if (lightning && flashing) {
		// The darkness lifts while the flash is up.
		if (dark)
			shapes->drawFillRect(0, 0, width, height, darkColour[0], darkColour[1], darkColour[2],
				(1 - flashLevel) * strength * darkColour[3]);
		shapes->drawFillRectAdd(0, 0, width, height, 0.5, 0.5, 0.5, flashLevel * strength);
	} else if (dark) {
		// With the default alpha of 0.5, a strength of 0.1 or less draws no darkness.
		double const alpha = strength * darkColour[3];
		if (alpha > 0.05)
			shapes->drawFillRect(0, 0, width, height, darkColour[0], darkColour[1], darkColour[2],
				alpha);
	}
	if (rain)
		for (auto& drop : drops)
			drop->draw(GameSession::windowOf(game), strength);
}
