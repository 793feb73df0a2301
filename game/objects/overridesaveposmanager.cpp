/*
 * Holds the save-position overrides that scripts make: each pairs a save level and position with a
 * list of areas, and a lookup returns the pair of the first override whose area contains the point
 * asked about. Scripts address an override by its id, which is its slot in the manager's list.
 * They create it first and then add areas, since an override without areas matches nothing.
 */
#include "game/objects/overridesaveposmanager.h"

#include "base/debug.h"
#include "game/levels/element.h"
#include "game/levels/elementposition.h"
#include "game/objects/scriptpolygon.h"
#include "game/levels/gamesession.h"
#include "game/levels/scriptargs.h"
#include "script/luabind.h"
#include "toolkit/geometry/convexpolygon.h"

#include <lua.hpp>

OverrideSavePos::OverrideSavePos(GameSession* game, Level* saveLevel, double x, double y)
	: game(game), saveLevel(saveLevel), saveX(x), saveY(y),
	  origin(std::make_unique<ElementPosition>())
{
	// The areas' polygons are all placed at this position, so at (0, 0) their corners read
	// directly as level coordinates.
	origin->setPos(OvGUI::Vector2d(0, 0));
}

OverrideSavePos::~OverrideSavePos() = default;

// Takes ownership of the polygon; null is ignored.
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
		// An area whose level was not found has a null level and matches nothing, not even a query
		// with a null level.
		if (area.level && area.level == level && area.polygon->isPointInside(point))
			return true;
	}
	return false;
}

void OverrideSavePos::draw()
{
	Level* active = game ? game->getActiveLevel() : nullptr;
	if (!active)
		return;
	for (LevelPoly& area : areas) {
		if (area.level == active)
			area.polygon->draw(GameSession::windowOf(game), true, 0.1, 0.9, 0.9, 0.3);
	}
}

OverrideSavePosManager::~OverrideSavePosManager() = default;

// Reuses the lowest free slot, so the other ids stay valid: with 0, 1 and 2 in use and 1 removed,
// the next override gets id 1. The slot returned is still null until the caller fills it.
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
	// Checked before a slot is taken, so a refused position leaves the list unchanged.
	if (!Element::insideLevelSquare(OvGUI::Vector2d(x, y))) {
		WriteDbgWarning("createOverrideSavePos: the save position (%g, %g) lies outside every "
						"level; no override was made",
			x, y);
		return -1;
	}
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
	// When nothing matches, saveX and saveY keep the caller's values, so found must be tested
	// first. Where areas overlap, the lowest id wins.
	found = false;
	saveLevel = nullptr;
	for (auto& entry : overrides) {
		if (entry && entry->getSaveLevel() && entry->intersects(level, x, y)) {
			found = true;
			saveLevel = entry->getSaveLevel();
			saveX = entry->getSaveX();
			saveY = entry->getSaveY();
			return;
		}
	}
}

void OverrideSavePosManager::draw()
{
	for (auto& entry : overrides) {
		if (entry)
			entry->draw();
	}
}

int OverrideSavePosManager::luaCreateOverrideSavePos(lua_State* L)
{
	if (!overrideQuota.allows(L, "createOverrideSavePos", HeldSlots(overrides))) {
		lua_pushinteger(L, -1);
		return 1;
	}
	Level* saveLevel = game ? game->getLevel(LuaBind::GetString(L, 1)) : nullptr;
	int const id =
		createOverrideSavePos(saveLevel, LuaBind::GetNumber(L, 2), LuaBind::GetNumber(L, 3));
	lua_pushinteger(L, id);
	return 1;
}

int OverrideSavePosManager::luaSetOverrideSaveArea(lua_State* L)
{
	OverrideSavePos* entry = getOverrideSavePos(LuaRoundToInt(L, 1));
	if (!entry)
		return 0;
	Level* level = game ? game->getLevel(LuaBind::GetString(L, 2)) : nullptr;
	int const top = lua_gettop(L);
	// Reads corner tables from the third argument up to the first argument that is not a table.
	// The area count is fetched anew each turn, so areas just added count towards the quota; those
	// added before a refusal stay.
	for (int i = 3; i <= top && lua_istable(L, i); ++i) {
		if (!areaQuota.allows(L, "setOverrideSaveArea", size_t(entry->getAreaCount())))
			break;
		entry->addConvexPolygon(level,
			ScriptPolygon::fromTable(L, i, cornerQuota, "setOverrideSaveArea"));
	}
	return 0;
}

int OverrideSavePosManager::luaSetOverrideSaveLevel(lua_State* L)
{
	OverrideSavePos* entry = getOverrideSavePos(LuaRoundToInt(L, 1));
	if (!entry)
		return 0;
	if (!areaQuota.allows(L, "setOverrideSaveLevel", size_t(entry->getAreaCount())))
		return 0;
	Level* level = game ? game->getLevel(LuaBind::GetString(L, 2)) : nullptr;
	auto* whole = new OvGUI::ConvexPolygon();
	// Covers the level with one ordinary rectangle, 200000 on a side, so intersects needs no
	// special case for whole levels.
	whole->createRect(-100000, -100000, 100000, 100000);
	entry->addConvexPolygon(level, whole);
	return 0;
}

int OverrideSavePosManager::luaRemoveOverrideSavePos(lua_State* L)
{
	// An id that is out of range or already freed does nothing.
	removeOverrideSavePos(LuaRoundToInt(L, 1));
	return 0;
}
