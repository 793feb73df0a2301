/*
 * Checks a 2D vector's length, angle, rotation, normalizing, tolerant comparison and arithmetic.
 * Angles are in degrees and turn counter-clockwise on a screen whose y axis points down, so 90
 * degrees is (0, -1).
 */
#include <gtest/gtest.h>

#include "toolkit/geometry/vector2d.h"

using OvGUI::Vector2d;

namespace {

// Degrees per radian is a fixed constant a little off 180/pi, so right angles come out a few
// 1e-12 away from whole degrees.
constexpr double kEps = 1e-9;

TEST(Vector2dTest, LengthAndAngleUseScreenSense)
{
	Vector2d v(3, 4);
	EXPECT_DOUBLE_EQ(v.getR(), 5);
	EXPECT_DOUBLE_EQ(v.getRSquared(), 25);

	Vector2d up(0, 0);
	up.setPolar(1, 90);
	EXPECT_NEAR(up.x, 0, kEps);
	EXPECT_NEAR(up.y, -1, kEps);
	EXPECT_NEAR(Vector2d(0, -1).getTheta(), 90, kEps);
	EXPECT_NEAR(Vector2d(-1, 0).getTheta(), 180, kEps);

	Vector2d turned(1, 0);
	turned.rotatePoint(90);
	EXPECT_NEAR(turned.x, 0, kEps);
	EXPECT_NEAR(turned.y, -1, kEps);

	Vector2d keepsLength(3, 4);
	// Only the direction changes: the length of (3, 4) is 5, so angle 0 gives (5, 0).
	keepsLength.setTheta(0);
	EXPECT_NEAR(keepsLength.x, 5, kEps);
	EXPECT_NEAR(keepsLength.y, 0, kEps);

	Vector2d zero(0, 0);
	// A vector without length has no direction to set and stays exactly zero.
	zero.setTheta(45);
	EXPECT_EQ(zero, Vector2d(0, 0));
}

TEST(Vector2dTest, NormalizeDropsTinyVectors)
{
	Vector2d tiny(0.00005, 0);
	tiny.normalize();
	EXPECT_EQ(tiny, Vector2d(0, 0));
	Vector2d down(0, 2);
	down.normalize();
	EXPECT_EQ(down, Vector2d(0, 1));
}

TEST(Vector2dTest, RoughlyEqualIsStrict)
{
	// A difference equal to the tolerance fails. The axes are compared separately: (0.49, -0.49)
	// is 0.69 long and still passes.
	EXPECT_FALSE(Vector2d(0, 0).roughlyEqual(Vector2d(0.5, 0), 0.5));
	EXPECT_TRUE(Vector2d(0, 0).roughlyEqual(Vector2d(0.49, -0.49), 0.5));
}

TEST(Vector2dTest, Operators)
{
	Vector2d a(1, 2);
	a += Vector2d(3, 4);
	EXPECT_EQ(a, Vector2d(4, 6));
	a -= Vector2d(1, 1);
	EXPECT_EQ(a, Vector2d(3, 5));
	a *= 2;
	EXPECT_EQ(a, Vector2d(6, 10));
	a /= 2;
	EXPECT_EQ(a, Vector2d(3, 5));
	EXPECT_EQ(a + Vector2d(1, 1), Vector2d(4, 6));
	EXPECT_EQ(a - Vector2d(1, 1), Vector2d(2, 4));
	EXPECT_EQ(a * 3, Vector2d(9, 15));
	EXPECT_EQ(a / 0.5, Vector2d(6, 10));
	EXPECT_NE(a, Vector2d(3, 5.0000001));
}

} // namespace
