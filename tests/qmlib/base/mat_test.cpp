/*
 * Fixes the conventions of the 3x3 and 4x4 matrices: vectors are rows that stand on the left of
 * the matrix, so the translation sits in the last row and in a * b the left matrix acts first.
 * Expected values are worked out by hand or by a plain triple loop. Small whole numbers are
 * compared exactly, and a tolerance is used where sines, cosines or divisions come in.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "base/mat.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

void ExpectMat4Near(TMat4 const& expected, TMat4 const& actual, float tolerance = 1e-5f)
{
	for (int i = 0; i < 4; ++i)
		for (int j = 0; j < 4; ++j)
			EXPECT_NEAR(expected(i, j), actual(i, j), tolerance) << "row " << i << " col " << j;
}

TEST(Mat3, AffinePointUsesTranslationRowAndIgnoresThirdColumn)
{
	// The 99s mark the column that must not be read: adding it in or dividing by it would change
	// the result.
	TMat3 const m(2, 3, 99, 5, 7, 99, 11, 13, 99);
	// x' = 1*2 + 10*5 + 11, y' = 1*3 + 10*7 + 13
	EXPECT_EQ(TVec2(63, 86), TVec2(1, 10) * m);
	EXPECT_EQ(TVec2(4, 5), TVec2(4, 5) * TMat3());
}

TEST(Mat3, Multiply2x2KeepsFirstTranslationUntransformed)
{
	TMat3 const a(1, 2, 8, 3, 4, 8, 5, 6, 8);
	TMat3 const b(7, 8, 9, 9, 10, 9, 50, 60, 9);
	// Only the upper 2x2 blocks are multiplied. The last row of a comes through as 5, 6, 8 and b's
	// 50 and 60 are dropped; a full affine product would give 5 * 7 + 6 * 9 + 50 = 139 in place of
	// the 5.
	TMat3 const p = Multiply2x2(a, b);
	EXPECT_EQ(TMat3(1 * 7 + 2 * 9, 1 * 8 + 2 * 10, 0,
	                3 * 7 + 4 * 9, 3 * 8 + 4 * 10, 0,
	                5, 6, 8),
	          p);
}

TEST(Mat3, RotateQuarterTurnTurnsClockwiseOnScreenAndKeepsTranslation)
{
	TMat3 m;
	m.Rotate(kPi / 2);
	// (1, 0) becomes (0, 1), which is a clockwise turn where y grows downwards.
	TVec2 const turned = TVec2(1, 0) * m;
	EXPECT_NEAR(0.0f, turned.x, 1e-6f);
	EXPECT_NEAR(1.0f, turned.y, 1e-6f);

	TMat3 moved(1, 0, 0, 0, 1, 0, 5, 7, 1);
	moved.Rotate(kPi / 2);
	EXPECT_EQ(5, moved(2, 0));
	EXPECT_EQ(7, moved(2, 1));
	// The point is turned to (0, 1) first and then moved by the untouched (5, 7), giving (5, 8).
	TVec2 const p = TVec2(1, 0) * moved;
	EXPECT_NEAR(5.0f, p.x, 1e-6f);
	EXPECT_NEAR(8.0f, p.y, 1e-6f);
}

TEST(Mat3, ScaleLeavesTranslationAlone)
{
	TMat3 m(1, 0, 0, 0, 1, 0, 5, 7, 1);
	m.Scale(3);
	EXPECT_EQ(TMat3(3, 0, 0, 0, 3, 0, 5, 7, 1), m);
	// (1, 2) is scaled to (3, 6) and then moved by (5, 7).
	EXPECT_EQ(TVec2(8, 13), TVec2(1, 2) * m);
}

TEST(Mat4, ScaleScalesTheTranslationToo)
{
	TMat4 m;
	m.Scale(2, 3, 4);
	EXPECT_EQ(TMat4(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1), m);

	// Unlike the 3x3 Scale, this one acts after what the matrix holds, so the last row (1, 1, 1,
	// 1) is multiplied column by column.
	TMat4 moved(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1);
	moved.Scale(2, 3, 4);
	EXPECT_EQ(TVec4(2, 3, 4, 1), moved.mRow[3]);
}

TEST(Mat4, ProductsAreRowVectorTimesMatrix)
{
	TMat4 const a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
	TMat4 const b(2, 0, 0, 1, 0, 3, 0, 0, 1, 0, 1, 0, 0, 0, 2, 1);
	TMat4 const p = a * b;
	for (int i = 0; i < 4; ++i) {
		for (int j = 0; j < 4; ++j) {
			float sum = 0;
			for (int k = 0; k < 4; ++k)
				sum += a(i, k) * b(k, j);
			EXPECT_EQ(sum, p(i, j)) << i << "," << j;
		}
	}
	EXPECT_EQ(TVec4(1 * 1 + 2 * 5, 1 * 2 + 2 * 6, 1 * 3 + 2 * 7, 1 * 4 + 2 * 8),
	          TVec4(1, 2, 0, 0) * a);
	// A point gets w = 1 and keeps only x, y, z: no division by w.
	EXPECT_EQ(TVec3(1 + 13, 2 + 14, 3 + 15), TVec3(1, 0, 0) * a);
}

TEST(Mat4, RotateYAndRotateAxis)
{
	TMat4 m;
	m.RotateY(kPi / 2);
	TVec3 const p = TVec3(1, 0, 0) * m;
	// Rows of R for the axis (0, 1, 0): (cs, 0, -sn), (0, 1, 0), (sn, 0, cs).
	EXPECT_NEAR(0.0f, p.x, 1e-6f);
	EXPECT_NEAR(0.0f, p.y, 1e-6f);
	EXPECT_NEAR(-1.0f, p.z, 1e-6f);

	// The axis is not normalised: a zero angle with axis (2, 0, 0) still gives the identity
	// (t = 0), while a half turn about (0, 0, 1) flips x and y.
	TMat4 still;
	still.RotateAxis(TVec3(2, 0, 0), 0);
	ExpectMat4Near(TMat4(), still);
	TMat4 half;
	half.RotateAxis(TVec3(0, 0, 1), kPi);
	ExpectMat4Near(TMat4(-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), half);
	// Rotation is applied after what the matrix already holds: the translation turns too.
	TMat4 moved(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1);
	// The old translation (3, 0, 0) is turned as a point would be: z = 3 * -sin(90 degrees) = -3.
	moved.RotateY(kPi / 2);
	EXPECT_NEAR(-3.0f, moved(3, 2), 1e-5f);
}

TEST(Mat4, OffsetPerspectiveProjection)
{
	float const nearZ = 1;
	float const farZ = 101;
	float const fov = kPi / 2; // cot(fov / 2) = 1
	// Filled with nines so that any element the call leaves unwritten shows up.
	TMat4 m(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);
	m.OffsetPerspective(nearZ, farZ, fov, 2.0f, TVec2(0.5f, -0.25f));
	// The first element is cot / aspect = 1 / 2. The offset terms fit offset / (1 - |offset|): 0.5
	// / 0.5 = 1 and -0.25 / 0.75 = -1/3.
	ExpectMat4Near(TMat4(0.5f, 0, 0, 0,
	                     0, 1, 0, 0,
	                     1.0f, -1.0f / 3.0f, 101.0f / 100.0f, 1,
	                     0, 0, -101.0f / 100.0f, 0),
	               m);

	// Depth 0 at the near plane and 1 at the far plane after division by w.
	m.OffsetPerspective(nearZ, farZ, fov, 1.0f, TVec2());
	// At z = 1 the depth is 1.01 - 1.01 = 0; at z = 101 it is 102.01 - 1.01 = 101, and w = z = 101
	// brings it to 1.
	TVec4 const atNear = TVec4(0, 0, nearZ, 1) * m;
	TVec4 const atFar = TVec4(0, 0, farZ, 1) * m;
	EXPECT_NEAR(0.0f, atNear.z / atNear.w, 1e-6f);
	EXPECT_NEAR(1.0f, atFar.z / atFar.w, 1e-6f);
}

TEST(Mat4, OffsetPerspectiveAtTheEdgeUsesMinusTenThousand)
{
	// At an offset of 1 or -1 the divisor 1 - |offset| is zero, so a fixed value stands in, with
	// the same sign at both edges. An axis with no offset keeps 0.
	struct {
		TVec2 offset;
		float expectX, expectY;
	} const cases[] = {
		{TVec2(1, -1), -10000, -10000},
		{TVec2(-1, 1), -10000, -10000},
		{TVec2(1, 0), -10000, 0},
		{TVec2(0, -1), 0, -10000},
	};
	for (auto const& c : cases) {
		TMat4 m;
		m.OffsetPerspective(1, 100, 1.0f, 1.0f, c.offset);
		EXPECT_EQ(c.expectX, m(2, 0)) << c.offset.x << "," << c.offset.y;
		EXPECT_EQ(c.expectY, m(2, 1)) << c.offset.x << "," << c.offset.y;
	}
}

} // namespace
