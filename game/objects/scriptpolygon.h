#pragma once

struct lua_State;

namespace OvGUI {
class ConvexPolygon;
}

// The polygon tables that scripts give trigger areas and save-position overrides: a Lua
// array x1, y1, x2, y2, ... in level coordinates. Two points make the axis-aligned rectangle
// with those corners; three or more a convex polygon through them in order (a point that
// would make it concave is left out); a trailing odd number is ignored. Fewer points, or
// corners that enclose no area (all on one line), give a polygon without points, which
// contains and overlaps nothing.
namespace ScriptPolygon {

// A new polygon from the table at index; the caller owns it. Never raises a Lua error.
OvGUI::ConvexPolygon* fromTable(lua_State* L, int index);

} // namespace ScriptPolygon
