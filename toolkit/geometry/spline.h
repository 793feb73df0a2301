#pragma once

namespace OvGUI {

struct SplinePoint;

// Evaluates one cubic Bézier curve.
class Spline {
public:
	Spline() = default;
	~Spline() = default;

	// The point at t (not clamped) of the curve from (sx, sy) to (ex, ey) with the control
	// points (c1x, c1y) and (c2x, c2y), written into out; nothing when out is null.
	void getPoint(SplinePoint* out, double sx, double sy, double ex, double ey, double c1x,
		double c1y, double c2x, double c2y, double t) const;
};

} // namespace OvGUI
