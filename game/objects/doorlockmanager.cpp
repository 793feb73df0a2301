/*
 * Decides whether the player may pass a door, and reacts to a refusal one step later. An attempt
 * only sets flags on the locks that hold the door; the next update turns them into the standard
 * text and sound, or into a Lua callback run as a coroutine. Scripts create, query and remove
 * locks by slot id. An unlocked lock outranks a permanently locked door, which in turn outranks
 * the votes of the other locks.
 */
#include "game/objects/doorlockmanager.h"

#include <algorithm>

#include "game/characters/characterelement.h"
#include "game/objects/doorelement.h"
#include "game/objects/soundeffectsystem.h"
#include "game/levels/gamesession.h"
#include "game/levels/storymissions.h"
#include "game/levels/level.h"
#include "game/objects/doormanager.h"
#include "game/levels/calltrace.h"
#include "game/levels/scriptargs.h"
#include "game/levels/storyscripts.h"
#include "script/luabind.h"
#include "script/script.h"
#include "toolkit/core/shapes.h"
#include "toolkit/files/stringtable.h"

#include <lua.hpp>

namespace {

// The volume of the "doorlocked" refusal.
constexpr float kLockedVolume = 0.5f;

// The standard refusal: the text in the quick-info tag and the sound.
void ShowLocked(GameSession* game)
{
	// The text needs a session, but the sound plays without one.
	if (game)
		game->setQuickInfoTag(OvGUI::StringTable::instance()->getString("doorlocked"));
	SoundEffectSystem::instance()->playSoundEffect("doorlocked", kLockedVolume, 0);
}

} // namespace

DoorLock::DoorLock(GameSession* game) : game(game) {}

// Defined here because deleting the owned thread needs the complete TScript, which the header only
// declares.
DoorLock::~DoorLock() = default;

void DoorLock::update(GameSession* window)
{
	// Comes before the start below, so a callback that finishes in this resume can be started
	// again in the same update.
	if (thread && thread->CoroutineActive())
		thread->Resume(0);
	if (!pending)
		return;
	// Cleared before the reaction, so an attempt made while the callback runs is kept for the next
	// update. An attempt that arrives while the callback waits is dropped, not queued.
	pending = false;
	if (callback.length() == 0) {
		ShowLocked(window);
		return;
	}
	if (thread && thread->CoroutineActive())
		return; // still waiting: never started twice
	if (!thread)
		thread = StoryScripts::characterScriptThread();
	if (!thread)
		return;
	thread->PushFunction(callback);
	thread->Resume(0);
}

void DoorLock::draw(GameSession* window)
{
	if (!window)
		return;
	Level* active = window->getActiveLevel();
	for (DoorElement* door : doors) {
		if (!door || !active || door->getLevel() != active)
			continue;
		OvGUI::Vector2d const p = door->getPos();
		// A square of 20 by 20 centred on the door: one at (100, 50) is covered from (90, 40) to
		// (110, 60).
		OvGUI::Shapes::instance()->drawFillRectSprite(window->getWindow(), p.x - 10, p.y - 10,
			p.x + 10, p.y + 10, 1, 0, 0, 0.8);
	}
}

bool DoorLock::hasDoor(DoorElement* door) const
{
	return std::find(doors.begin(), doors.end(), door) != doors.end();
}

bool DoorLock::attemptToUseDoor(DoorElement* door, CharacterElement*)
{
	if (!hasDoor(door))
		return true;
	// Nothing sets this back, so wasTriggered stays true from the first attempt on.
	triggered = true;
	pending = true;
	// The manager lets the player through before any vote when an unlocked lock holds the door, so
	// its own calls do not get this far with such a lock.
	if (!locked)
		return true;
	if (mission && game) {
		if (StoryMissions* missions = game->getMissionManager())
			missions->missionBlockedPlayer(mission);
	}
	return false;
}

DoorLockManager::~DoorLockManager() = default;

bool DoorLockManager::attemptToUseDoor(DoorElement* door, CharacterElement* character)
{
	if (!character || !character->isPlayer())
		return true;
	bool unlocked = false;
	locks.forEach([&](DoorLock* lock) { unlocked = unlocked || lock->isUnlocked(door); });
	if (unlocked)
		return true;
	// Refuses before the locks vote, so none of them is triggered and no callback starts.
	if (door && door->isPermanentlyLocked()) {
		ShowLocked(game);
		return false;
	}
	bool allowed = true;
	locks.forEach([&](DoorLock* lock) {
		if (!lock->attemptToUseDoor(door, character))
			allowed = false;
	});
	return allowed;
}

std::vector<str> const& DoorLockManager::getAlwaysLockedDoorNames()
{
	static std::vector<str> const names;
	return names;
}

void DoorLockManager::initAlwaysLockedDoors()
{
	auto lock = std::make_unique<DoorLock>(game);
	DoorManager* doors = game ? game->getDoorManager() : nullptr;
	for (str const& name : getAlwaysLockedDoorNames()) {
		if (DoorElement* door = doors ? doors->get(name) : nullptr)
			lock->addDoor(door);
	}
	// Stored even when it holds no doors, so it takes up a slot either way.
	addLock(std::move(lock));
}

void DoorLockManager::update()
{
	CallTrace::note("DoorLockManager::update");
	locks.pass([this](DoorLock* lock) { lock->update(game); });
}

void DoorLockManager::draw()
{
	locks.forEach([this](DoorLock* lock) { lock->draw(game); });
}

int DoorLockManager::addLock(std::unique_ptr<DoorLock> lock)
{
	return locks.add(std::move(lock));
}

void DoorLockManager::removeDoorLock(int id)
{
	// The lock may be the one whose callback is running right now.
	locks.remove(id);
}

std::unique_ptr<DoorLock> DoorLockManager::makeLock(lua_State* L)
{
	StoryMission* mission = nullptr;
	str const missionName = LuaBind::GetString(L, 1);
	if (missionName.length() != 0 && game && game->getMissionManager())
		mission = game->getMissionManager()->getMission(missionName);
	auto lock = std::make_unique<DoorLock>(game);
	lock->setMission(mission);
	lock->setLuaFunctionCallback(LuaBind::GetString(L, 2));
	// A missing or nil third argument counts as false and makes an unlocked lock, which opens its
	// doors to the player.
	lock->setLocked(lua_toboolean(L, 3) != 0);
	return lock;
}

int DoorLockManager::luaAddDoorLock(lua_State* L)
{
	if (!quota.allows(L, "addDoorLock", locks.count())) {
		lua_pushinteger(L, -1);
		return 1;
	}
	std::unique_ptr<DoorLock> lock = makeLock(L);
	DoorManager* doors = game ? game->getDoorManager() : nullptr;
	int const top = lua_gettop(L);
	// Stops at the first argument that is not a string or number: "a", nil, "b" locks only "a". A
	// name without a door is skipped.
	for (int i = 4; i <= top && lua_isstring(L, i); ++i) {
		if (DoorElement* door = doors ? doors->get(LuaBind::GetString(L, i)) : nullptr)
			lock->addDoor(door);
	}
	lua_pushinteger(L, addLock(std::move(lock)));
	return 1;
}

int DoorLockManager::luaLockInLevel(lua_State* L)
{
	if (!quota.allows(L, "lockInLevel", locks.count())) {
		lua_pushinteger(L, -1);
		return 1;
	}
	std::unique_ptr<DoorLock> lock = makeLock(L);
	// An unknown level still yields a lock and an id, just without doors.
	if (Level* level = game ? game->getLevel(LuaBind::GetString(L, 4)) : nullptr) {
		for (DoorElement* door : level->getDoors())
			lock->addDoor(door);
	}
	lua_pushinteger(L, addLock(std::move(lock)));
	return 1;
}

int DoorLockManager::luaRemoveDoorLock(lua_State* L)
{
	removeDoorLock(LuaRoundToInt(L, 1));
	return 0;
}

int DoorLockManager::luaDoorLockTriggered(lua_State* L)
{
	DoorLock* lock = getLock(LuaRoundToInt(L, 1));
	lua_pushboolean(L, lock && lock->wasTriggered());
	return 1;
}

