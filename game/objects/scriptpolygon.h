#pragma once

struct lua_State;
class ScriptQuota;

namespace OvGUI {
class ConvexPolygon;
}

// The polygon tables that scripts give trigger areas and save-position overrides: a Lua
// array x1, y1, x2, y2, ... in level coordinates. Two points make the axis-aligned rectangle
// with those corners; three or more a convex polygon through them in order (a point that
// would make it concave is left out); a trailing odd number is ignored. Fewer points, or
// corners that enclose no area (all on one line), give a polygon without points, which
// contains and overlaps nothing.
//
// A table gives at most kMaxCorners points: each point added tests the whole polygon's shape
// again, so a table of a million points would freeze the game inside one call. The points
// past the bound are left out, told through the caller's quota.
namespace ScriptPolygon {

constexpr int kMaxCorners = 64;

// A new polygon from the table at index; the caller owns it. Never raises a Lua error.
// corners tells the first table of a session cut short, naming function.
OvGUI::ConvexPolygon* fromTable(lua_State* L, int index, ScriptQuota& corners,
	char const* function);

} // namespace ScriptPolygon
