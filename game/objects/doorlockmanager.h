#pragma once

#include "game/levels/calltrace.h"

#include <memory>
#include <vector>

#include "base/str.h"
#include "game/levels/scriptquota.h"
#include "game/objects/passsafeslots.h"

struct lua_State;
class CharacterElement;
class DoorElement;
class GameSession;
class StoryMission;
class TScript;

// A script-made lock over a set of doors: while locked the player cannot go through any of
// them; stopping the player marks it triggered and may start its Lua callback.
//
// The reaction to a refusal comes in the lock's next update: without a callback the
// "doorlocked" text and sound, with one the callback started on a coroutine thread the lock
// makes on first use and owns. A callback that waits (yields) is resumed once a frame and is
// not started again meanwhile; one that has finished starts again at the next refusal.
class DoorLock {
public:
	explicit DoorLock(GameSession* game);
	~DoorLock();
	DoorLock(DoorLock const&) = delete;
	DoorLock& operator=(DoorLock const&) = delete;

	void setMission(StoryMission* m) { mission = m; }
	void setLuaFunctionCallback(str name) { callback = name; }
	void setLocked(bool on) { locked = on; }
	// A door the lock holds already is not added again: a script naming one door a million
	// times gives a lock of one door.
	void addDoor(DoorElement* door)
	{
		if (!hasDoor(door))
			doors.push_back(door);
	}
	bool wasTriggered() const { return triggered; }
	bool isLocked() const { return locked; }
	str getLuaFunctionCallback() const { return callback; }
	std::vector<DoorElement*> const& getDoors() const { return doors; }
	bool hasDoor(DoorElement* door) const;
	// Not locked and one of its doors.
	bool isUnlocked(DoorElement* door) const { return !locked && hasDoor(door); }
	// The lock's vote on the player passing the door: yes for a door it does not hold;
	// otherwise it is triggered (and its reaction pending for its update), and it says no
	// while locked, telling its mission that the mission blocked the player.
	bool attemptToUseDoor(DoorElement* door, CharacterElement* character);
	bool isPending() const { return pending; }
	// The callback's thread; null until the callback first started.
	TScript* getThread() const { return thread.get(); }
	StoryMission* getMission() const { return mission; }

	// Once a frame: resumes a waiting callback, then reacts to a refusal since the last one.
	void update(GameSession* game);
	// Debug overlay: a red square on each of its doors that stands in the active level.
	void draw(GameSession* game);

private:
	GameSession* game; // not owned: the session
	std::unique_ptr<TScript> thread;
	std::vector<DoorElement*> doors; // not owned
	str callback;
	bool locked = true;
	StoryMission* mission = nullptr; // not owned
	bool triggered = false;
	bool pending = false;
};

// The session's door locks by id (the slot index scripts use; freed slots are reused). It
// decides whether the player may use a door and runs the locks' callbacks. Scripts keep at
// most kMaxDoorLocks locks (ScriptQuota): past it "addDoorLock" and "lockInLevel" make
// nothing and return -1.
class DoorLockManager {
public:
	static constexpr size_t kMaxDoorLocks = 1000;

	explicit DoorLockManager(GameSession* game) : game(game) {}
	~DoorLockManager();
	DoorLockManager(DoorLockManager const&) = delete;
	DoorLockManager& operator=(DoorLockManager const&) = delete;

	// One locked lock without callback over the doors that are always locked (none so far).
	void initAlwaysLockedDoors();
	// Every lock in slot order (see DoorLock::update).
	void update();
	// Debug overlay of every lock's doors in the active level.
	void draw();

	// The lowest empty slot, or a new one.
	int getNewID() { return locks.newId(); }
	// Null for an id that names no lock.
	DoorLock* getLock(int id) const { return locks.get(id); }
	int getSlotCount() const { return int(locks.slotCount()); }
	// Stores the lock in a new slot and returns its id.
	int addLock(std::unique_ptr<DoorLock> lock);
	// Ignores an id that names no lock. A lock removed by its own callback during the pass of
	// update stays alive until that pass is over.
	void removeDoorLock(int id);

	// Script functions.
	// addDoorLock(mission name, callback name, locked, door names...) -> id
	int luaAddDoorLock(lua_State* L);
	// lockInLevel(mission name, callback name, locked, level name) -> id
	int luaLockInLevel(lua_State* L);
	// removeDoorLock(id)
	int luaRemoveDoorLock(lua_State* L);
	// doorLockTriggered(id) -> boolean; false for an id that names no lock.
	int luaDoorLockTriggered(lua_State* L);

	// The door names of the lock made at the start of every session.
	static std::vector<str> const& getAlwaysLockedDoorNames();

	// Whether the character may pass the door now. Others than the player always may; the
	// player may through a door that an unlocked lock holds; a permanently locked door
	// refuses it with the "doorlocked" text and sound; otherwise every lock votes (none is
	// skipped, so that each one that refuses is triggered) and one no refuses.
	bool attemptToUseDoor(DoorElement* door, CharacterElement* character);

private:
	GameSession* game; // not owned: the session
	// The lock with the mission, callback and flag of a script call's first three arguments.
	std::unique_ptr<DoorLock> makeLock(lua_State* L);

	PassSafeSlots<DoorLock> locks;
	ScriptQuota quota{"door locks", kMaxDoorLocks};
};
