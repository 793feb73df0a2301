/*
 * Finds doors by name, links them to their destinations and closes the open ones after a while.
 * One list keeps every registered door, while the name map keeps the first of each name. All doors
 * must be registered before the linking runs, since it looks destinations up in that map.
 */
#include "game/objects/doormanager.h"

#include "game/levels/calltrace.h"

#include "game/objects/doorelement.h"
#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/levels/gamesession.h"
#include "script/luabind.h"

#include <lua.hpp>

void DoorManager::addDoor(DoorElement* door)
{
	if (!door)
		return;
	registered.push_back(door);
	// An existing entry is not replaced, so the first door keeps the name. With three doors of one
	// name, the first ends up pointing to the third, while the second and third point to the
	// first.
	auto [it, added] = doors.emplace(door->getName(), door);
	if (added)
		return;
	it->second->setDuplicateName(door);
	door->setDuplicateName(it->second);
}

DoorElement* DoorManager::get(str name) const
{
	auto it = doors.find(name);
	return it == doors.end() ? nullptr : it->second;
}

void DoorManager::initAfterAllDoorsAndLevelsReady()
{
	// Every registered door, a duplicate included: one missing from the map still leads
	// somewhere.
	for (DoorElement* door : registered) {
		str const destination = door->getDestinationDoorName();
		if (destination.length() != 0) {
			if (DoorElement* target = get(destination))
				door->setDestinationDoor(target);
		}
		door->initAfterAllDoorsAndLevelsReady();
	}
}

void DoorManager::addOpenDoor(DoorElement* door)
{
	if (door)
		openDoors.push_back(door);
}

void DoorManager::updateDoorCloser()
{
	CallTrace::note("DoorManager::updateDoorCloser");
	for (auto it = openDoors.begin(); it != openDoors.end();) {
		// Erasing yields the next door, so the iterator advances only when the door stays.
		if ((*it)->updateDoorCloser())
			it = openDoors.erase(it);
		else
			++it;
	}
}

void DoorManager::setDoorTarget(str characterName, str doorName)
{
	CharacterManager* characters = game ? game->getCharacterManager() : nullptr;
	if (!characters)
		return;
	// An unknown door name is passed on as null; an unknown character ends the call without
	// effect.
	if (CharacterElement* character = characters->getCharacter(characterName))
		character->setDoorTarget(get(doorName));
}

int DoorManager::luaSetDoorTarget(lua_State* L)
{
	setDoorTarget(LuaBind::GetString(L, 1), LuaBind::GetString(L, 2));
	return 0;
}

int DoorManager::luaSetDoorClosed(lua_State* L)
{
	if (!game)
		return 0;
	// A door closed here stays in the open list until the next updateDoorCloser drops it.
	if (DoorElement* door = get(LuaBind::GetString(L, 1)))
		door->closeDoor();
	return 0;
}

// The float component widened, so scripts see the very value the doors' colour holds.
int DoorManager::luaGetBlueDoorColourR(lua_State* L)
{
	// 0.1f widens to about 0.1000000015, so it does not equal a 0.1 written in a script.
	lua_pushnumber(L, double(DoorElement::kBlueR));
	return 1;
}

int DoorManager::luaGetBlueDoorColourG(lua_State* L)
{
	lua_pushnumber(L, double(DoorElement::kBlueG));
	return 1;
}

int DoorManager::luaGetBlueDoorColourB(lua_State* L)
{
	lua_pushnumber(L, double(DoorElement::kBlueB));
	return 1;
}

int DoorManager::luaGetBlueDoorColourA(lua_State* L)
{
	lua_pushnumber(L, double(DoorElement::kBlueA));
	return 1;
}
