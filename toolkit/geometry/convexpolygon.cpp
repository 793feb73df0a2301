/*
 * Builds convex outlines from points, a rectangle, a regular polygon or XML, and answers collision
 * questions about them in world coordinates. The builders work on local points and fit a bounding
 * circle; computeAbs then derives the world points from the placer's position and angle. World
 * queries call computeAbs, reject by the circle, and only then walk the edges. The edge tests
 * depend on the order of the points, so whatever adds points has to keep them clockwise and keep
 * the local and world lists equally long.
 */
#include "toolkit/geometry/convexpolygon.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "toolkit/geometry/placer.h"
#include "toolkit/core/shapes.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"
#include "toolkit/core/window.h"
#include "toolkit/files/xmlelement.h"

namespace OvGUI {

// Shared by the whole program: pointsToClockwise leaves the mean of the points it sorted last
// here, so what angleVectorCmp answers depends on the latest call.
Vector2d angleCompareCenter(0, 0);

bool angleVectorCmp(Vector2d const& a, Vector2d const& b)
{
	return (a - angleCompareCenter).getTheta() > (b - angleCompareCenter).getTheta();
}

namespace {

uint32_t timerClock()
{
	return Timer::instance()->getLastValue();
}

// One clock serves all polygons, and setFrameClock never stores null in it, so computeAbs can call
// it unchecked.
uint32_t (*frameClock)() = &timerClock;

// Takes the difference of two directions, which lies in -360..360, and allows one degree of error.
// Sides at 179.8 and -179.9 differ by 359.7 and count as parallel.
bool nearlyParallel(double d)
{
	// Directions of the sides in -180..180, so parallel sides differ by a multiple of 180.
	for (double flat : {0.0, 180.0, -180.0, 360.0, -360.0})
		if (std::fabs(d - flat) < 1.0)
			return true;
	return false;
}

} // namespace

void ConvexPolygon::setFrameClock(uint32_t (*clock)())
{
	frameClock = clock ? clock : &timerClock;
}

ConvexPolygon::ConvexPolygon() = default;

ConvexPolygon::ConvexPolygon(ConvexPolygon const& other) = default;

ConvexPolygon::~ConvexPolygon() = default;

// A placer that moves after the first call of a frame goes unnoticed until the clock's reading
// changes or forceAbsRecompute clears the stamp. Without a placer the last position and angle stay
// in use, both zero at first.
void ConvexPolygon::computeAbs()
{
	uint32_t now = frameClock();
	// A stamp of 0 always means stale, even when the clock reads 0.
	if (stamp != 0 && stamp == now && !multipleUsers)
		return;
	stamp = now;
	if (element) {
		worldPos = element->getPos();
		angle = element->getAngle();
	}
	scale = 1.0;
	// The turn's cosine and sine once for all the points, not once a point; at angle 0 none
	// at all: they are 1 and the zero of -angle, signed as sinDeg gives it. Every point comes
	// out to the last bit as rotatePoint turns it.
	double cosine = 1;
	double sine = -angle;
	if (angle != 0) {
		cosine = cosDeg(-angle);
		sine = sinDeg(-angle);
	}
	place(localCenter, absCenter, cosine, sine);
	absRadius = localRadius * scale;
	for (size_t i = 0; i < points.size(); ++i)
		place(points[i], absPoints[i], cosine, sine);
}

// Uses the position, angle and scale the other computeAbs stored last and does not refresh them,
// so call that one first.
void ConvexPolygon::computeAbs(Vector2d& in, Vector2d& out)
{
	place(in, out, cosDeg(-angle), sinDeg(-angle));
}

// Mirroring, scaling and turning work about the local origin, so the world position has to be
// added last. Mirrored in x at scale 2, angle 0 and position (10, 10), the point (3, 1) goes
// through (-3, 1) and (-6, 2) to (4, 12).
void ConvexPolygon::place(Vector2d const& in, Vector2d& out, double cosine, double sine) const
{
	out = in;
	if (mirrorX)
		out.x = -out.x;
	if (mirrorY)
		out.y = -out.y;
	out *= scale;
	out.rotatePoint(cosine, sine);
	out += worldPos;
}

void ConvexPolygon::enclosePoints()
{
	// The tests reject by the circle before they look at the outline, so a point outside it
	// would be a corner that nothing collides with.
	double reach = 0;
	for (Vector2d const& p : points)
		reach = std::max(reach, (p - localCenter).getR());
	// The radius only grows here: 5 with a reach of 7 becomes 7, while 9 stays 9. Written as a
	// negation so that a NaN radius is replaced too.
	if (!(localRadius >= reach))
		localRadius = reach;
}

// Sorts by falling angle around the mean of the points. For a convex outline the mean lies inside,
// so this order follows the outline; points at equal angles may come out in either order.
void ConvexPolygon::pointsToClockwise(std::vector<Vector2d>& pts)
{
	if (pts.empty())
		return;
	Vector2d centre(0, 0);
	for (Vector2d const& p : pts)
		centre += p;
	centre /= static_cast<double>(pts.size());
	angleCompareCenter = centre;
	// The angles are worked out once; a NaN angle sorts last so that the order stays a
	// strict weak ordering whatever the input.
	std::vector<std::pair<double, Vector2d>> keyed;
	keyed.reserve(pts.size());
	for (Vector2d const& p : pts) {
		double theta = (p - centre).getTheta();
		keyed.emplace_back(std::isnan(theta) ? -HUGE_VAL : theta, p);
	}
	std::sort(keyed.begin(), keyed.end(),
		[](auto const& a, auto const& b) { return a.first > b.first; });
	for (size_t i = 0; i < pts.size(); ++i)
		pts[i] = keyed[i].second;
}

// Compares each pair of sides that share no corner; a crossing means the outline cuts itself. With
// four points only sides 0 and 2, and 1 and 3, are compared, and a triangle passes without a
// comparison.
bool ConvexPolygon::isSimplePolygon(std::vector<Vector2d>& pts)
{
	size_t n = pts.size();
	if (n < 3)
		return false;
	for (size_t i = 0; i + 2 < n; ++i) {
		Vector2d const& a1 = pts[i];
		Vector2d const& a2 = pts[(i + 1) % n];
		for (size_t j = i + 2; j < n; ++j) {
			// The last side ends where the first begins, so the two are neighbours.
			if (i == 0 && j == n - 1)
				continue;
			Vector2d const& b1 = pts[j];
			Vector2d const& b2 = pts[(j + 1) % n];
			if (lineSegmentIntersect(a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y))
				return false;
		}
	}
	return true;
}

// Walks the corners and demands that each one turns the same way. The check for crossings comes
// first because a five-pointed star drawn in one stroke also turns one way throughout.
bool ConvexPolygon::isConvex(std::vector<Vector2d>& pts)
{
	if (!isSimplePolygon(pts))
		return false;
	size_t n = pts.size();
	bool expected = false;
	for (size_t i = 0; i < n; ++i) {
		Vector2d a = pts[i] - pts[(i + 1) % n];
		Vector2d c = pts[(i + 2) % n] - pts[(i + 1) % n];
		double d = c.getTheta() - a.getTheta();
		// Brings the turn back into -180..180 so that its sign can be trusted across the wrap:
		// from 170 to -170 is -340, which becomes 20.
		if (d > 180)
			d -= 360;
		else if (d < -180)
			d += 360;
		bool positive = d > 0;
		if (i == 0)
			expected = positive;
		else if (positive != expected)
			return false;
	}
	return true;
}

// A point that would break convexity is dropped without notice, so callers that need to know must
// compare the number of points. The first two are taken unchecked, as no outline exists yet.
void ConvexPolygon::addPoint(Vector2d p)
{
	if (points.size() >= 2) {
		std::vector<Vector2d> trial = points;
		trial.push_back(p);
		// isConvex reads neighbours as sides, so the trial has to be in outline order before it is
		// asked.
		pointsToClockwise(trial);
		if (!isConvex(trial))
			return;
	}
	points.push_back(p);
	// Only keeps both lists the same length, since computeAbs writes one world point for each
	// local one; the value is replaced there.
	absPoints.push_back(p);
	if (points.size() >= 2)
		pointsToClockwise(points);
	enclosePoints();
}

void ConvexPolygon::createRect(double x1, double y1, double x2, double y2)
{
	points.clear();
	absPoints.clear();
	double minX = std::min(x1, x2), maxX = std::max(x1, x2);
	double minY = std::min(y1, y2), maxY = std::max(y1, y2);
	// A flat rectangle is given some thickness so that four distinct corners reach addPoint: x
	// 5..5 becomes 4.99..5.01.
	if (std::fabs(minX - maxX) < 0.01) {
		minX -= 0.01;
		maxX += 0.01;
	}
	if (std::fabs(minY - maxY) < 0.01) {
		minY -= 0.01;
		maxY += 0.01;
	}
	addPoint(Vector2d(minX, minY));
	addPoint(Vector2d(maxX, minY));
	addPoint(Vector2d(maxX, maxY));
	addPoint(Vector2d(minX, maxY));
	// While the points were added, the circle only grew around the centre it had before; this
	// replaces both centre and radius.
	computeLocalCenterPosAndRadius();
}

// Places the corners 360 / n degrees apart, for n = 6 at 0, 60 and so on to 300. With n of 0 or
// less the polygon is left without points and its circle as it was.
void ConvexPolygon::createNSided(Vector2d centre, double radius, int n)
{
	points.clear();
	absPoints.clear();
	for (int i = 0; i < n; ++i) {
		Vector2d v(radius, 0);
		v.setTheta(i * (360.0 / n));
		addPoint(centre + v);
	}
	computeLocalCenterPosAndRadius();
}

// Appends to the points already held, and unlike addPoint neither checks convexity nor sorts.
void ConvexPolygon::readXML(XmlElement& xml)
{
	xml.queryDoubleAttribute("circleradius", localRadius);
	double x = 0, y = 0;
	xml.queryDoubleAttribute("circlex", x);
	xml.queryDoubleAttribute("circley", y);
	localCenter = Vector2d(x, y);
	xml.resetIterateChildren();
	for (XmlElement child = xml.iterateChildren("point"); child.isValid();
		child = xml.iterateChildren("point")) {
		double px = 0, py = 0;
		child.queryDoubleAttribute("x", px);
		child.queryDoubleAttribute("y", py);
		points.push_back(Vector2d(px, py));
		absPoints.push_back(Vector2d(px, py));
	}
	// Has to follow both the centre and the points, because the reach is measured between them.
	enclosePoints();
	stamp = 0;
}

bool ConvexPolygon::allPointsInCircle(Vector2d& centre, double radius, std::vector<Vector2d>& pts)
{
	// The slack lets a circle drawn through some of the points hold those same points despite
	// rounding. The negated comparison counts a NaN distance as outside.
	for (Vector2d const& p : pts)
		if (!((p - centre).getR() <= radius + 0.0001))
			return false;
	return true;
}

void ConvexPolygon::circumscribeTriangle(Vector2d& a, Vector2d& b, Vector2d& c, Vector2d& centre,
	double& radius)
{
	double t1 = (a - b).getTheta();
	double t2 = (b - c).getTheta();
	double t3 = (c - a).getTheta();
	// Points on one line, or two that coincide, would make the divisor d below zero or nearly so.
	bool collinear = nearlyParallel(t1 - t2) && nearlyParallel(t1 - t3) && nearlyParallel(t2 - t3);
	if (collinear || a.roughlyEqual(b, 0.001) || b.roughlyEqual(c, 0.001) ||
		c.roughlyEqual(a, 0.001)) {
		centre = Vector2d(0, 0);
		radius = 0;
		return;
	}
	// Solves the circle's equation for the three points by determinants. For (0, 0), (6, 0) and
	// (0, 8), d is 48, nx 144, ny 192 and e 0, which gives centre (3, 4) and radius 5.
	double a2 = sqVecHelper(a), b2 = sqVecHelper(b), c2 = sqVecHelper(c);
	double d = a.x * (b.y - c.y) - a.y * (b.x - c.x) + (b.x * c.y - c.x * b.y);
	double nx = 0.5 * (a2 * (b.y - c.y) - a.y * (b2 - c2) + (c.y * b2 - c2 * b.y));
	double ny = 0.5 * (a.x * (b2 - c2) - a2 * (b.x - c.x) + (c2 * b.x - c.x * b2));
	double e = a.x * (c2 * b.y - c.y * b2) - a.y * (c2 * b.x - c.x * b2) + (c.y * b.x - c.x * b.y) * a2;
	centre = Vector2d(nx / d, ny / d);
	radius = std::sqrt((nx * nx + ny * ny) / (d * d) + e / d);
}

// The smallest circle rests either on two points as its diameter or on three points, so the
// farthest pair is tried before all triples. A 6 by 8 rectangle is done with the pair, at radius
// 5; an equilateral triangle of side 2 fails with radius 1 and gets about 1.155 from its triple.
// Fewer than three points leave the circle unchanged.
void ConvexPolygon::computeLocalCenterPosAndRadius()
{
	size_t n = points.size();
	if (n < 3)
		return;
	double bestDistance = -1;
	size_t bi = 0, bj = 1;
	for (size_t i = 0; i < n; ++i)
		for (size_t j = i + 1; j < n; ++j) {
			double d = (points[i] - points[j]).getR();
			if (d > bestDistance) {
				bestDistance = d;
				bi = i;
				bj = j;
			}
		}
	Vector2d centre = (points[bi] + points[bj]) / 2.0;
	double radius = (points[bi] - points[bj]).getR() / 2.0;
	if (!allPointsInCircle(centre, radius, points)) {
		centre = Vector2d(0, 0);
		// If no triple qualifies this radius stays, and the circle then rejects nothing.
		radius = DBL_MAX;
		for (size_t i = 0; i < n; ++i)
			for (size_t j = i + 1; j < n; ++j)
				for (size_t k = j + 1; k < n; ++k) {
					Vector2d c(0, 0);
					double r = 0;
					circumscribeTriangle(points[i], points[j], points[k], c, r);
					// The radius 0 reported for a degenerate triple passes the first test, but
					// fails the second as soon as a point lies away from the origin.
					if (r < radius && allPointsInCircle(c, r, points)) {
						centre = c;
						radius = r;
					}
				}
	}
	localCenter = centre;
	localRadius = radius;
	// Either circle holds the points only within allPointsInCircle's tolerance.
	enclosePoints();
}

// Takes half the diagonal of the bounding box, so a 6 by 8 box gives radius 5. The starting values
// suit coordinates within -10000..10000 and at least one point.
void ConvexPolygon::computeQuickLocalCenterPosAndRadius()
{
	double minX = 10000, minY = 10000, maxX = -10000, maxY = -10000;
	for (Vector2d const& p : points) {
		minX = std::min(minX, p.x);
		maxX = std::max(maxX, p.x);
		minY = std::min(minY, p.y);
		maxY = std::max(maxY, p.y);
	}
	localCenter = Vector2d((minX + maxX) / 2.0, (minY + maxY) / 2.0);
	localRadius = Vector2d(maxX - minX, maxY - minY).getR() / 2.0;
}

bool ConvexPolygon::isPointInside(Vector2d& pt)
{
	computeAbs();
	size_t n = absPoints.size();
	if (n == 0)
		return false;
	if ((absCenter - pt).getR() >= absRadius)
		return false;
	for (size_t i = 0; i < n; ++i) {
		Vector2d const& p = absPoints[i];
		Vector2d e = absPoints[(i + 1) % n] - p;
		Vector2d d = pt - p;
		// This is the offset from the corner measured along the edge's outward normal, negative
		// inside. For the edge (0, 0) to (10, 0), the point (5, 5) gives -50 and (5, -1) gives 10.
		if (d.x * e.y - d.y * e.x >= 0)
			return false;
	}
	return true;
}

bool ConvexPolygon::intersectLineSegment(double x1, double y1, double x2, double y2)
{
	computeAbs();
	size_t n = absPoints.size();
	if (n == 0)
		return false;
	Vector2d mid((x1 + x2) / 2.0, (y1 + y2) / 2.0);
	double length = distanceBetweenPoints(x1, y1, x2, y2);
	// Treats the segment as a circle around its midpoint: (0, 0) to (6, 8) becomes centre (3, 4)
	// and radius 5.
	if ((absCenter - mid).getR() >= length * 0.5 + absRadius)
		return false;
	for (size_t i = 0; i < n; ++i) {
		Vector2d const& s = absPoints[i];
		Vector2d const& e = absPoints[(i + 1) % n];
		if (lineSegmentIntersect(x1, y1, x2, y2, s.x, s.y, e.x, e.y))
			return true;
	}
	Vector2d start(x1, y1), end(x2, y2);
	return isPointInside(start) && isPointInside(end);
}

// Needs at least one point, as the range starts from the first; intersect returns before this when
// either polygon is empty.
void ConvexPolygon::project(std::vector<Vector2d> const& pts, Vector2d const& axis, double& min,
	double& max)
{
	min = max = pts[0].x * axis.x + pts[0].y * axis.y;
	for (size_t i = 1; i < pts.size(); ++i) {
		double v = pts[i].x * axis.x + pts[i].y * axis.y;
		if (v < min)
			min = v;
		if (v > max)
			max = v;
	}
}

// Projects both outlines onto the normal of every edge of both polygons. One axis with a gap
// proves them apart; otherwise the axis with the least overlap gives the push. push is written
// only at the end, so every false return leaves it alone.
bool ConvexPolygon::intersect(ConvexPolygon* other, Vector2d& push)
{
	if (!other)
		return false;
	computeAbs();
	other->computeAbs();
	if (absPoints.empty() || other->absPoints.empty())
		return false;
	if ((absCenter - other->absCenter).getR() >= absRadius + other->absRadius)
		return false;

	double bestOverlap = DBL_MAX;
	double pushLength = 0;
	size_t bestEdge = 0;
	bool bestOnThis = true;
	bool plusAxis = false;

	for (int side = 0; side < 2; ++side) {
		std::vector<Vector2d> const& owner = side == 0 ? absPoints : other->absPoints;
		size_t n = owner.size();
		for (size_t i = 0; i < n; ++i) {
			Vector2d const& p = owner[i];
			Vector2d const& q = owner[(i + 1) % n];
			Vector2d axis(p.y - q.y, q.x - p.x);
			// At unit length the projections are real distances, so overlaps on different axes can
			// be compared.
			axis.normalize();
			double minA, maxA, minB, maxB;
			project(absPoints, axis, minA, maxA);
			project(other->absPoints, axis, minB, maxB);
			if (minB >= maxA || minA >= maxB)
				return false;
			double overlap = std::min(maxA, maxB) - std::max(minA, minB);
			if (overlap < bestOverlap) {
				bestOverlap = overlap;
				bestEdge = i;
				bestOnThis = side == 0;
				// When one range lies inside the other, the overlap is too short to separate them,
				// so the push leads out by the nearer end. With this at 0..10 and other at 1..3
				// the overlap is 2, but this has to move by +3, to 3..13.
				if (minA < minB && maxB < maxA) {
					if (minB - minA > maxA - maxB) {
						pushLength = maxA - minB;
						plusAxis = false;
					} else {
						pushLength = maxB - minA;
						plusAxis = true;
					}
				} else if (minB < minA && maxA < maxB) {
					if (minA - minB > maxB - maxA) {
						pushLength = maxB - minA;
						plusAxis = true;
					} else {
						pushLength = maxA - minB;
						plusAxis = false;
					}
				} else {
					// When the ranges overlap at one end, the overlap itself is enough: this at
					// 0..5 and other at 3..9 gives 2 towards minus, ending at -2..3.
					pushLength = overlap;
					plusAxis = !(minB > minA);
				}
			}
		}
	}

	pushLength = std::max(pushLength, 0.000001);
	std::vector<Vector2d> const& owner = bestOnThis ? absPoints : other->absPoints;
	// Rebuilds the normal of the chosen edge: the plusAxis form equals the axis used in the loop,
	// the other form is its opposite.
	Vector2d e = owner[bestEdge] - owner[(bestEdge + 1) % owner.size()];
	Vector2d result = plusAxis ? Vector2d(e.y, -e.x) : Vector2d(-e.y, e.x);
	result.normalize();
	push = result * pushLength;
	return true;
}

void ConvexPolygon::getExtents(double& minX, double& maxX, double& minY, double& maxY)
{
	computeAbs();
	// Without points these starting values come back, with each minimum above its maximum.
	minX = minY = 1000000;
	maxX = maxY = -1000000;
	for (Vector2d const& p : absPoints) {
		minX = std::min(minX, p.x);
		maxX = std::max(maxX, p.x);
		minY = std::min(minY, p.y);
		maxY = std::max(maxY, p.y);
	}
}

// Works on the local points, so the placer's position and angle play no part. The start value caps
// the result at 10000; the three functions below follow the same pattern with their own bounds.
double ConvexPolygon::getLocalMinExtentX()
{
	if (points.empty())
		return 0;
	double v = 10000;
	for (Vector2d const& p : points)
		v = std::min(v, p.x);
	return v;
}

double ConvexPolygon::getLocalMaxExtentX()
{
	if (points.empty())
		return 0;
	double v = -10000;
	for (Vector2d const& p : points)
		v = std::max(v, p.x);
	return v;
}

double ConvexPolygon::getLocalMinExtentY()
{
	if (points.empty())
		return 0;
	double v = 10000;
	for (Vector2d const& p : points)
		v = std::min(v, p.y);
	return v;
}

double ConvexPolygon::getLocalMaxExtentY()
{
	if (points.empty())
		return 0;
	double v = -10000;
	for (Vector2d const& p : points)
		v = std::max(v, p.y);
	return v;
}

// Finds the two points farthest out on either side of the direction of movement, keeps each and
// adds a moved copy, and shifts the points on the leading side between them. The square (0, 0),
// (10, 0), (10, 10), (0, 10) moved by (5, 0) becomes (0, 0), (5, 0), (15, 0), (15, 10), (10, 10),
// (0, 10).
void ConvexPolygon::sweepPoly(Vector2d move)
{
	if (move.getR() <= 0.001 || points.empty())
		return;
	// Two points more, without moving the rest twice.
	points.reserve(points.size() + 2);
	absPoints.reserve(absPoints.size() + 2);
	double theta = move.getTheta();
	size_t low = 0, high = 0;
	double lowY = 10000, highY = -10000;
	for (size_t i = 0; i < points.size(); ++i) {
		Vector2d turned = points[i];
		// With the movement turned onto the x axis, y tells how far a point lies to either side of
		// it.
		turned.rotatePoint(-theta);
		if (turned.y < lowY) {
			lowY = turned.y;
			low = i;
		}
		if (turned.y > highY) {
			highY = turned.y;
			high = i;
		}
	}
	points.insert(points.begin() + static_cast<std::ptrdiff_t>(low) + 1, points[low] + move);
	// The insertion moved every later point up by one, so high has to follow its point.
	if (low < high)
		++high;
	size_t n = points.size();
	// Starts after low and its copy and stops before high, wrapping past the end of the list.
	for (size_t i = (low + 2) % n; i != high; i = (i + 1) % n)
		points[i] += move;
	// The copy goes before high, since the outline reaches the moved side first and then returns
	// to the unmoved one.
	points.insert(points.begin() + static_cast<std::ptrdiff_t>(high), points[high] + move);
	absPoints.push_back(Vector2d(0, 0));
	absPoints.push_back(Vector2d(0, 0));
	computeQuickLocalCenterPosAndRadius();
	// The two world points just added are placeholders until computeAbs runs, so the cache must
	// count as stale.
	stamp = 0;
}

void ConvexPolygon::draw(Window* w, bool fill, double r, double g, double b, double a)
{
	if (!w)
		return;
	computeAbs();
	size_t n = absPoints.size();
	Shapes* shapes = Shapes::instance();
	if (fill && n >= 2) {
		// A fan from the first point covers a convex outline exactly; two points give no triangle.
		for (size_t i = 1; i + 1 < n; ++i)
			shapes->drawFillTriangleSprite(w, absPoints[0].x, absPoints[0].y, absPoints[i].x,
				absPoints[i].y, absPoints[i + 1].x, absPoints[i + 1].y, r, g, b, a * 0.33);
	}
	if (n >= 2) {
		for (size_t i = 0; i < n; ++i) {
			Vector2d const& s = absPoints[i];
			Vector2d const& e = absPoints[(i + 1) % n];
			shapes->drawLine(w->spriteToScreenX(roundToInt(s.x)), w->spriteToScreenY(roundToInt(s.y)),
				w->spriteToScreenX(roundToInt(e.x)), w->spriteToScreenY(roundToInt(e.y)), r, g, b, a);
		}
	}
	// Drawn last so that the vertices stay visible on top of the fill and edges.
	for (Vector2d const& p : absPoints)
		shapes->plotPixelSprite(w, static_cast<float>(p.x), static_cast<float>(p.y),
			static_cast<float>(1 - r), static_cast<float>(1 - g), static_cast<float>(1 - b), 1.0f);
}

} // namespace OvGUI
