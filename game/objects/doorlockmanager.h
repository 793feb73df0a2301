#pragma once

#include "game/session/calltrace.h"

#include <memory>
#include <vector>

#include "base/str.h"

class CharacterElement;
class DoorElement;
class GameWindow;
class Mission;

// A script-made lock over a set of doors: while locked the player cannot go through any of
// them; stopping the player marks it triggered and may start its Lua callback.
class DoorLock {
public:
	explicit DoorLock(GameWindow* game) : game(game) {}

	void setMission(Mission* m) { mission = m; }
	void setLuaFunctionCallback(str name) { callback = name; }
	void setLocked(bool on) { locked = on; }
	void addDoor(DoorElement* door) { doors.push_back(door); }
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

private:
	GameWindow* game; // not owned: the session
	std::vector<DoorElement*> doors; // not owned
	str callback;
	bool locked = true;
	Mission* mission = nullptr; // not owned
	bool triggered = false;
	bool pending = false;
};

// The session's door locks by id (the slot index scripts use; freed slots are reused). It
// decides whether the player may use a door and runs the locks' callbacks.
class DoorLockManager {
public:
	explicit DoorLockManager(GameWindow* game) : game(game) {}
	~DoorLockManager();
	DoorLockManager(DoorLockManager const&) = delete;
	DoorLockManager& operator=(DoorLockManager const&) = delete;

	// One locked lock without callback over the doors that are always locked (none so far).
	void initAlwaysLockedDoors();
	// The running callbacks and the reaction to triggered locks come with the scripts' locks.
	void update() { CallTrace::note("DoorLockManager::update"); }
	// The debug overlay draws the doors of the locks once doors draw their lock marks.
	void draw() {}

	// The lowest empty slot, or a new one.
	int getNewID();
	// Null for an id that names no lock.
	DoorLock* getLock(int id) const;
	int getSlotCount() const { return int(locks.size()); }

	// The door names of the lock made at the start of every session.
	static std::vector<str> const& getAlwaysLockedDoorNames();

	// Whether the character may pass the door now. Others than the player always may; the
	// player may through a door that an unlocked lock holds; a permanently locked door
	// refuses it with the "doorlocked" text and sound; otherwise every lock votes (none is
	// skipped, so that each one that refuses is triggered) and one no refuses.
	bool attemptToUseDoor(DoorElement* door, CharacterElement* character);

private:
	GameWindow* game; // not owned: the session
	std::vector<std::unique_ptr<DoorLock>> locks;
};
