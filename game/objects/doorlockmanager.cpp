#include "game/objects/doorlockmanager.h"

#include <algorithm>

#include "game/characters/characterelement.h"
#include "game/objects/doorelement.h"
#include "game/objects/soundeffectsystem.h"
#include "game/session/gamewindow.h"
#include "game/story/missionmanager.h"
#include "toolkit/stringtable.h"

namespace {

// The volume of the "doorlocked" refusal.
constexpr float kLockedVolume = 0.5f;

} // namespace

bool DoorLock::hasDoor(DoorElement* door) const
{
	return std::find(doors.begin(), doors.end(), door) != doors.end();
}

bool DoorLock::attemptToUseDoor(DoorElement* door, CharacterElement*)
{
	if (!hasDoor(door))
		return true;
	triggered = true;
	pending = true;
	if (!locked)
		return true;
	if (mission && game) {
		if (MissionManager* missions = game->getMissionManager())
			missions->missionBlockedPlayer(mission);
	}
	return false;
}

DoorLockManager::~DoorLockManager() = default;

bool DoorLockManager::attemptToUseDoor(DoorElement* door, CharacterElement* character)
{
	if (!character || !character->isPlayer())
		return true;
	for (auto const& lock : locks) {
		if (lock && lock->isUnlocked(door))
			return true;
	}
	if (door && door->isPermanentlyLocked()) {
		if (game)
			game->setQuickInfoTag(
				OvGUI::StringTable::instance()->getString("doorlocked"));
		SoundEffectSystem::instance()->playSoundEffect("doorlocked", kLockedVolume, 0);
		return false;
	}
	bool allowed = true;
	for (auto const& lock : locks) {
		if (lock && !lock->attemptToUseDoor(door, character))
			allowed = false;
	}
	return allowed;
}

std::vector<str> const& DoorLockManager::getAlwaysLockedDoorNames()
{
	static std::vector<str> const names;
	return names;
}

void DoorLockManager::initAlwaysLockedDoors()
{
	int id = getNewID();
	locks[size_t(id)] = std::make_unique<DoorLock>(game);
	// Each name is looked up in the session's door manager once the session hands it out;
	// the list is empty, so the lock holds no door.
	for (str const& name : getAlwaysLockedDoorNames())
		(void)name;
}

int DoorLockManager::getNewID()
{
	for (size_t i = 0; i < locks.size(); ++i) {
		if (!locks[i])
			return int(i);
	}
	locks.emplace_back();
	return int(locks.size() - 1);
}

DoorLock* DoorLockManager::getLock(int id) const
{
	if (id < 0 || id >= int(locks.size()))
		return nullptr;
	return locks[size_t(id)].get();
}
