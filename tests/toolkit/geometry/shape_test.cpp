/*
 * Checks overlap between circles, upright rectangles and rotated rectangles, and how a shape's
 * absolute position and radius come from its owner's position, flip, scale and angle. A shape is
 * placed through its setters and then needs computeAbs(), which turns those values into absolute
 * ones; after a further move it has to run again. Some checks pass the other shape as a Shape
 * pointer, where its type must be found at run time.
 */
#include <gtest/gtest.h>

#include "toolkit/geometry/aarect.h"
#include "toolkit/geometry/circle.h"
#include "toolkit/geometry/rotrect.h"

using namespace OvGUI;

namespace {

// A shape of a type the dispatch does not know.
class OddShape : public Shape {
public:
	OddShape() : Shape(Vector2d(0, 0)) { type = 7; }
	// These overloads answer true, so a false result for this shape can only come from the choice
	// by type.
	bool intersect(Circle*) override { return true; }
	bool intersect(AARect*) override { return true; }
	bool intersect(RotRect*) override { return true; }
	void draw(Window*, bool, double, double, double, double) override {}
	using Shape::intersect;
};

Circle placedCircle(double x, double y, double r)
{
	// The local offset is zero, so the centre is exactly the world position given.
	Circle c(Vector2d(0, 0), r);
	c.setWorldPos(Vector2d(x, y));
	c.computeAbs();
	return c;
}

TEST(ShapeTest, CircleAgainstCircleExcludesTouching)
{
	Circle a = placedCircle(0, 0, 5);
	Circle touching = placedCircle(10, 0, 5);
	Circle close = placedCircle(9.99, 0, 5);
	// The radii add up to 10: a centre distance of 10 is a miss, 9.99 a hit.
	EXPECT_FALSE(a.intersect(&touching));
	EXPECT_TRUE(a.intersect(&close));
	EXPECT_TRUE(a.intersect(static_cast<Shape*>(&close)));
}

TEST(ShapeTest, CircleAgainstBoxCountsSidesButNotCorners)
{
	AARect box(Vector2d(0, 0), 0, 0, 10, 10);
	box.computeAbs();
	struct Case {
		double x, y, r;
		bool hits;
	} const cases[] = {
		{15, 5, 5, true},          // touching the right side
		{15.01, 5, 5, false},
		{15, 15, 5, false},        // corner (10, 10) is 7.07 away
		{13, 13, 5, true},         // corner 4.24 away
		{10, -3, 3, false},        // on the line x = x2 above: measured from the corner (10, 0)
		{10, -2.9, 3, true},
		{5, 5, 1, true},           // inside
		{5, -5, 5, true},          // touching the top side
	};
	for (Case const& c : cases) {
		Circle circle = placedCircle(c.x, c.y, c.r);
		// Both call orders are checked, so the two overloads have to agree on touching and on
		// corners.
		EXPECT_EQ(circle.intersect(&box), c.hits) << c.x << "," << c.y;
		EXPECT_EQ(box.intersect(&circle), c.hits) << c.x << "," << c.y;
	}
}

TEST(ShapeTest, CircleAgainstRotatedBoxWorksInTheBoxFrame)
{
	// A 20 x 2 bar turned by 90 degrees stands upright.
	RotRect bar(Vector2d(0, 0), Vector2d(10, 1), 90);
	bar.setWorldPos(Vector2d(50, 50));
	bar.computeAbs();
	Circle above = placedCircle(50, 38, 2.5); // 12 above the centre: within 10 + 2.5
	Circle beside = placedCircle(54, 50, 2.5); // 4 to the side: beyond 1 + 2.5
	EXPECT_TRUE(above.intersect(&bar));
	EXPECT_FALSE(beside.intersect(&bar));
	EXPECT_TRUE(bar.intersect(static_cast<Shape*>(&above)));
}

TEST(ShapeTest, RectanglesOverlap)
{
	AARect a(Vector2d(0, 0), 0, 0, 10, 10);
	AARect b(Vector2d(9.9, 9.9), 0, 0, 5, 5);
	AARect c(Vector2d(11, 0), 0, 0, 5, 5);
	a.computeAbs();
	b.computeAbs();
	c.computeAbs();
	EXPECT_TRUE(a.intersect(&b));
	EXPECT_FALSE(a.intersect(&c));

	RotRect diamond(Vector2d(0, 0), Vector2d(5, 5), 45);
	diamond.setWorldPos(Vector2d(18, 5));
	diamond.computeAbs(); // reaches 18 - 7.07 = 10.93 on the left
	EXPECT_FALSE(a.intersect(&diamond));
	// At 16 the left corner reaches 16 - 7.07 = 8.93, past the box's right side at 10.
	diamond.setWorldPos(Vector2d(16, 5));
	diamond.computeAbs();
	EXPECT_TRUE(a.intersect(&diamond));
	EXPECT_TRUE(diamond.intersect(&a));
	// This small square lies wholly inside the diamond, so no edges cross and containment alone
	// must count as overlap.
	RotRect other(Vector2d(0, 0), Vector2d(1, 1), 0);
	other.setWorldPos(Vector2d(16, 5));
	other.computeAbs();
	EXPECT_TRUE(diamond.intersect(&other));
}

TEST(ShapeTest, AngleIsKeptIn0To360)
{
	Circle c(Vector2d(0, 0), 1);
	c.setAngle(370);
	EXPECT_DOUBLE_EQ(c.getAngle(), 10);
	c.setAngle(-30);
	EXPECT_DOUBLE_EQ(c.getAngle(), 330);
}

TEST(ShapeTest, UnknownTypeNeverIntersects)
{
	// The radius of 100 covers the other shape's position, so distance cannot explain the miss.
	Circle c = placedCircle(0, 0, 100);
	OddShape odd;
	EXPECT_FALSE(c.intersect(static_cast<Shape*>(&odd)));
	EXPECT_FALSE(c.intersect(static_cast<Shape*>(nullptr)));
}

TEST(ShapeTest, AbsolutePositionFollowsTheOwner)
{
	Circle centred(Vector2d(0, 0), 2);
	centred.setWorldPos(Vector2d(7, 8));
	centred.setAngle(123);
	centred.setScale(3);
	centred.computeAbs();
	// With no offset there is nothing for the angle to turn; the scale still applies to the
	// radius, 2 * 3 = 6.
	EXPECT_NEAR(centred.getAbsPos().x, 7, 1e-12);
	EXPECT_NEAR(centred.getAbsPos().y, 8, 1e-12);
	EXPECT_DOUBLE_EQ(centred.getAbsRadius(), 6);

	Circle offset(Vector2d(10, 0), 1);
	offset.setWorldPos(Vector2d(100, 100));
	offset.setFlip(true, false); // (-10, 0)
	offset.setScale(2);          // (-20, 0)
	offset.setAngle(90);         // turned up the screen: (0, 20)
	offset.computeAbs();
	EXPECT_NEAR(offset.getAbsPos().x, 100, 1e-9);
	EXPECT_NEAR(offset.getAbsPos().y, 120, 1e-9);
}

} // namespace
