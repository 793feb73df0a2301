#include "game/objects/triggerareamanager.h"

TriggerAreaManager::~TriggerAreaManager() = default;

int TriggerAreaManager::getNewTriggerAreaID()
{
	for (size_t i = 0; i < areas.size(); ++i) {
		if (!areas[i])
			return int(i);
	}
	areas.emplace_back();
	return int(areas.size() - 1);
}

int TriggerAreaManager::createTriggerArea()
{
	int id = getNewTriggerAreaID();
	areas[size_t(id)] = std::make_unique<TriggerArea>();
	return id;
}

TriggerArea* TriggerAreaManager::getTriggerArea(int id) const
{
	if (id < 0 || id >= int(areas.size()))
		return nullptr;
	return areas[size_t(id)].get();
}

void TriggerAreaManager::removeTriggerArea(int id)
{
	if (id >= 0 && id < int(areas.size()))
		areas[size_t(id)].reset();
}
