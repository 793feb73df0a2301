/*
 * Switches named groups of level elements on and off together and has the path nodes around them
 * relinked. The manager finds or makes a group by name, and the group owns the wrappers through
 * which it reaches its elements. Scripts come in through luaSetToggleVisElsVisible, which ends in
 * the group's own setVisible.
 */
#include "game/levels/togglevisels.h"

#include <algorithm>

#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "game/levels/supertileelement.h"
#include "script/luabind.h"

#include <lua.hpp>

namespace {

// The rectangle over the members starts inverted, so the first member sets it.
constexpr double kNoExtent = 10000000.0;

} // namespace

ToggleVisEls::~ToggleVisEls()
{
	while (!members.empty())
		members.pop_back();
}

void ToggleVisEls::addToggleVisEl(ToggleVisEl* member, Level* memberLevel)
{
	if (!level)
		level = memberLevel;
	// The new member is not switched to the group's state; it keeps its own until the group next
	// changes.
	members.emplace_back(member);
}

void ToggleVisEls::setVisible(bool v)
{
	if (v == visible)
		return;
	visible = v;
	double x1 = kNoExtent, y1 = kNoExtent, x2 = -kNoExtent, y2 = -kNoExtent;
	for (auto& member : members) {
		member->setVisible(v);
		// Members spanning x 100 to 200 and 150 to 400 give 100 to 400. An empty group has no
		// level, so its inverted rectangle is never used.
		x1 = std::min(x1, member->getExtentX1());
		x2 = std::max(x2, member->getExtentX2());
		y1 = std::min(y1, member->getExtentY1());
		y2 = std::max(y2, member->getExtentY2());
	}
	// The members may have opened or closed paths: only the first member's level is relinked,
	// over the area of all of them.
	if (level)
		level->getElementEngine()->relinkNodesInArea(x1, y1, x2, y2);
}

ToggleVisElsManager::~ToggleVisElsManager() = default;

ToggleVisEls* ToggleVisElsManager::getToggleVisEls(str name)
{
	std::unique_ptr<ToggleVisEls>& group = groups[name];
	if (!group)
		group = std::make_unique<ToggleVisEls>();
	return group.get();
}

ToggleVisEls* ToggleVisElsManager::findToggleVisEls(str const& name) const
{
	auto it = groups.find(name);
	return it == groups.end() ? nullptr : it->second.get();
}

void ToggleVisElsManager::addSuperTile(SuperTileElement* superTile, Level* level)
{
	getToggleVisEls(superTile->getToggleVis())
		->addToggleVisEl(new SuperTileToggleVisEl(superTile), level);
}

void ToggleVisElsManager::setVisible(str name, bool visible)
{
	// Uses find, since indexing the map would add an entry for an unknown name.
	auto it = groups.find(name);
	if (it != groups.end())
		it->second->setVisible(visible);
}

int ToggleVisElsManager::luaSetToggleVisElsVisible(lua_State* L)
{
	setVisible(LuaBind::GetString(L, 1), lua_toboolean(L, 2) != 0);
	return 0;
}
