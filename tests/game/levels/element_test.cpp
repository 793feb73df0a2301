// The element base: the position guard, the extent arithmetic, the collision test's early
// outs, the mouse-over defaults, the draw order and the off-screen rule.
#include "testelement_testutil.h"

#include "game/levels/element.h"
#include "game/levels/sessionview.h"
#include "toolkit/geometry/convexpolygon.h"
#include "toolkit/geometry/convexpolygons.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

using lvtest::TestElement;
using OvGUI::Vector2d;

namespace {

// Builds a set holding one square polygon of half side h centred on the origin. Elements take it
// by raw pointer, so the returned owner has to outlive them.
std::unique_ptr<OvGUI::ConvexPolygons> Square(double h)
{
	auto polys = std::make_unique<OvGUI::ConvexPolygons>();
	auto* p = new OvGUI::ConvexPolygon();
	p->createRect(-h, -h, h, h);
	polys->add(p);
	return polys;
}

TEST(Element, ValidPositionsLieStrictlyInsideTheLevelSquare)
{
	struct Case {
		double x, y;
		bool valid;
	};
	// Both borders are excluded on each axis, while fractions just inside, such as 32767.9, still
	// pass.
	Case const cases[] = {
		{-32768, 0, false}, {32768, 0, false}, {0, -32768, false}, {0, 32768, false},
		{32767.5, -32767.5, true}, {-32767.9, 32767.9, true}, {0, 0, true},
	};
	TestElement e(1, 0, 0, 1, 1);
	for (Case const& c : cases)
		EXPECT_EQ(e.validPos(Vector2d(c.x, c.y)), c.valid) << c.x << ", " << c.y;
}

TEST(Element, ExtentCentreRoundsTowardZeroAndSizesSaturateAtTheEndsOfTheIntRange)
{
	struct Case {
		int x1, y1, x2, y2;
		int cx, cy, width, height, big;
	};
	// Halving drops the fraction toward zero: -4 and -1 sum to -5, which gives -2 where rounding
	// down would give -3. In the last row the y sum is 4294967014, beyond int, yet the centre must
	// be its half, 2147483507. The true width there, 4294967295, is clamped to INT_MAX.
	Case const cases[] = {
		{-3, -5, 0, 6, -1, 0, 3, 11, 11},
		{-4, 3, -1, 6, -2, 4, 3, 3, 3},
		{10, 10, 30, 12, 20, 11, 20, 2, 20},
		// Extents from a damaged level file.
		{INT_MIN, 2147483367, INT_MAX, INT_MAX, 0, 2147483507, INT_MAX, 280, INT_MAX},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.x1);
		TestElement e(1, c.x1, c.y1, c.x2, c.y2);
		EXPECT_EQ(e.getExtentCenterX(), c.cx);
		EXPECT_EQ(e.getExtentCenterY(), c.cy);
		EXPECT_EQ(e.getExtentWidth(), c.width);
		EXPECT_EQ(e.getExtentHeight(), c.height);
		EXPECT_EQ(e.getExtentBigDim(), c.big);
	}
}

class ElementWithOutlines : public ::testing::Test {
protected:
	// The frame clock is shared by all polygons, so a constant one keeps the outline tests
	// independent of real time.
	void SetUp() override { OvGUI::ConvexPolygon::setFrameClock([]() -> uint32_t { return 0; }); }
	// Both settings are static and would otherwise carry over into the tests that run next.
	void TearDown() override
	{
		OvGUI::ConvexPolygon::setFrameClock(nullptr);
		SessionView::set(nullptr);
	}
	// The fixture owns the outlines because the elements declared in the test bodies only point to
	// them.
	std::unique_ptr<OvGUI::ConvexPolygons> outline = Square(10);
	std::unique_ptr<OvGUI::ConvexPolygons> otherOutline = Square(10);
};

// a at (0, 0), b 15 to the right, both outlined by squares of half side 10.
TEST_F(ElementWithOutlines, CollisionTestNeedsLiveOutlinedElementsWithinReach)
{
	struct Case {
		char const* what;
		bool aDoomed, bDoomed, bOutlined;
		double radius;
		bool hit;
	};
	// The centres are 15 apart, so two radii of 7.5 just reach and the outlines decide. With 7.4
	// the sum is 14.8 and the pair is rejected, although the squares overlap by 5.
	Case const cases[] = {
		{"overlapping", false, false, true, 15, true},
		{"circles just touching still test the outlines", false, false, true, 7.5, true},
		{"circles apart, outlines overlapping", false, false, true, 7.4, false},
		{"this one asked to be deleted", true, false, true, 15, false},
		{"the other asked to be deleted", false, true, true, 15, false},
		{"the other has no outline", false, false, false, 15, false},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		TestElement a(1, -10, -10, 10, 10);
		TestElement b(2, 5, -10, 25, 10);
		a.polys = outline.get();
		b.polys = c.bOutlined ? otherOutline.get() : nullptr;
		a.deleteMe = c.aDoomed;
		b.deleteMe = c.bDoomed;
		a.radius = b.radius = c.radius;
		Vector2d push(0, 0);
		EXPECT_EQ(a.checkIntersection(&b, push), c.hit);
		// The squares share x from 5 to 10 and 20 units in y, so the shortest way out moves this
		// element 5 to the left. A miss must leave the vector as it was.
		if (c.hit)
			EXPECT_TRUE(push.roughlyEqual(Vector2d(-5, 0), 1e-9)) << push.x << ", " << push.y;
		else
			EXPECT_EQ(push, Vector2d(0, 0));
	}
}

TEST_F(ElementWithOutlines, WithoutMouseOverOutlinesTheRadiusSquareCountsEdgesExcluded)
{
	TestElement e(1, 90, 90, 110, 110);
	e.radius = 10;
	struct Case {
		double x, y;
		bool in;
	};
	// The area runs from 90 to 110 on both axes. The point (90.1, 109.9) is about 14 from the
	// centre and still counts, which a circle of radius 10 would refuse.
	Case const cases[] = {{110, 100, false}, {109.9, 100, true}, {100, 90, false},
		{90.1, 109.9, true}, {100, 100, true}};
	for (Case const& c : cases) {
		SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
		Vector2d p(c.x, c.y);
		EXPECT_EQ(e.pointInHighlightMouseOverArea(p), c.in);
		EXPECT_EQ(e.pointInOuterMouseOverArea(p), c.in);
		// The inner and intersection areas have no radius to fall back on: without outlines even
		// the centre is outside.
		EXPECT_FALSE(e.pointInInnerMouseOverArea(p));
		EXPECT_FALSE(e.pointInIntersectionArea(p));
	}
	EXPECT_EQ(e.getMouseOverTextPos(), Vector2d(100, 100));
}

TEST_F(ElementWithOutlines, MouseOverTextSitsThirteenUnitsBelowTheTopOfTheHighlightArea)
{
	TestElement e(1, 90, 90, 110, 110);
	e.outerPolys = outline.get(); // the highlight area unless a kind has its own
	EXPECT_EQ(e.getMouseOverTextPos(), Vector2d(100, 100 - 10 + 13));
	auto tall = std::make_unique<OvGUI::ConvexPolygons>();
	auto* p = new OvGUI::ConvexPolygon();
	// The top edge lies 40 above the position, so the text moves from y 73 + 30 = 103 to 73.
	p->createRect(-5, -40, 5, 0);
	tall->add(p);
	e.highlightPolys = tall.get();
	EXPECT_EQ(e.getMouseOverTextPos(), Vector2d(100, 100 - 40 + 13));
	// The offset of 8 is within the outer half side of 10 but past the highlight half width of 5,
	// so each query must use its own set.
	Vector2d inOuterOnly(108, 100);
	EXPECT_TRUE(e.pointInOuterMouseOverArea(inOuterOnly));
	EXPECT_FALSE(e.pointInHighlightMouseOverArea(inOuterOnly));
}

TEST(Element, VisualOrderFollowsTheDrawPointAndEqualKeysAreUnordered)
{
	TestElement a(1, 0, 0, 1, 1), b(2, 0, 0, 1, 1), c(3, 0, 0, 1, 1);
	a.drawPointY = 10;
	b.drawPointY = 20;
	c.drawPointY = 20;
	EXPECT_TRUE(ElementVisualCmp(&a, &b));
	EXPECT_FALSE(ElementVisualCmp(&b, &a));
	// Neither of two equal keys may come before the other, as a sort needs a strict ordering.
	EXPECT_FALSE(ElementVisualCmp(&b, &c));
	EXPECT_FALSE(ElementVisualCmp(&c, &b));
}

// Ignores the session argument, which lets the tests pass null for it.
class FixedCamera : public SessionView {
public:
	Vector2d getCameraPos(GameSession*) override { return Vector2d(1000, 500); }
	bool isPlayerComingOutOfDoor(GameSession*) override { return comingOut; }
	Element* getLapseEnemy() override { return nullptr; }
	bool comingOut = false;
};

TEST(Element, OffscreenDeletableFromFourHundredEightyAcrossOrThreeHundredEightyUpOrDown)
{
	struct Case {
		double dx, dy;
		bool comingOutOfDoor;
		bool deletable;
	};
	// Reaching the limit on one axis is enough, and the limit itself counts. The last row is
	// deletable at the very centre because of the door alone.
	Case const cases[] = {
		{480, 0, false, true}, {-480, 0, false, true}, {479.9, 379.9, false, false},
		{-479.9, -379.9, false, false}, {0, 380, false, true}, {0, -380, false, true},
		{0, 0, true, true},
	};
	FixedCamera camera;
	SessionView::set(&camera);
	for (Case const& c : cases) {
		SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy << " door " << c.comingOutOfDoor);
		TestElement e(1, 0, 0, 1, 1);
		// Only the position moves; the box stays near the origin, so the rule has to measure from
		// the position.
		e.pos = Vector2d(1000 + c.dx, 500 + c.dy);
		camera.comingOut = c.comingOutOfDoor;
		EXPECT_EQ(Element::offscreenDeletable(nullptr, &e), c.deletable);
	}
	// The camera is a local object, and the last check needs no view to be set.
	SessionView::set(nullptr);
	TestElement nearby(1, 0, 0, 1, 1);
	nearby.pos = Vector2d(1000, 500);
	EXPECT_TRUE(Element::offscreenDeletable(nullptr, &nearby)) << "no session sees anything";
}

} // namespace
