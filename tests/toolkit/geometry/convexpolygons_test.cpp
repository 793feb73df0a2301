/*
 * Checks sets of convex polygons that are placed and tested as one outline. checkIntersection
 * tries the polygons of one set against those of another, each set under its own placer, and adds
 * up the pushes; checkPointIntersection asks whether one polygon holds the point. Sets are filled
 * through add or readXML, and the same set may be tested under different placers in turn. The
 * fixture installs the frame clock for each test and clears it afterwards.
 */
#include <gtest/gtest.h>

#include <memory>

#include "placer_testutil.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/files/xmlelement.h"

using namespace OvGUI;
using tktest::TestPlacer;

namespace {

class ConvexPolygonsTest : public ::testing::Test {
protected:
	void SetUp() override { ConvexPolygon::setFrameClock(&tktest::NoFrameClock); }
	void TearDown() override { ConvexPolygon::setFrameClock(nullptr); }
};

// Returns a bare new; the tests pass it straight to add and never delete it themselves.
ConvexPolygon* rect(double x1, double y1, double x2, double y2)
{
	auto* p = new ConvexPolygon();
	p->createRect(x1, y1, x2, y2);
	return p;
}

// Every overlapping pair counts, so the sum can be more than is needed to get clear: the total
// here is 7, though a move of 3 would free all of them.
TEST_F(ConvexPolygonsTest, SumsThePushOfEveryOverlappingPair)
{
	ConvexPolygons mine, theirs;
	mine.add(rect(0, 0, 10, 10));  // overlaps the wall by 2 from the left: (-2, 0)
	mine.add(rect(0, 20, 10, 30)); // overlaps the wall by 3 from the left: (-3, 0)
	mine.add(rect(0, 50, 5, 60));  // overlaps nothing
	theirs.add(rect(8, 0, 18, 40));
	theirs.add(rect(7, 20, 17, 30));
	TestPlacer me, them;
	Vector2d push(0, 0);
	EXPECT_TRUE(mine.checkIntersection(&theirs, &me, &them, push));
	// (-2, 0) from the first; the second polygon overlaps both walls: (-2, 0) and (-3, 0).
	EXPECT_NEAR(push.x, -7, 1e-9);
	EXPECT_NEAR(push.y, 0, 1e-9);
}

// Both squares have the same local points, and only the placers, 100 apart, separate them.
TEST_F(ConvexPolygonsTest, NoHitLeavesThePushAsTheCallerSetIt)
{
	ConvexPolygons mine, theirs;
	mine.add(rect(0, 0, 10, 10));
	theirs.add(rect(0, 0, 10, 10));
	TestPlacer me(0, 0), them(100, 100);
	Vector2d push(3, 4);
	EXPECT_FALSE(mine.checkIntersection(&theirs, &me, &them, push));
	EXPECT_EQ(push, Vector2d(3, 4));

	// Against the placer's own outline.
	them.pos = Vector2d(8, 0);
	// The shorter overload takes the other outline from the placer itself. A placer without one,
	// like a null set, is no hit.
	them.polys = &theirs;
	push = Vector2d(0, 0);
	EXPECT_TRUE(mine.checkIntersection(&me, &them, push));
	EXPECT_NEAR(push.x, -2, 1e-9);
	TestPlacer bare;
	EXPECT_FALSE(mine.checkIntersection(&me, &bare, push));
	EXPECT_FALSE(mine.checkIntersection(nullptr, &me, &them, push));
}

// The placer shifts the squares to 100..110 and 120..130, so 115 falls into the gap. A test
// against one box round the whole set would wrongly accept it.
TEST_F(ConvexPolygonsTest, PointInAnyPolygon)
{
	ConvexPolygons set;
	set.add(rect(0, 0, 10, 10));
	set.add(rect(20, 0, 30, 10));
	TestPlacer placer(100, 0);
	Vector2d inSecond(125, 5), between(115, 5);
	EXPECT_TRUE(set.checkPointIntersection(&placer, inSecond));
	EXPECT_FALSE(set.checkPointIntersection(&placer, between));
}

TEST_F(ConvexPolygonsTest, ReadsConvexpolyChildrenInOrder)
{
	XmlElement xml("outline");
	for (double x : {0.0, 100.0}) {
		XmlElement poly("convexpoly");
		poly.setDoubleAttribute("circleradius", 8);
		poly.setDoubleAttribute("circlex", x + 5);
		poly.setDoubleAttribute("circley", 5);
		for (auto [px, py] : {std::pair{x, 0.0}, {x + 10, 0.0}, {x + 10, 10.0}, {x, 10.0}}) {
			XmlElement point("point");
			point.setDoubleAttribute("x", px);
			point.setDoubleAttribute("y", py);
			poly.insertEndChild(point);
		}
		xml.insertEndChild(poly);
		// The foreign element sits between the two polygons, so reading must skip it and carry on,
		// not stop there.
		if (x == 0.0) {
			XmlElement other("somethingelse");
			xml.insertEndChild(other);
		}
	}
	ConvexPolygons set;
	set.readXML(xml, true);
	ASSERT_EQ(set.size(), 2u);
	EXPECT_EQ(set.getPolygons().front()->getLocalCenter(), Vector2d(5, 5));
	EXPECT_EQ(set.getPolygons().back()->getLocalCenter(), Vector2d(105, 5));
	EXPECT_EQ(set.getLocalMinExtentX(), 0);
	EXPECT_EQ(set.getLocalMaxExtentX(), 110);

	// A second read appends.
	set.readXML(xml, true);
	EXPECT_EQ(set.size(), 4u);

	// Shared polygons recompute on every use, whoever places them.
	TestPlacer a(0, 0), b(1000, 0);
	Vector2d p(5, 5);
	EXPECT_TRUE(set.checkPointIntersection(&a, p));
	EXPECT_FALSE(set.checkPointIntersection(&b, p));
}

// A set holding only a polygon without points must also answer 0, just as a set holding nothing
// does.
TEST_F(ConvexPolygonsTest, ExtentsOfEmptySets)
{
	ConvexPolygons empty;
	EXPECT_EQ(empty.getLocalMinExtentX(), 0);
	EXPECT_EQ(empty.getLocalMaxExtentY(), 0);
	ConvexPolygons pointless;
	pointless.add(new ConvexPolygon());
	EXPECT_EQ(pointless.getLocalMinExtentX(), 0);
	EXPECT_EQ(pointless.getLocalMaxExtentX(), 0);
	EXPECT_EQ(pointless.getLocalMinExtentY(), 0);
	EXPECT_EQ(pointless.getLocalMaxExtentY(), 0);
}

TEST_F(ConvexPolygonsTest, CopyOutlivesTheOriginal)
{
	auto original = std::make_unique<ConvexPolygons>();
	original->add(rect(0, 0, 10, 10));
	ConvexPolygons copy(original.get());
	// The original goes before the copy is used, so the copy must not rely on anything released
	// with it.
	original.reset();
	ASSERT_EQ(copy.size(), 1u);
	TestPlacer placer;
	Vector2d p(5, 5);
	EXPECT_TRUE(copy.checkPointIntersection(&placer, p));
	// The cast gives the null a type, which selects the constructor taking a pointer to a set. The
	// result is an empty set.
	ConvexPolygons fromNothing(static_cast<ConvexPolygons const*>(nullptr));
	EXPECT_EQ(fromNothing.size(), 0u);
}

} // namespace
