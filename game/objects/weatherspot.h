#pragma once

#include <memory>
#include <vector>

#include "toolkit/geometry/vector2d.h"

class GameSession;
class Level;
class RainDrop;
class SoundEffectLoop;

namespace OvGUI {
class ImageMapCellPair;
}

// Local weather: a circle in one level that can darken the screen, rain (with the looping
// "rain" sound) and flash lightning with thunder. Its effects show only while its level is
// the active level: at full strength while the camera is inside the circle, fading out over
// the next 200 pixels, so the player walks into and out of weather. Darkness, rain and
// lightning are switched on once each and stay on until the spot is removed.
class WeatherSpot {
public:
	// The game window is the session's: its active level and camera decide the reach, its
	// weather manager's switch the rain sound, and the rain is drawn in its sprite space. A
	// spot without a level is never in reach. Neither is owned.
	WeatherSpot(GameSession* game, Level* level, double x, double y, double radius);
	// Stops its rain channel; the drops go with it.
	~WeatherSpot();
	WeatherSpot(WeatherSpot const&) = delete;
	WeatherSpot& operator=(WeatherSpot const&) = delete;

	void setSpotDark(float r, float g, float b, float a);
	void setRain() { rain = true; }
	// The first flash comes after a random 5 to 20 seconds of the camera being near.
	void setLightning();
	// The frame's reach; out of reach the spot only gives up its rain channel, and its drops
	// stay frozen where they are until it is in reach again.
	void update();
	// Over the whole screen: the flash or the darkness, then the rain. Nothing out of reach.
	void draw();

	Level* getLevel() const { return level; }
	OvGUI::Vector2d getCentre() const { return centre; }
	double getRadius() const { return radius; }
	bool isDark() const { return dark; }
	bool isRaining() const { return rain; }
	bool hasLightning() const { return lightning; }
	// In reach this frame, and how strongly (0..1).
	bool isActive() const { return active; }
	double getStrength() const { return strength; }
	double getRainAmount() const { return rainAmount; }
	int getDropCount() const { return int(drops.size()); }
	RainDrop const* getDrop(int index) const { return drops[size_t(index)].get(); }
	// The channel of the "rain" loop held, -1 for none.
	int getRainSlot() const { return rainSlot; }
	SoundEffectLoop* getRainLoop() const { return rainLoop; }
	double getTimeToFlash() const { return timeToFlash; }
	bool isFlashing() const { return flashing; }
	double getFlashLevel() const { return flashLevel; }

	// How far beyond the radius the weather fades out.
	static constexpr double kFadeDistance = 200;
	// Drops kept in the air in full rain, and how fast the rain thickens (drops a second).
	static constexpr double kMaxRainAmount = 140;
	static constexpr double kRainThickening = 60;
	// Lightning only near the centre, and how long a flash lasts.
	static constexpr double kLightningStrength = 0.8;
	static constexpr double kFlashTime = 0.3;

private:
	void stopRainSound();
	void updateRain(double dt);
	void updateLightning(double dt);

	GameSession* game;         // not owned: the session
	Level* level;             // not owned
	OvGUI::Vector2d centre;
	double radius;
	bool dark = false;
	float darkColour[4] = {0, 0, 0, 0.5f};
	bool rain = false;
	double rainAmount = 0;
	bool lightning = false;
	double timeToFlash = 0;
	bool flashing = false;
	double flashTime = 0;
	double flashLevel = 0;
	bool active = false;
	double strength = 0;
	OvGUI::ImageMapCellPair* raindropImage = nullptr; // not owned: the image maps'
	SoundEffectLoop* rainLoop = nullptr;              // not owned: the sound effect system's
	int rainSlot = -1;
	std::vector<std::unique_ptr<RainDrop>> drops;
};
