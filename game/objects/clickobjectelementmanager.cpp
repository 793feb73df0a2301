/*
 * Registers click objects under integer ids, saves and restores the state of those whose kind
 * remembers it, and answers the Lua functions that work on them. A script turns a name into an id
 * once and passes the id back; argObject resolves it to an object or null, and a null object makes
 * a setter do nothing and a getter push a neutral value. Ids are slots in a list of plain pointers
 * and depend on the order of registration, so saved records are matched by level id and id within
 * the level instead.
 */
#include "game/objects/clickobjectelementmanager.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/levels/level.h"
#include "game/objects/clickobjectelement.h"
#include "game/objects/clickobjectelementdef.h"
#include "game/levels/gamesession.h"
#include "game/levels/scriptargs.h"
#include "base/debug.h"
#include "script/luabind.h"
#include "toolkit/files/binaryfile.h"
#include "toolkit/files/utils.h"

#include <lua.hpp>

#include <cmath>
#include <utility>

namespace {

// The null test lets the save and load loops pass over empty slots in the list.
bool remembersState(ClickObjectElement* object)
{
	return object && object->getClickObjectDef() && object->getClickObjectDef()->getRememberState();
}

// An object without a level counts as level -1, both when saving and when loading, so its key is
// the same on both sides.
int levelIdOf(ClickObjectElement* object)
{
	Level* level = object->getLevel();
	return level ? level->getLevelID() : -1;
}

// Holds one record's values until the whole block has been read.
struct SavedState {
	int tileState;
	bool highlightable;
	bool resetting;
	double resetTime;
};

} // namespace

// Takes the first empty slot and grows the list only when there is none, so an id can be used
// again: slots A, null, C give id 1, while A, B give id 2. A null object gets -1. A named object
// takes over its name from an earlier holder, which can still be reached by its id.
int ClickObjectElementManager::addClickObject(ClickObjectElement* object)
{
	if (!object)
		return -1;
	int id = -1;
	for (size_t i = 0; i < objects.size(); ++i) {
		if (!objects[i]) {
			id = int(i);
			break;
		}
	}
	if (id < 0) {
		id = int(objects.size());
		objects.push_back(nullptr);
	}
	objects[size_t(id)] = object;
	object->setClickObjectID(id);
	if (object->getName().length() != 0)
		names[object->getName()] = object;
	return id;
}

ClickObjectElement* ClickObjectElementManager::getClickObjectFromID(int id) const
{
	// Rejects the -1 that stands for no object as well as ids past the end; an empty slot also
	// yields null.
	if (id < 0 || id >= int(objects.size()))
		return nullptr;
	return objects[size_t(id)];
}

ClickObjectElement* ClickObjectElementManager::getClickObjectFromName(str name) const
{
	auto it = names.find(name);
	return it == names.end() ? nullptr : it->second;
}

void ClickObjectElementManager::writeVarsBinary(OvGUI::BinaryFile& file, int)
{
	// The count precedes the records, so it needs a pass of its own. Both passes must use the same
	// test, or the reader would take the wrong number of records.
	int count = 0;
	for (ClickObjectElement* object : objects) {
		if (remembersState(object))
			++count;
	}
	file.writeInt(count);
	for (ClickObjectElement* object : objects) {
		if (!remembersState(object))
			continue;
		// readVarsBinary reads these six fields in exactly this order and with the same types; a
		// change here needs the same change there.
		file.writeInt(levelIdOf(object));
		file.writeInt(object->getIdWithinLevel());
		file.writeInt(object->getTileState());
		file.writeBoolean(object->getHighlightableValue());
		file.writeBoolean(object->getResetting());
		file.writeDouble(object->getResetAtTime());
	}
}

void ClickObjectElementManager::readVarsBinary(OvGUI::BinaryFile& file, int)
{
	int count = file.readInt();
	// A count that is damaged or does not fit ends the load before any object is touched.
	if (file.isDamaged() || !file.countFits(count, kVarsRecordBytes))
		return;
	std::map<std::pair<int, int>, SavedState> saved;
	for (int i = 0; i < count; ++i) {
		int levelId = file.readInt();
		int idWithinLevel = file.readInt();
		SavedState state;
		state.tileState = file.readInt();
		state.highlightable = file.readBoolean();
		state.resetting = file.readBoolean();
		state.resetTime = file.readDouble();
		// A later record with the same pair of ids replaces the earlier one.
		saved[{levelId, idWithinLevel}] = state;
	}
	// Objects are changed only after every record has been read, so a damaged block leaves them
	// all as they were instead of restoring some of them.
	if (file.isDamaged())
		return;
	for (ClickObjectElement* object : objects) {
		if (!remembersState(object))
			continue;
		// An object without a record keeps its current state, and a record that matches no object
		// is ignored.
		auto it = saved.find({levelIdOf(object), object->getIdWithinLevel()});
		if (it == saved.end())
			continue;
		object->setTileState(it->second.tileState);
		object->setHighlightable(it->second.highlightable);
		object->setResetting(it->second.resetting);
		object->setResetAtTime(it->second.resetTime);
	}
}

// ---- script functions ----

ClickObjectElement* ClickObjectElementManager::argObject(lua_State* L, int index) const
{
	return getClickObjectFromID(LuaRoundToInt(L, index));
}

int ClickObjectElementManager::luaGetClickObjectID(lua_State* L)
{
	ClickObjectElement* object = getClickObjectFromName(LuaBind::GetString(L, 1));
	// The -1 for an unknown name can be passed on to the other functions, where it resolves to no
	// object.
	lua_pushinteger(L, object ? object->getClickObjectID() : -1);
	return 1;
}

int ClickObjectElementManager::luaSetClickObjectTileState(lua_State* L)
{
	if (ClickObjectElement* object = argObject(L, 1))
		object->setTileState(LuaRoundToInt(L, 2));
	return 0;
}

int ClickObjectElementManager::luaGetClickObjectTileState(lua_State* L)
{
	ClickObjectElement* object = argObject(L, 1);
	lua_pushinteger(L, object ? object->getTileState() : 0);
	return 1;
}

int ClickObjectElementManager::luaSetTimeToReset(lua_State* L)
{
	ClickObjectElement* object = argObject(L, 1);
	if (!object)
		return 0;
	// The time is saved with the progress, whose times are finite numbers: a reset that would
	// fall at no such time is not set.
	double const seconds = LuaBind::GetNumber(L, 2);
	// Testing the sum catches an infinite or NaN argument as well as two finite numbers that
	// overflow when added. At game time 120, 30 seconds gives 150 and passes, while math.huge
	// gives infinity and is refused.
	if (!std::isfinite((game ? game->getGameTime() : 0.0) + seconds)) {
		// One flag serves all objects, so a script that repeats the call, even for other objects,
		// does not fill the log.
		if (!nonFiniteResetTold) {
			nonFiniteResetTold = true;
			WriteDbgWarning("ClickObjectElementManager: setTimeToReset(%d, %.14g) refused: the "
				"reset would fall at no finite time; the object keeps its timer (told once a "
				"session)",
				object->getClickObjectID(), seconds);
		}
		return 0;
	}
	object->setTimeToReset(seconds);
	return 0;
}

int ClickObjectElementManager::luaResetClickObject(lua_State* L)
{
	if (ClickObjectElement* object = argObject(L, 1))
		object->reset();
	return 0;
}

int ClickObjectElementManager::luaSetNoResetClickObject(lua_State* L)
{
	if (ClickObjectElement* object = argObject(L, 1))
		object->setNoReset();
	return 0;
}

int ClickObjectElementManager::luaGetClickObjectPos(lua_State* L)
{
	ClickObjectElement* object = argObject(L, 1);
	OvGUI::Vector2d const pos = object ? object->getPos() : OvGUI::Vector2d(0, 0);
	lua_pushnumber(L, pos.x);
	lua_pushnumber(L, pos.y);
	// Tells Lua that two pushed values are results; x was pushed first, so the script receives x,
	// then y.
	return 2;
}

int ClickObjectElementManager::luaGetClickObjectLevel(lua_State* L)
{
	ClickObjectElement* object = argObject(L, 1);
	Level* level = object ? object->getLevel() : nullptr;
	str const name = level ? level->getFilename() : str();
	// Lua makes its own copy of the string, so the local name may go away on return.
	lua_pushlstring(L, name.c_str(), name.length());
	return 1;
}

int ClickObjectElementManager::luaSetClickObjectHighlightable(lua_State* L)
{
	if (ClickObjectElement* object = argObject(L, 1))
		object->setHighlightable(LuaBind::GetBool(L, 2));
	return 0;
}

int ClickObjectElementManager::luaDistanceToClickObject(lua_State* L)
{
	// Stays the answer whenever there is nothing to measure: an unknown object or character, or
	// the two in different levels. It is large so that a script's test for nearness normally
	// fails.
	double distance = 1000000;
	ClickObjectElement* object = argObject(L, 2);
	CharacterManager* characters = game ? game->getCharacterManager() : nullptr;
	CharacterElement* character =
		characters ? characters->getCharacter(LuaBind::GetString(L, 1)) : nullptr;
	// The character's level is tested for null first, because two missing levels would compare
	// equal and a distance would be measured between things that are in no level.
	if (object && character && character->getLevel() &&
	    character->getLevel() == object->getLevel())
		distance = OvGUI::distanceBetweenPoints(character->getPos(), object->getPos());
	lua_pushnumber(L, distance);
	return 1;
}

int ClickObjectElementManager::luaGetDropOffsetX(lua_State* L)
{
	// The drop rectangle belongs to the kind, so objects of one kind give the same answer. The
	// definition is used without a null test, relying on the rule that an object is constructed
	// with one.
	ClickObjectElement* object = argObject(L, 1);
	lua_pushinteger(L, object ? object->getClickObjectDef()->getDropOffsetX() : 0);
	return 1;
}

int ClickObjectElementManager::luaGetDropOffsetY(lua_State* L)
{
	ClickObjectElement* object = argObject(L, 1);
	lua_pushinteger(L, object ? object->getClickObjectDef()->getDropOffsetY() : 0);
	return 1;
}

int ClickObjectElementManager::luaGetDropWidth(lua_State* L)
{
	ClickObjectElement* object = argObject(L, 1);
	// Zero stands for a missing object; a kind that sets no width reports 10.
	lua_pushinteger(L, object ? object->getClickObjectDef()->getDropWidth() : 0);
	return 1;
}

int ClickObjectElementManager::luaGetDropHeight(lua_State* L)
{
	ClickObjectElement* object = argObject(L, 1);
	lua_pushinteger(L, object ? object->getClickObjectDef()->getDropHeight() : 0);
	return 1;
}
