#pragma once

#include <list>
#include <map>
#include <vector>

#include "base/str.h"

struct lua_State;
class DoorElement;
class GameSession;

// The session's index of the doors of every level by their unique names (for scripts, door
// locks, mission markers, tutorials and character goals), the linker of every door to its
// destination once all levels are loaded, and the closer of the doors that are open. The
// doors belong to their levels' layers.
class DoorManager {
public:
	explicit DoorManager(GameSession* game) : game(game) {}
	~DoorManager() = default;
	DoorManager(DoorManager const&) = delete;
	DoorManager& operator=(DoorManager const&) = delete;

	// The first door of a name keeps it; a later one is linked with it as its duplicate (both
	// ways; a third re-links the first to the third). The empty name counts as a name.
	void addDoor(DoorElement* door);
	// The door registered first under the name, or null.
	DoorElement* get(str name) const;
	bool elementExists(str name) const { return doors.count(name) != 0; }

	// Once, after every level is loaded: every registered door, duplicates included, in the
	// order they were registered, gets the door its destination door name names and the
	// level its destination level name names.
	void initAfterAllDoorsAndLevelsReady();

	// A door that has passed from closed to open.
	void addOpenDoor(DoorElement* door);
	// Once a frame: runs the closer of each open door in turn and drops from the list every
	// door that is closed (by its closer or by other means), keeping the order of the others.
	void updateDoorCloser();
	std::list<DoorElement*> const& getOpenDoors() const { return openDoors; }

	GameSession* getGameWindow() const { return game; }

	// Orders the named character through the named door. An unknown character does nothing;
	// an unknown door gives an order without a door, which ends at once.
	void setDoorTarget(str characterName, str doorName);

	// Script functions.
	// setDoorTarget(character name, door name)
	int luaSetDoorTarget(lua_State* L);
	// setDoorClosed(door name): closes the door now when it can close (see
	// DoorElement::closeDoor).
	int luaSetDoorClosed(lua_State* L);
	// getBlueDoorColourR/G/B/A() -> the components of the boats' fade colour, as the doors
	// hold them.
	int luaGetBlueDoorColourR(lua_State* L);
	int luaGetBlueDoorColourG(lua_State* L);
	int luaGetBlueDoorColourB(lua_State* L);
	int luaGetBlueDoorColourA(lua_State* L);

private:
	GameSession* game; // not owned: the session
	std::map<str, DoorElement*> doors; // not owning
	std::list<DoorElement*> openDoors; // not owning, in the order they were opened
	std::vector<DoorElement*> registered; // not owning, every door added, in that order
};
