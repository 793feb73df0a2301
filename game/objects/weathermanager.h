#pragma once

#include <memory>
#include <vector>

#include "base/str.h"
#include "toolkit/vector2d.h"

class GameWindow;
class Level;
class SoundEffectLoop;

// Local weather: a circle in one level that can darken the screen, rain (with the looping
// "rain" sound) and flash lightning with thunder, at full strength while the camera is inside
// and fading out over the next 200 pixels.
class WeatherSpot {
public:
	// levelName is kept for the session to find the level when level is null.
	WeatherSpot(GameWindow* game, Level* level, str levelName, double x, double y, double radius);
	~WeatherSpot();
	WeatherSpot(WeatherSpot const&) = delete;
	WeatherSpot& operator=(WeatherSpot const&) = delete;

	void setSpotDark(float r, float g, float b, float a);
	void setRain() { rain = true; }
	void setLightning();
	// Reach needs the session's camera and active level; until the session provides them the
	// spot is out of reach: it holds no rain channel and nothing moves.
	void update();
	// Draws nothing while out of reach.
	void draw() {}

	Level* getLevel() const { return level; }
	str getLevelName() const { return levelName; }
	OvGUI::Vector2d getCentre() const { return centre; }
	double getRadius() const { return radius; }
	bool isDark() const { return dark; }
	bool isRaining() const { return rain; }
	bool hasLightning() const { return lightning; }
	bool isActive() const { return active; }

private:
	void stopRainSound();

	GameWindow* game; // not owned: the session
	Level* level;     // not owned
	str levelName;
	OvGUI::Vector2d centre;
	double radius;
	bool dark = false;
	float darkColour[4] = {0, 0, 0, 0.5f};
	bool rain = false;
	double rainAmount = 0;
	bool lightning = false;
	double timeToFlash = 0;
	bool active = false;
	double strength = 0;
	SoundEffectLoop* rainLoop = nullptr; // not owned: the sound effect system's
	int rainSlot = -1;
};

// The session's weather spots by index (the slot index scripts use; freed slots are reused).
class WeatherManager {
public:
	explicit WeatherManager(GameWindow* game) : game(game) {}
	~WeatherManager();
	WeatherManager(WeatherManager const&) = delete;
	WeatherManager& operator=(WeatherManager const&) = delete;

	// The default rainy spot: level "england", centre (0, 0), radius 100000. Called once at
	// the start of a session, so the spot has index 0.
	void initDefaultWeather();
	// Stores the spot in the first empty slot; its index.
	int addWeatherSpot(std::unique_ptr<WeatherSpot> spot);
	void removeWeatherSpot(int index);
	// Null for an index that names no spot.
	WeatherSpot* getWeatherSpot(int index) const;
	int getSlotCount() const { return int(spots.size()); }
	bool getRainSoundEnabled() const { return rainSoundEnabled; }
	void setRainSoundEnabled(bool on) { rainSoundEnabled = on; }

	// Every spot in index order.
	void update();
	void draw();

private:
	GameWindow* game; // not owned: the session
	bool rainSoundEnabled = true;
	std::vector<std::unique_ptr<WeatherSpot>> spots;
};
