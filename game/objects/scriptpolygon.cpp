#include "game/objects/scriptpolygon.h"

#include "game/levels/scriptquota.h"

#include "script/luabind.h"
#include "toolkit/geometry/convexpolygon.h"

#include <lua.hpp>

#include <cmath>
#include <vector>

namespace ScriptPolygon {

namespace {

// At least three corners around an area of more than a hundredth of a square unit.
bool enclosesArea(std::vector<OvGUI::Vector2d> const& corners)
{
	if (corners.size() < 3)
		return false;
	double twice = 0;
	for (size_t i = 0; i < corners.size(); ++i) {
		OvGUI::Vector2d const& a = corners[i];
		OvGUI::Vector2d const& b = corners[(i + 1) % corners.size()];
		twice += a.x * b.y - b.x * a.y;
	}
	return std::fabs(twice) > 0.02;
}

} // namespace

OvGUI::ConvexPolygon* fromTable(lua_State* L, int index, ScriptQuota& corners,
	char const* function)
{
	index = lua_absindex(L, index);
	std::vector<OvGUI::Vector2d> points;
	lua_Integer const n = lua_istable(L, index) ? lua_Integer(lua_rawlen(L, index)) : 0;
	lua_checkstack(L, 2);
	for (lua_Integer k = 1; k <= n / 2; ++k) {
		if (!corners.allows(L, function, points.size()))
			break;
		lua_rawgeti(L, index, 2 * k - 1);
		lua_rawgeti(L, index, 2 * k);
		points.emplace_back(LuaBind::GetNumber(L, -2), LuaBind::GetNumber(L, -1));
		lua_pop(L, 2);
	}
	auto* polygon = new OvGUI::ConvexPolygon();
	if (points.size() == 2) {
		// The rectangle's own corners decide: the toolkit's rectangle would widen one of no
		// width or height into a sliver that still overlaps and contains.
		OvGUI::Vector2d const a = points[0], b = points[1];
		if (enclosesArea({a, OvGUI::Vector2d(b.x, a.y), b, OvGUI::Vector2d(a.x, b.y)}))
			polygon->createRect(a.x, a.y, b.x, b.y);
	} else if (points.size() > 2) {
		for (OvGUI::Vector2d const& p : points)
			polygon->addPoint(p);
		if (enclosesArea(polygon->getPoints())) {
			polygon->computeLocalCenterPosAndRadius();
		} else {
			// Points on one line would still overlap as a segment.
			delete polygon;
			polygon = new OvGUI::ConvexPolygon();
		}
	}
	return polygon;
}

} // namespace ScriptPolygon
