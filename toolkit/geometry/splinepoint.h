#pragma once

namespace OvGUI {

// A point on a Bézier curve: what Spline::getPoint writes.
struct SplinePoint {
	double x = 0.0;
	double y = 0.0;
};

} // namespace OvGUI
