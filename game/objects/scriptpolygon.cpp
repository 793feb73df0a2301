#include "game/objects/scriptpolygon.h"

#include "script/luabind.h"
#include "toolkit/convexpolygon.h"

#include <lua.hpp>

#include <vector>

namespace ScriptPolygon {

OvGUI::ConvexPolygon* fromTable(lua_State* L, int index)
{
	index = lua_absindex(L, index);
	std::vector<OvGUI::Vector2d> points;
	lua_Integer const n = lua_istable(L, index) ? lua_Integer(lua_rawlen(L, index)) : 0;
	lua_checkstack(L, 2);
	for (lua_Integer k = 1; k <= n / 2; ++k) {
		lua_rawgeti(L, index, 2 * k - 1);
		lua_rawgeti(L, index, 2 * k);
		points.emplace_back(LuaBind::GetNumber(L, -2), LuaBind::GetNumber(L, -1));
		lua_pop(L, 2);
	}
	auto* polygon = new OvGUI::ConvexPolygon();
	if (points.size() == 2) {
		polygon->createRect(points[0].x, points[0].y, points[1].x, points[1].y);
	} else if (points.size() > 2) {
		for (OvGUI::Vector2d const& p : points)
			polygon->addPoint(p);
		if (polygon->getPoints().size() >= 3) {
			polygon->computeLocalCenterPosAndRadius();
		} else {
			// Two corners left (points on one line) would still overlap as a segment.
			delete polygon;
			polygon = new OvGUI::ConvexPolygon();
		}
	}
	return polygon;
}

} // namespace ScriptPolygon
