/*
 * Checks the geometry of convex outlines: overlap with a push-out vector, point and segment tests,
 * building, sweeping, bounding circles and reading from XML. A polygon keeps local points, and the
 * placer given to setElement decides where they lie in the world for the overlap, point and
 * segment tests. World points can be cached by frame, so with a running clock a moved placer shows
 * only after a forced recompute, a new frame or when the polygon is marked as shared. The clock is
 * a static setting, which the fixture installs before each test and clears after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "placer_testutil.h"
#include "toolkit/geometry/convexpolygon.h"
#include "toolkit/files/xmlelement.h"

using namespace OvGUI;
using tktest::TestPlacer;

namespace {

// Absolute tolerance for computed coordinates and radii; the tiny-overlap test uses a finer one,
// as the push it measures is itself only 1e-6.
constexpr double kPolygonEps = 1e-9;

// Compares in order, so the same outline started from another vertex fails.
void expectPoints(std::vector<Vector2d> const& got, std::vector<Vector2d> const& want)
{
	// Guards the indexing below. A failed ASSERT leaves only this helper, and the calling test
	// goes on.
	ASSERT_EQ(got.size(), want.size());
	for (size_t i = 0; i < want.size(); ++i) {
		EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << "point " << i;
		EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << "point " << i;
	}
}

// A polygon read from XML exactly as listed, bounding circle included.
void readPolygon(ConvexPolygon& polygon, std::vector<Vector2d> const& pts, double cx, double cy,
	double radius)
{
	// Goes through readXML rather than addPoint, so that a test can hand in empty or degenerate
	// lists and a circle of its own choosing.
	XmlElement xml("convexpoly");
	xml.setDoubleAttribute("circleradius", radius);
	xml.setDoubleAttribute("circlex", cx);
	xml.setDoubleAttribute("circley", cy);
	for (Vector2d const& p : pts) {
		XmlElement point("point");
		point.setDoubleAttribute("x", p.x);
		point.setDoubleAttribute("y", p.y);
		xml.insertEndChild(point);
	}
	polygon.readXML(xml);
}

class ConvexPolygonTest : public ::testing::Test {
protected:
	// The clock is shared by all polygons, so TearDown must clear it, or a clock installed by one
	// test would still run in the next.
	void SetUp() override { ConvexPolygon::setFrameClock(&tktest::NoFrameClock); }
	void TearDown() override { ConvexPolygon::setFrameClock(nullptr); }

	// Left at its default placement, under which the tests expect world coordinates to equal local
	// ones. As a fixture member it outlives the polygons in a test body.
	TestPlacer origin;
};

TEST_F(ConvexPolygonTest, PushOutVectors)
{
	struct Case {
		char const* what;
		double a[4], b[4]; // x1, y1, x2, y2 of this and of other
		bool overlap;
		Vector2d push;
	} const cases[] = {
		{"shared edge", {0, 0, 10, 10}, {10, 0, 20, 10}, false, Vector2d(99, 99)},
		{"overlap from the right", {0, 0, 10, 10}, {8, 0, 18, 10}, true, Vector2d(-2, 0)},
		{"overlap from the left", {8, 0, 18, 10}, {0, 0, 10, 10}, true, Vector2d(2, 0)},
		{"inside, nearer the bottom", {1, 5, 5, 7}, {0, 0, 10, 10}, true, Vector2d(0, 5)},
		{"around, nearer the bottom", {0, 0, 10, 10}, {1, 5, 5, 7}, true, Vector2d(0, -5)},
		{"inside, centred", {1, 4, 5, 6}, {0, 0, 10, 10}, true, Vector2d(0, -6)},
		{"corner overlap, first edge wins", {0, 0, 10, 10}, {8, 8, 18, 18}, true, Vector2d(0, -2)},
		{"apart", {0, 0, 10, 10}, {30, 30, 40, 40}, false, Vector2d(99, 99)},
	};
	for (Case const& c : cases) {
		ConvexPolygon a, b;
		a.createRect(c.a[0], c.a[1], c.a[2], c.a[3]);
		b.createRect(c.b[0], c.b[1], c.b[2], c.b[3]);
		a.setElement(&origin);
		b.setElement(&origin);
		// An unlikely start value shows two rules at once: a miss leaves the caller's vector
		// alone, and a hit replaces it instead of adding to it, giving (-2, 0) and not (97, 99).
		Vector2d push(99, 99);
		EXPECT_EQ(a.intersect(&b, push), c.overlap) << c.what;
		EXPECT_NEAR(push.x, c.push.x, 1e-9) << c.what;
		EXPECT_NEAR(push.y, c.push.y, 1e-9) << c.what;
	}
}

// The boxes overlap by 2 across and 7 down, so the push is 2 to the left. Afterwards the right
// edge lies at x = 8, exactly on the other's left edge, which must count as apart; otherwise an
// object just pushed out would be reported as hit again.
TEST_F(ConvexPolygonTest, MovingByThePushMakesThemTouch)
{
	ConvexPolygon a, b;
	a.createRect(0, 0, 10, 10);
	b.createRect(8, 3, 18, 13);
	TestPlacer mover;
	a.setElement(&mover);
	b.setElement(&origin);
	Vector2d push(0, 0);
	ASSERT_TRUE(a.intersect(&b, push));
	EXPECT_NEAR(push.x, -2, kPolygonEps);
	mover.pos += push;
	// Only the placer has moved, so world points worked out for the first check must be dropped
	// before the second.
	a.forceAbsRecompute();
	Vector2d unchanged(5, 5);
	EXPECT_FALSE(a.intersect(&b, unchanged));
	EXPECT_EQ(unchanged, Vector2d(5, 5));
}

// The boxes overlap by just 1e-8, and the push is raised to 1e-6 with its direction kept. A
// smaller step could vanish in rounding and leave the two still overlapping.
TEST_F(ConvexPolygonTest, TinyOverlapPushesAtLeastAMillionth)
{
	ConvexPolygon a, b;
	a.createRect(0, 0, 10, 10);
	b.createRect(10 - 1e-8, 0, 20, 10);
	a.setElement(&origin);
	b.setElement(&origin);
	Vector2d push(0, 0);
	ASSERT_TRUE(a.intersect(&b, push));
	EXPECT_NEAR(push.x, -0.000001, 1e-12);
	EXPECT_NEAR(push.y, 0, 1e-12);
}

// Shapes without a usable outline must answer false whichever side they are on, and leave the push
// as it was. The circle of radius 100 holds the whole square, so a circle check alone cannot
// reject the empty polygon.
TEST_F(ConvexPolygonTest, EmptyOrDegeneratePolygonsNeverOverlap)
{
	ConvexPolygon square;
	square.createRect(0, 0, 10, 10);
	square.setElement(&origin);

	// No points, but a bounding circle that reaches the square.
	ConvexPolygon empty;
	readPolygon(empty, {}, 5, 5, 100);
	empty.setElement(&origin);
	Vector2d push(1, 2);
	EXPECT_FALSE(empty.intersect(&square, push));
	EXPECT_FALSE(square.intersect(&empty, push));
	EXPECT_EQ(push, Vector2d(1, 2));
	Vector2d inside(5, 5);
	EXPECT_FALSE(empty.isPointInside(inside));
	EXPECT_FALSE(empty.intersectLineSegment(0, 0, 10, 10));

	// Two vertices closer than the normalisation threshold give a zero axis.
	ConvexPolygon pinched;
	// The other points still cover half the square, so the false answer comes from the bad edge
	// and not from distance.
	readPolygon(pinched, {{0, 0}, {0.00001, 0}, {10, 10}, {0, 10}}, 5, 5, 8);
	pinched.setElement(&origin);
	EXPECT_FALSE(pinched.intersect(&square, push));
	EXPECT_FALSE(square.intersect(&pinched, push));
	// A null partner counts as no overlap.
	EXPECT_FALSE(square.intersect(nullptr, push));
}

// With this placement local (x, y) lands at (100 + y, 50 - x), so the world point (101, 41) is
// local (9, 1) and inside, while (105, 55) would need a local x of -5.
TEST_F(ConvexPolygonTest, PointInside)
{
	ConvexPolygon square;
	square.createRect(0, 0, 10, 10);
	TestPlacer placer(100, 50, 90); // turned up the screen: covers x 100..110, y 40..50
	square.setElement(&placer);
	struct Case {
		Vector2d p;
		bool inside;
	} const cases[] = {
		{{105, 45}, true},
		{{105, 55}, false}, // where it lay before turning
		{{101, 41}, true},
		{{111, 45}, false},
	};
	for (Case const& c : cases) {
		Vector2d p = c.p;
		EXPECT_EQ(square.isPointInside(p), c.inside) << p.x << "," << p.y;
	}

	// A point on an edge is outside.
	ConvexPolygon plain;
	plain.createRect(0, 0, 10, 10);
	plain.setElement(&origin);
	Vector2d onEdge(0, 5), onCorner(10, 10);
	EXPECT_FALSE(plain.isPointInside(onEdge));
	EXPECT_FALSE(plain.isPointInside(onCorner));
}

TEST_F(ConvexPolygonTest, AStoredCircleTooSmallForThePointsStillCatchesEveryCorner)
{
	// A chair's seat as a definitions file once gave it: the circle round (0, 0) of radius 14,
	// the seat's far corners 22.8 away. The circle grows to them, and the point, segment,
	// overlap and swept-probe tests agree at every corner.
	ConvexPolygon seat;
	readPolygon(seat, {{-11, 8}, {11, 8}, {11, 20}, {-11, 20}}, 0, 0, 14);
	seat.setElement(&origin);
	EXPECT_EQ(seat.getLocalCenter(), Vector2d(0, 0));
	EXPECT_NEAR(seat.getLocalRadius(), std::sqrt(11.0 * 11 + 20 * 20), kPolygonEps);

	// The bottom cases depend on the grown circle: (10, 19) lies about 21.5 from the centre,
	// beyond the stored 14. The top ones, about 13.5 away, fall within it either way.
	struct Case {
		char const* corner;
		Vector2d inside; // a unit in from the corner
		Vector2d out;    // from where a probe comes at it
	} const cases[] = {
		{"top left", {-10, 9}, {-30, 9}},
		{"top right", {10, 9}, {30, 9}},
		{"bottom right", {10, 19}, {30, 19}},
		{"bottom left", {-10, 19}, {-10, 40}},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.corner);
		Vector2d p = c.inside;
		EXPECT_TRUE(seat.isPointInside(p));
		EXPECT_TRUE(seat.intersectLineSegment(c.out.x, c.out.y, p.x, p.y));

		ConvexPolygon dot;
		// Half a unit a side and wholly within the seat, so it crosses none of the seat's edges
		// and the overlap must be found from containment.
		dot.createRect(p.x - 0.25, p.y - 0.25, p.x + 0.25, p.y + 0.25);
		dot.setElement(&origin);
		Vector2d push(0, 0);
		EXPECT_TRUE(dot.intersect(&seat, push));
		EXPECT_GT(push.getR(), 0);

		// A probe the size of the dot swept from outside to the corner, as a clear-path test
		// sweeps a walker's outline along his way.
		ConvexPolygon probe;
		probe.createRect(c.out.x - 0.25, c.out.y - 0.25, c.out.x + 0.25, c.out.y + 0.25);
		// The sweep stretches the box over the whole way. For the top left corner the move is (20,
		// 0), which takes its right edge from -29.75 to -9.75, past the seat's side at -11.
		probe.sweepPoly(p - c.out);
		probe.setElement(&origin);
		EXPECT_TRUE(probe.intersect(&seat, push));
	}
}

// A segment lying wholly inside counts as crossing, so comparing it with the four edges is not
// enough. The misses at y = -1 and x = 11 pass 6 from the middle, nearer than the half diagonal of
// 7.07, so the bounding circle cannot settle them and the edges have to.
TEST_F(ConvexPolygonTest, SegmentCrossing)
{
	ConvexPolygon square;
	square.createRect(0, 0, 10, 10);
	square.setElement(&origin);
	struct Case {
		double x1, y1, x2, y2;
		bool crosses;
	} const cases[] = {
		{-5, 5, 15, 5, true},      // through
		{2, 2, 8, 8, true},        // wholly inside
		{-5, 5, 5, 5, true},       // ends inside
		{-20, -20, -10, -10, false},
		{-5, -1, 15, -1, false},   // passes above
		{11, -5, 11, 15, false},   // within reach of the bounding circle, beside the square
		{20, 0, 20, 10, false},
	};
	for (Case const& c : cases)
		EXPECT_EQ(square.intersectLineSegment(c.x1, c.y1, c.x2, c.y2), c.crosses)
			<< c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
}

// The corners arrive out of order and must come out clockwise as seen with y pointing down. The
// world list has to keep the same length as the local one even though no placer is set.
TEST_F(ConvexPolygonTest, AddPointKeepsConvexClockwiseOrder)
{
	ConvexPolygon p;
	p.addPoint(Vector2d(10, 10));
	p.addPoint(Vector2d(0, 0));
	p.addPoint(Vector2d(0, 10));
	p.addPoint(Vector2d(10, 0));
	expectPoints(p.getPoints(), {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
	EXPECT_EQ(p.getAbsPoints().size(), 4u);

	// This point lies inside the square, so no order of the five would be convex; it is refused
	// and both lists stay at four.
	p.addPoint(Vector2d(5, 2)); // a dent
	EXPECT_EQ(p.getPoints().size(), 4u);
	EXPECT_EQ(p.getAbsPoints().size(), 4u);

	std::vector<Vector2d> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
	// Its edges (0, 0)-(10, 10) and (10, 0)-(0, 10) cross at (5, 5), while a list of two points
	// encloses nothing.
	std::vector<Vector2d> bowtie = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
	std::vector<Vector2d> line = {{0, 0}, {10, 0}};
	EXPECT_TRUE(ConvexPolygon::isConvex(square));
	EXPECT_FALSE(ConvexPolygon::isSimplePolygon(bowtie));
	EXPECT_FALSE(ConvexPolygon::isConvex(bowtie));
	EXPECT_FALSE(ConvexPolygon::isSimplePolygon(line));
}

TEST_F(ConvexPolygonTest, BuildersAndBoundingCircles)
{
	ConvexPolygon thin;
	// A rectangle without width is opened by 0.01 to each side, which keeps its short edges long
	// enough to have a direction.
	thin.createRect(5, 0, 5, 10);
	EXPECT_NEAR(thin.getLocalMinExtentX(), 4.99, kPolygonEps);
	EXPECT_NEAR(thin.getLocalMaxExtentX(), 5.01, kPolygonEps);

	ConvexPolygon hexagon;
	hexagon.createNSided(Vector2d(50, 50), 10, 6);
	ASSERT_EQ(hexagon.getPoints().size(), 6u);
	EXPECT_NEAR(hexagon.getLocalRadius(), 10, 1e-6);
	EXPECT_NEAR(hexagon.getLocalCenter().x, 50, 1e-6);
	EXPECT_NEAR(hexagon.getLocalMaxExtentX(), 60, 1e-9); // first point at angle 0

	// The smallest circle round an obtuse triangle has the longest side as its diameter: centre
	// (5, 0), radius 5, with the third point only 1 away. The circle through all three points
	// would have its centre at (5, -12) and a radius of 13.
	ConvexPolygon obtuse;
	obtuse.addPoint(Vector2d(0, 0));
	obtuse.addPoint(Vector2d(10, 0));
	obtuse.addPoint(Vector2d(5, 1));
	obtuse.computeLocalCenterPosAndRadius();
	EXPECT_NEAR(obtuse.getLocalCenter().x, 5, kPolygonEps);
	EXPECT_NEAR(obtuse.getLocalCenter().y, 0, kPolygonEps);
	EXPECT_NEAR(obtuse.getLocalRadius(), 5, kPolygonEps);

	// Here no side can serve as the diameter, so the circle passes through all three corners.
	ConvexPolygon equilateral;
	equilateral.createNSided(Vector2d(0, 0), 4, 3);
	EXPECT_NEAR(equilateral.getLocalCenter().x, 0, 1e-6);
	EXPECT_NEAR(equilateral.getLocalCenter().y, 0, 1e-6);
	EXPECT_NEAR(equilateral.getLocalRadius(), 4, 1e-6);
}

// The right-angled case has its centre in the middle of the long side, (1, 1). Triangles too flat
// or too small to give a stable centre yield centre (0, 0) and radius 0; the one within a degree
// bends by only about 0.29 degrees.
TEST_F(ConvexPolygonTest, CircumscribedCircles)
{
	struct Case {
		Vector2d a, b, c;
		Vector2d centre;
		double radius;
	} const cases[] = {
		{{0, 0}, {2, 0}, {0, 2}, {1, 1}, std::sqrt(2.0)},
		{{0, 0}, {1, 0}, {2, 0}, {0, 0}, 0},             // collinear
		{{0, 0}, {2, 0}, {-3, 0}, {0, 0}, 0},            // collinear, turning back
		{{0, 0}, {10, 0.1}, {20, 0.15}, {0, 0}, 0},      // within a degree
		{{1, 1}, {1.0005, 1}, {5, 7}, {0, 0}, 0},        // two points coincide
	};
	for (Case const& c : cases) {
		// Start values that no case expects, so a degenerate triangle passes only if the zeros are
		// really written.
		Vector2d a = c.a, b = c.b, cc = c.c, centre(7, 7);
		double radius = -1;
		ConvexPolygon::circumscribeTriangle(a, b, cc, centre, radius);
		EXPECT_NEAR(centre.x, c.centre.x, 1e-9);
		EXPECT_NEAR(centre.y, c.centre.y, 1e-9);
		EXPECT_NEAR(radius, c.radius, 1e-9);
	}
}

// A sweep gives the outline round the start and end positions. Moving by (5, 0) doubles two
// corners: (0, 0) also gives (5, 0), and (10, 10) also gives (15, 10). The doubled points stay
// although they lie on straight edges. A move of 0.001 is too short to change the shape.
TEST_F(ConvexPolygonTest, Sweeps)
{
	struct Case {
		Vector2d move;
		std::vector<Vector2d> result;
	} const cases[] = {
		{{5, 0}, {{0, 0}, {5, 0}, {15, 0}, {15, 10}, {10, 10}, {0, 10}}},
		{{5, 5}, {{0, 0}, {10, 0}, {15, 5}, {15, 15}, {5, 15}, {0, 10}}},
		{{0.001, 0}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
	};
	for (Case const& c : cases) {
		ConvexPolygon p;
		p.createRect(0, 0, 10, 10);
		p.sweepPoly(c.move);
		expectPoints(p.getPoints(), c.result);
		EXPECT_EQ(p.getAbsPoints().size(), c.result.size());
	}

	ConvexPolygon swept;
	swept.createRect(0, 0, 10, 10);
	swept.sweepPoly(Vector2d(5, 0));
	// The circle must follow the sweep: the shape now spans 15 by 10, so the centre moves to 7.5
	// and the radius is half the diagonal, about 9.01.
	EXPECT_NEAR(swept.getLocalCenter().x, 7.5, kPolygonEps);
	EXPECT_NEAR(swept.getLocalRadius(), std::sqrt(15.0 * 15 + 10 * 10) / 2, kPolygonEps);
	swept.setElement(&origin);
	Vector2d ahead(14, 5);
	EXPECT_TRUE(swept.isPointInside(ahead));

	ConvexPolygon empty;
	empty.sweepPoly(Vector2d(5, 5));
	EXPECT_TRUE(empty.getPoints().empty());
	EXPECT_TRUE(empty.getAbsPoints().empty());
}

// Without points the world extents come back inverted, minimum above maximum, so a caller must not
// take them for a real box. The local getters answer 0 instead.
TEST_F(ConvexPolygonTest, Extents)
{
	ConvexPolygon empty;
	empty.setElement(&origin);
	double minX, maxX, minY, maxY;
	empty.getExtents(minX, maxX, minY, maxY);
	EXPECT_EQ(minX, 1000000);
	EXPECT_EQ(maxX, -1000000);
	EXPECT_EQ(minY, 1000000);
	EXPECT_EQ(maxY, -1000000);
	EXPECT_EQ(empty.getLocalMinExtentX(), 0);
	EXPECT_EQ(empty.getLocalMaxExtentY(), 0);

	ConvexPolygon square;
	square.createRect(0, 0, 10, 20);
	TestPlacer placer(100, 100, 0);
	square.setElement(&placer);
	square.getExtents(minX, maxX, minY, maxY);
	EXPECT_NEAR(minX, 100, kPolygonEps);
	EXPECT_NEAR(maxX, 110, kPolygonEps);
	EXPECT_NEAR(minY, 100, kPolygonEps);
	EXPECT_NEAR(maxY, 120, kPolygonEps);
}

// The clock is installed as a bare function address, so its reading lives in a global that the
// test can set.
uint32_t gFrame = 0;
uint32_t testClock()
{
	return gFrame;
}

// The placer and the clock change separately here, so each answer shows which positions the
// polygon used.
TEST_F(ConvexPolygonTest, WorldPointsAreCachedPerFrame)
{
	ConvexPolygon::setFrameClock(&testClock);
	gFrame = 1000;
	ConvexPolygon square;
	square.createRect(0, 0, 10, 10);
	TestPlacer placer(0, 0, 0);
	square.setElement(&placer);
	Vector2d p(5, 5);
	EXPECT_TRUE(square.isPointInside(p));

	placer.pos = Vector2d(100, 0); // moved within the frame: the cached points stay
	EXPECT_TRUE(square.isPointInside(p));
	square.forceAbsRecompute();
	EXPECT_FALSE(square.isPointInside(p));

	// The placer is back at the start, but the cache still holds the points from x = 100 and keeps
	// answering false until the clock changes.
	placer.pos = Vector2d(0, 0);
	EXPECT_FALSE(square.isPointInside(p));
	gFrame = 1016; // a new frame
	EXPECT_TRUE(square.isPointInside(p));

	square.setMultipleUsers(true); // shared: every use recomputes
	placer.pos = Vector2d(100, 0);
	EXPECT_FALSE(square.isPointInside(p));

	// A clock reading of 0 is never taken for a cached stamp.
	gFrame = 0;
	ConvexPolygon fresh;
	fresh.createRect(0, 0, 10, 10);
	fresh.setElement(&placer);
	Vector2d moved(105, 5);
	EXPECT_TRUE(fresh.isPointInside(moved));
	// The reading is still 0, and the polygon must follow the placer all the same.
	placer.pos = Vector2d(0, 0);
	EXPECT_FALSE(fresh.isPointInside(moved));
}

// From the centre (5, 6) the farthest corners are 7.81 away. A radius of 8 holds them and is kept,
// while 7.5 falls short and grows to 7.81.
TEST_F(ConvexPolygonTest, ReadXmlTakesPointsAsListed)
{
	ConvexPolygon p;
	readPolygon(p, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 5, 6, 8);
	expectPoints(p.getPoints(), {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
	EXPECT_EQ(p.getAbsPoints().size(), 4u);
	EXPECT_EQ(p.getLocalCenter(), Vector2d(5, 6));
	EXPECT_EQ(p.getLocalRadius(), 8); // the circle given, though a smaller one holds them

	// A radius too small grows about the centre given to the farthest point.
	ConvexPolygon shortRadius;
	readPolygon(shortRadius, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 5, 6, 7.5);
	EXPECT_EQ(shortRadius.getLocalCenter(), Vector2d(5, 6));
	EXPECT_DOUBLE_EQ(shortRadius.getLocalRadius(), std::sqrt(5.0 * 5 + 6 * 6));

	// Absent attributes: centre and point coordinates 0, the radius the farthest point's.
	ConvexPolygon bare;
	XmlElement xml("convexpoly");
	XmlElement point("point");
	point.setDoubleAttribute("y", 3);
	xml.insertEndChild(point);
	// A child of another name is passed over and adds no point.
	XmlElement other("note");
	xml.insertEndChild(other);
	bare.readXML(xml);
	expectPoints(bare.getPoints(), {{0, 3}});
	EXPECT_EQ(bare.getLocalRadius(), 3);

	ConvexPolygon copy(p);
	expectPoints(copy.getPoints(), p.getPoints());
	EXPECT_EQ(copy.getLocalRadius(), 8);
}

} // namespace
