#include "game/objects/doormanager.h"

#include "game/session/calltrace.h"

#include "game/objects/doorelement.h"

void DoorManager::addDoor(DoorElement* door)
{
	if (!door)
		return;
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
	for (auto& [name, door] : doors) {
		str destination = door->getDestinationDoorName();
		if (destination.length() == 0)
			continue;
		if (DoorElement* target = get(destination))
			door->setDestinationDoor(target);
		// The destination level by name is linked when the session's level lookup exists.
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
	// The door's own closer (its clock and empty doorway) runs here once doors open and close
	// themselves; until then a door leaves the list when it reports closed.
	for (auto it = openDoors.begin(); it != openDoors.end();) {
		if (!(*it)->isOpen())
			it = openDoors.erase(it);
		else
			++it;
	}
}
