#include "game/objects/weathermanager.h"

#include "game/session/calltrace.h"

#include "game/objects/soundeffectloop.h"
#include "game/objects/soundeffectsystem.h"
#include "toolkit/utils.h"

WeatherSpot::WeatherSpot(GameWindow* game, Level* level, str levelName, double x, double y,
	double radius)
	: game(game), level(level), levelName(levelName), centre(x, y), radius(radius),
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
	active = false;
	strength = 0;
	stopRainSound();
}

WeatherManager::~WeatherManager() = default;

void WeatherManager::initDefaultWeather()
{
	// The level is found by name once the session's level lookup exists.
	auto spot = std::make_unique<WeatherSpot>(game, nullptr, str("england"), 0.0, 0.0, 100000.0);
	spot->setRain();
	addWeatherSpot(std::move(spot));
}

int WeatherManager::addWeatherSpot(std::unique_ptr<WeatherSpot> spot)
{
	for (size_t i = 0; i < spots.size(); ++i) {
		if (!spots[i]) {
			spots[i] = std::move(spot);
			return int(i);
		}
	}
	spots.push_back(std::move(spot));
	return int(spots.size() - 1);
}

void WeatherManager::removeWeatherSpot(int index)
{
	if (index >= 0 && index < int(spots.size()))
		spots[size_t(index)].reset();
}

WeatherSpot* WeatherManager::getWeatherSpot(int index) const
{
	if (index < 0 || index >= int(spots.size()))
		return nullptr;
	return spots[size_t(index)].get();
}

void WeatherManager::update()
{
	CallTrace::note("WeatherManager::update");
	for (auto& spot : spots) {
		if (spot)
			spot->update();
	}
}

void WeatherManager::draw()
{
	for (auto& spot : spots) {
		if (spot)
			spot->draw();
	}
}
