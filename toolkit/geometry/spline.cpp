/*
 * Evaluates a cubic Bézier curve as a weighted sum of its four points.
 */
#include "toolkit/geometry/spline.h"

#include "toolkit/geometry/splinepoint.h"

namespace OvGUI {

void Spline::getPoint(SplinePoint* out, double sx, double sy, double ex, double ey, double c1x,
	double c1y, double c2x, double c2y, double t) const
{
	if (!out)
		return;
	double s = 1.0 - t;
	// The weights add up to 1; t = 0.5 gives 0.125, 0.375, 0.375, 0.125.
	double a = s * s * s;
	double b = 3.0 * s * s * t;
	double c = 3.0 * s * t * t;
	double d = t * t * t;
	out->x = sx * a + c1x * b + c2x * c + ex * d;
	out->y = sy * a + c1y * b + c2y * c + ey * d;
}

} // namespace OvGUI
