/*
 * Tests two rectangles for overlap once both kinds have been reduced to the same array of four
 * corners. cornersOverlap tries the edge normals of each rectangle in turn, and one separating
 * normal is enough to rule out an overlap.
 */
#include "toolkit/geometry/rectcorners.h"

#include <algorithm>

#include "toolkit/geometry/aarect.h"
#include "toolkit/geometry/rotrect.h"

namespace OvGUI {

RectCorners rectCorners(AARect const& r)
{
	return {Vector2d(r.getAbsX1(), r.getAbsY1()), Vector2d(r.getAbsX2(), r.getAbsY1()),
		Vector2d(r.getAbsX2(), r.getAbsY2()), Vector2d(r.getAbsX1(), r.getAbsY2())};
}

RectCorners rectCorners(RotRect& r)
{
	double hw = r.getAbsHalfWidth();
	double hh = r.getAbsHalfHeight();
	RectCorners corners = {Vector2d(-hw, -hh), Vector2d(hw, -hh), Vector2d(hw, hh),
		Vector2d(-hw, hh)};
	// Turn about the origin first, then move; the other order would swing the rectangle around the
	// world origin.
	for (Vector2d& c : corners) {
		c.rotatePoint(r.getAbsAngle());
		c += r.getAbsPos();
	}
	return corners;
}

namespace {

bool separatedOnEdges(RectCorners const& owner, RectCorners const& a, RectCorners const& b)
{
	for (size_t i = 0; i < 4; ++i) {
		Vector2d e = owner[(i + 1) % 4] - owner[i];
		// The normal keeps the edge's length, which is harmless because both projections scale
		// alike.
		Vector2d axis(e.y, -e.x);
		double minA = 1e300, maxA = -1e300, minB = 1e300, maxB = -1e300;
		for (size_t k = 0; k < 4; ++k) {
			double pa = a[k].x * axis.x + a[k].y * axis.y;
			double pb = b[k].x * axis.x + b[k].y * axis.y;
			minA = std::min(minA, pa);
			maxA = std::max(maxA, pa);
			minB = std::min(minB, pb);
			maxB = std::max(maxB, pb);
		}
		if (minB > maxA || minA > maxB)
			return true;
	}
	return false;
}

} // namespace

bool cornersOverlap(RectCorners const& a, RectCorners const& b)
{
	return !separatedOnEdges(a, a, b) && !separatedOnEdges(b, a, b);
}

} // namespace OvGUI
