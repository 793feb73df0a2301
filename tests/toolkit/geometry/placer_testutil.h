#pragma once

#include "toolkit/geometry/convexpolygon.h"
#include "toolkit/geometry/placer.h"

namespace tktest {

// A placer with a settable position, angle and outline.
class TestPlacer : public OvGUI::Placer {
public:
	TestPlacer(double x = 0, double y = 0, double angle = 0) : pos(x, y), angle(angle) {}
	OvGUI::Vector2d getPos() override { return pos; }
	double getAngle() override { return angle; }
	OvGUI::ConvexPolygons* getIntersectionPolys() override { return polys; }

	OvGUI::Vector2d pos;
	double angle;
	OvGUI::ConvexPolygons* polys = nullptr;
};

// A frame clock that reads 0, so that every use recomputes the world points: tests move
// placers between queries without a frame passing.
inline uint32_t NoFrameClock()
{
	return 0;
}

} // namespace tktest
