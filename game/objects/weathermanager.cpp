/*
 * Keeps the session's weather spots in numbered slots and lets scripts add, change and remove
 * them. A spot's index is its handle: the setters look it up through getWeatherSpot and do nothing
 * when the slot is empty or out of range. Removal empties a slot without closing the gap, so
 * update and draw step over empty ones. The script functions only convert Lua arguments and call
 * the plain methods.
 */
#include "game/objects/weathermanager.h"

#include "game/objects/weatherspot.h"
#include "game/levels/calltrace.h"
#include "game/levels/gamesession.h"
#include "game/levels/scriptargs.h"
#include "script/luabind.h"

#include <lua.hpp>

WeatherManager::WeatherManager(GameSession* game) : game(game) {}

WeatherManager::~WeatherManager() = default;

void WeatherManager::initDefaultWeather()
{
	int const index = addWeatherSpot(str("england"), 0.0, 0.0, 100000.0);
	// Uses the returned index instead of assuming 0, since spots may already exist.
	setRain(index);
}

int WeatherManager::addWeatherSpot(str levelName, double x, double y, double radius)
{
	Level* level = game ? game->getLevel(levelName) : nullptr;
	return addWeatherSpot(std::make_unique<WeatherSpot>(game, level, x, y, radius));
}

int WeatherManager::addWeatherSpot(std::unique_ptr<WeatherSpot> spot)
{
	// The lowest empty slot is taken first: with 0, 1 and 2 filled and 1 removed, the next spot
	// gets 1 again. An index kept after a removal can therefore name a newer spot.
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
	// The slot is emptied rather than erased, as erasing would shift the indexes that scripts hold
	// for later spots.
	if (index >= 0 && index < int(spots.size()))
		spots[size_t(index)].reset();
}

void WeatherManager::setWeatherSpotDark(int index, float r, float g, float b, float a)
{
	if (WeatherSpot* spot = getWeatherSpot(index))
		spot->setSpotDark(r, g, b, a);
}

void WeatherManager::setRain(int index)
{
	if (WeatherSpot* spot = getWeatherSpot(index))
		spot->setRain();
}

void WeatherManager::setLightning(int index)
{
	if (WeatherSpot* spot = getWeatherSpot(index))
		spot->setLightning();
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
	// By index: a spot's update never adds or removes spots, but the size is read afresh.
	for (size_t i = 0; i < spots.size(); ++i)
		if (spots[i])
			spots[i]->update();
}

void WeatherManager::draw()
{
	for (size_t i = 0; i < spots.size(); ++i)
		if (spots[i])
			spots[i]->draw();
}

// ---- script functions ----

int WeatherManager::luaAddWeatherSpot(lua_State* L)
{
	// Asked before anything is built, so a refusal changes no slot. The -1 it returns is harmless
	// if passed on, because getWeatherSpot and removeWeatherSpot reject negative indexes.
	if (!quota.allows(L, "addWeatherSpot", HeldSlots(spots))) {
		lua_pushinteger(L, -1);
		return 1;
	}
	int const index = addWeatherSpot(LuaBind::GetString(L, 1), LuaBind::GetNumber(L, 2),
		LuaBind::GetNumber(L, 3), LuaBind::GetNumber(L, 4));
	lua_pushinteger(L, index);
	return 1;
}

int WeatherManager::luaRemoveWeatherSpot(lua_State* L)
{
	removeWeatherSpot(LuaRoundToInt(L, 1));
	return 0;
}

int WeatherManager::luaSetWeatherSpotDark(lua_State* L)
{
	// The index comes first, then red, green, blue and alpha as arguments 2 to 5, narrowed from
	// Lua's numbers to float.
	setWeatherSpotDark(LuaRoundToInt(L, 1), float(LuaBind::GetNumber(L, 2)),
		float(LuaBind::GetNumber(L, 3)), float(LuaBind::GetNumber(L, 4)),
		float(LuaBind::GetNumber(L, 5)));
	return 0;
}

int WeatherManager::luaSetRain(lua_State* L)
{
	setRain(LuaRoundToInt(L, 1));
	return 0;
}

int WeatherManager::luaSetLightning(lua_State* L)
{
	setLightning(LuaRoundToInt(L, 1));
	return 0;
}

int WeatherManager::luaEnableRainSound(lua_State* L)
{
	setRainSoundEnabled(LuaBind::GetBool(L, 1));
	return 0;
}
