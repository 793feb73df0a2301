#include "game/objects/overridesaveposmanager.h"

#include "game/levels/elementposition.h"
#include "toolkit/convexpolygon.h"

OverrideSavePos::OverrideSavePos(GameWindow* game, Level* saveLevel, double x, double y)
	: game(game), saveLevel(saveLevel), saveX(x), saveY(y),
	  origin(std::make_unique<ElementPosition>())
{
	origin->setPos(OvGUI::Vector2d(0, 0));
}

OverrideSavePos::~OverrideSavePos() = default;

void OverrideSavePos::addConvexPolygon(Level* level, OvGUI::ConvexPolygon* polygon)
{
	if (!polygon)
		return;
	LevelPoly area;
	area.level = level;
	area.polygon.reset(polygon);
	area.polygon->setElement(origin.get());
	areas.push_back(std::move(area));
}

bool OverrideSavePos::intersects(Level* level, double x, double y)
{
	OvGUI::Vector2d point(x, y);
	for (LevelPoly& area : areas) {
		if (area.level && area.level == level && area.polygon->isPointInside(point))
			return true;
	}
	return false;
}

OverrideSavePosManager::~OverrideSavePosManager() = default;

int OverrideSavePosManager::getEmptySlot()
{
	for (size_t i = 0; i < overrides.size(); ++i) {
		if (!overrides[i])
			return int(i);
	}
	overrides.emplace_back();
	return int(overrides.size() - 1);
}

int OverrideSavePosManager::createOverrideSavePos(Level* saveLevel, double x, double y)
{
	int id = getEmptySlot();
	overrides[size_t(id)] = std::make_unique<OverrideSavePos>(game, saveLevel, x, y);
	return id;
}

OverrideSavePos* OverrideSavePosManager::getOverrideSavePos(int id) const
{
	if (id < 0 || id >= int(overrides.size()))
		return nullptr;
	return overrides[size_t(id)].get();
}

void OverrideSavePosManager::removeOverrideSavePos(int id)
{
	if (id >= 0 && id < int(overrides.size()))
		overrides[size_t(id)].reset();
}

void OverrideSavePosManager::getInOverrideSaveArea(Level* level, double x, double y, bool& found,
	Level*& saveLevel, double& saveX, double& saveY)
{
	found = false;
	saveLevel = nullptr;
	for (auto& entry : overrides) {
		if (entry && entry->intersects(level, x, y)) {
			found = true;
			saveLevel = entry->getSaveLevel();
			saveX = entry->getSaveX();
			saveY = entry->getSaveY();
			return;
		}
	}
}
