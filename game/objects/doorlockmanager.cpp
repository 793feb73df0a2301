#include "game/objects/doorlockmanager.h"

#include <algorithm>

bool DoorLock::hasDoor(DoorElement* door) const
{
	return std::find(doors.begin(), doors.end(), door) != doors.end();
}

DoorLockManager::~DoorLockManager() = default;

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
