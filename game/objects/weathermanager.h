#pragma once

#include <memory>
#include <vector>

#include "base/str.h"
#include "game/levels/scriptquota.h"

class GameSession;
class WeatherSpot;
struct lua_State;

// The session's weather spots. Scripts address a spot by its slot index: a removed spot
// leaves its slot empty, and the next spot added takes the first empty slot, else a new one
// at the end. An index that names no spot is ignored. Updated in the session's frame after
// the missions, drawn over the level after the particles and the mission markers.
//
// Script functions (indices rounded to the nearest whole number):
//   addWeatherSpot(level, x, y, radius) -> index   a spot with nothing switched on; an
//                                                  unknown level gives a spot never in reach
//   removeWeatherSpot(index)                       its rain sound stops
//   setWeatherSpotDark(index, r, g, b, a)          darkens the screen in that colour
//   setRain(index), setLightning(index)            switched on for good
//   enableRainSound(on)                            the rain sound of every spot
//
// Scripts keep at most kMaxWeatherSpots spots (ScriptQuota): past it addWeatherSpot makes
// nothing and returns -1.
class WeatherManager {
public:
	static constexpr size_t kMaxWeatherSpots = 100;

	explicit WeatherManager(GameSession* game);
	~WeatherManager();
	WeatherManager(WeatherManager const&) = delete;
	WeatherManager& operator=(WeatherManager const&) = delete;

	// The default rainy spot: level "england", centre (0, 0), radius 100000, so it rains
	// everywhere there. Called once at the start of a session, so the spot has index 0.
	void initDefaultWeather();
	// A new spot in the session's level of that name; its index.
	int addWeatherSpot(str levelName, double x, double y, double radius);
	// Stores the spot in the first empty slot; its index.
	int addWeatherSpot(std::unique_ptr<WeatherSpot> spot);
	void removeWeatherSpot(int index);
	void setWeatherSpotDark(int index, float r, float g, float b, float a);
	void setRain(int index);
	void setLightning(int index);
	// Null for an index that names no spot.
	WeatherSpot* getWeatherSpot(int index) const;
	int getSlotCount() const { return int(spots.size()); }
	bool getRainSoundEnabled() const { return rainSoundEnabled; }
	void setRainSoundEnabled(bool on) { rainSoundEnabled = on; }

	// Every spot in index order.
	void update();
	void draw();

	// The script functions above.
	int luaAddWeatherSpot(lua_State* L);
	int luaRemoveWeatherSpot(lua_State* L);
	int luaSetWeatherSpotDark(lua_State* L);
	int luaSetRain(lua_State* L);
	int luaSetLightning(lua_State* L);
	int luaEnableRainSound(lua_State* L);

private:
	GameSession* game; // not owned: the session
	bool rainSoundEnabled = true;
	std::vector<std::unique_ptr<WeatherSpot>> spots;
	ScriptQuota quota{"weather spots", kMaxWeatherSpots};
};
