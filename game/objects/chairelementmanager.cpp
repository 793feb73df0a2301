/*
 * Indexes chairs by the name they have when added, so a later setName on a chair does not move its
 * entry.
 */
#include "game/objects/chairelementmanager.h"

#include "game/objects/chairelement.h"

void ChairElementManager::addChair(ChairElement* chair)
{
	if (!chair)
		return;
	auto [it, added] = chairs.emplace(chair->getName(), chair);
	if (added)
		return;
	it->second->setDuplicateName(chair);
	chair->setDuplicateName(it->second);
}

ChairElement* ChairElementManager::get(str name) const
{
	auto it = chairs.find(name);
	return it == chairs.end() ? nullptr : it->second;
}
