#pragma once

#include "toolkit/geometry/vector2d.h"

namespace OvGUI {

class ConvexPolygons;

// What places collision polygons in the world: a position, an angle in degrees and the
// object's own intersection outline. Every game element is one; the polygons ask it for
// its placement before each test.
class Placer {
public:
	virtual ~Placer() = default;
	virtual Vector2d getPos() = 0;
	virtual double getAngle() = 0;
	// Null when the object has no collision outline.
	virtual ConvexPolygons* getIntersectionPolys() = 0;
};

} // namespace OvGUI
