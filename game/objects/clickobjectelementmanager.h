#pragma once

#include <map>
#include <vector>

#include "base/str.h"

struct lua_State;

namespace OvGUI {
class BinaryFile;
}

class ClickObjectElement;
class GameSession;

// The session's index of the click objects of every level: gives each its global id (the
// number scripts, tutorials and mission markers know it by), finds objects by name, and saves
// and restores the state of the objects whose kind remembers it. The objects belong to their
// levels' layers.
//
// The saved state, a block of the progress binary file:
//   int count                  objects whose kind has rememberstate, in id order
//   per object: int level id, int id within level, int tile state, bool highlightable
//               (the raw flag), bool resetting, double reset time (game time)
// Objects are keyed by (level id, id within level): global ids are not saved.
class ClickObjectElementManager {
public:
	static constexpr int kVarsRecordBytes = 4 + 4 + 4 + 4 + 4 + 8;

	explicit ClickObjectElementManager(GameSession* game) : game(game) {}
	~ClickObjectElementManager() = default;
	ClickObjectElementManager(ClickObjectElementManager const&) = delete;
	ClickObjectElementManager& operator=(ClickObjectElementManager const&) = delete;

	// Gives the object the next id (the first empty slot, else a new one), files it under its
	// name when it has one (a later object of the name replaces an earlier one) and returns
	// the id.
	int addClickObject(ClickObjectElement* object);
	// Null for an id outside the slots.
	ClickObjectElement* getClickObjectFromID(int id) const;
	// Null when no object has the name.
	ClickObjectElement* getClickObjectFromName(str name) const;
	int getCount() const { return int(objects.size()); }

	void writeVarsBinary(OvGUI::BinaryFile& file, int version);
	// Applies each record to the remembering object of the same key; records that match no
	// object are dropped, objects without a record keep their state. A damaged block (a count
	// that cannot fit, a short file) applies nothing and leaves the file marked damaged for
	// its reader to report.
	void readVarsBinary(OvGUI::BinaryFile& file, int version);

	GameSession* getGameWindow() const { return game; }

	// Script functions. Ids are numbers rounded to the nearest integer; an id outside the
	// slots is ignored by the setters and answered with 0, (0, 0) or the empty string by the
	// getters.
	// getClickObjectID(name) -> id, -1 when no object has the name
	int luaGetClickObjectID(lua_State* L);
	// setClickObjectTileState(id, state)
	int luaSetClickObjectTileState(lua_State* L);
	// getClickObjectTileState(id) -> state
	int luaGetClickObjectTileState(lua_State* L);
	// setTimeToReset(id, seconds): resets once the game time passes now + seconds and the
	// object is out of sight; a time that is no finite number is refused, told in one line
	// once a session.
	int luaSetTimeToReset(lua_State* L);
	// resetClickObject(id): tile state 1, highlightable, no reset timer.
	int luaResetClickObject(lua_State* L);
	// setNoResetClickObject(id)
	int luaSetNoResetClickObject(lua_State* L);
	// getClickObjectPos(id) -> x, y
	int luaGetClickObjectPos(lua_State* L);
	// getClickObjectLevel(id) -> the level's file name, empty without one
	int luaGetClickObjectLevel(lua_State* L);
	// setClickObjectHighlightable(id, flag)
	int luaSetClickObjectHighlightable(lua_State* L);
	// distanceToClickObject(character name, id) -> distance; 1000000 for an unknown
	// character or id, or a character outside the object's level
	int luaDistanceToClickObject(lua_State* L);
	// getDropOffsetX(id), getDropOffsetY(id), getDropWidth(id), getDropHeight(id): the
	// kind's drop rectangle
	int luaGetDropOffsetX(lua_State* L);
	int luaGetDropOffsetY(lua_State* L);
	int luaGetDropWidth(lua_State* L);
	int luaGetDropHeight(lua_State* L);

private:
	// The object of the id argument at index; null for an unknown id.
	ClickObjectElement* argObject(lua_State* L, int index) const;

	GameSession* game; // not owned: the session
	std::map<str, ClickObjectElement*> names; // not owning
	std::vector<ClickObjectElement*> objects;  // not owning; the index is the id
	// Whether a reset at no finite time has been refused and told.
	bool nonFiniteResetTold = false;
};
