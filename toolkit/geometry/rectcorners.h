#pragma once

#include <array>

#include "toolkit/geometry/vector2d.h"

namespace OvGUI {

class AARect;
class RotRect;

// Rectangle tests by separating axes, shared by the two rectangle shapes.
using RectCorners = std::array<Vector2d, 4>;

// The absolute corners, in order around the outline.
RectCorners rectCorners(AARect const& r);
RectCorners rectCorners(RotRect& r);
// True when no edge normal of either rectangle separates them (touching counts).
bool cornersOverlap(RectCorners const& a, RectCorners const& b);

} // namespace OvGUI
