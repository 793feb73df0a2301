// The goal orders of the story scripts: each appends a goal to the named character's queue.
// Like the other character functions they read their arguments by position, round the
// coordinates, raise no script error and do nothing for a name that matches no character,
// level, door, vehicle or chair.
#include "game/characters/charactermanager.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactergoals.h"
#include "game/characters/watchmanager.h"
#include "game/economy/vehiclemanager.h"
#include "game/objects/chairelementmanager.h"
#include "game/objects/doormanager.h"
#include "game/levels/gamesession.h"
#include "game/levels/scriptargs.h"

#include "script/luabind.h"

#include <lua.hpp>

namespace {

Level* levelArg(GameSession* game, lua_State* L, int index)
{
	return game ? game->getLevel(LuaBind::GetString(L, index)) : nullptr;
}

// An unlimited watch on the character when the argument is the boolean true (a number or
// a string asks for none); -1 for none, also without a watch manager.
int watchArg(GameSession* game, CharacterElement* c, lua_State* L, int index,
	char const* function)
{
	if (!lua_isboolean(L, index) || !lua_toboolean(L, index))
		return -1;
	WatchManager* watches = game ? game->getWatchManager() : nullptr;
	return watches && watches->allowsWatch(L, function, c) ? watches->addWatchUnlimited(c) : -1;
}

} // namespace

bool CharacterManager::allowsGoal(lua_State* L, char const* function, CharacterElement* c)
{
	return goalQuota.allows(L, function, c->getCharacterGoals()->getGoals().size());
}

int CharacterManager::luaAddGoalGetToLevel(lua_State* L)
{
	char const* const function = "addGoalGetToLevel";
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	Level* level = levelArg(gameWindow, L, 2);
	if (c && level && allowsGoal(L, function, c))
		c->getCharacterGoals()->addGetToLevel(level, c->getPos(), OvGUI::Vector2d(0, 0),
			LuaBind::GetBool(L, 3), watchArg(gameWindow, c, L, 4, function));
	return 0;
}

int CharacterManager::luaAddGoalGetThroughDoorToLevel(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	DoorManager* doors = gameWindow ? gameWindow->getDoorManager() : nullptr;
	DoorElement* door = doors ? doors->get(LuaBind::GetString(L, 2)) : nullptr;
	Level* level = levelArg(gameWindow, L, 3);
	if (c && door && level && allowsGoal(L, "addGoalGetThroughDoorToLevel", c))
		c->getCharacterGoals()->addGetThroughDoorToLevel(door, level, LuaBind::GetBool(L, 4));
	return 0;
}

int CharacterManager::luaAddGoalGetToPoint(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	Level* level = levelArg(gameWindow, L, 4);
	if (c && level && allowsGoal(L, "addGoalGetToPoint", c))
		c->getCharacterGoals()->addGetToPoint(LuaRoundToInt(L, 2),
			LuaRoundToInt(L, 3), level, LuaBind::GetBool(L, 5));
	return 0;
}

int CharacterManager::luaAddGoalGetToPointInLevel(lua_State* L)
{
	char const* const function = "addGoalGetToPointInLevel";
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	Level* level = levelArg(gameWindow, L, 4);
	if (c && level && allowsGoal(L, function, c))
		c->getCharacterGoals()->addGetToPointInLevel(LuaRoundToInt(L, 2),
			LuaRoundToInt(L, 3), level, LuaBind::GetBool(L, 5),
			watchArg(gameWindow, c, L, 6, function));
	return 0;
}

int CharacterManager::luaAddGoalDriveVehicle(lua_State* L)
{
	char const* const function = "addGoalDriveVehicle";
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	VehicleManager* vehicles = gameWindow ? gameWindow->getVehicleManager() : nullptr;
	VehicleElement* vehicle = vehicles ? vehicles->get(LuaBind::GetString(L, 2)) : nullptr;
	if (c && vehicle && allowsGoal(L, function, c))
		c->getCharacterGoals()->addDriveVehicle(vehicle,
			watchArg(gameWindow, c, L, 3, function));
	return 0;
}

int CharacterManager::luaAddGoalSitInChair(lua_State* L)
{
	char const* const function = "addGoalSitInChair";
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	ChairElementManager* chairs = gameWindow ? gameWindow->getChairElementManager() : nullptr;
	ChairElement* chair = chairs ? chairs->get(LuaBind::GetString(L, 2)) : nullptr;
	if (c && chair && allowsGoal(L, function, c))
		c->getCharacterGoals()->addSitInChair(chair, LuaBind::GetBool(L, 3),
			watchArg(gameWindow, c, L, 4, function));
	return 0;
}
