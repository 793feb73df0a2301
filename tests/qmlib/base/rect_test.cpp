/*
 * Checks rectangle intersection, which takes the larger left and top and the smaller right and
 * bottom, and the plain field types beside it.
 */
#include <gtest/gtest.h>

#include "base/rect.h"

namespace {

TEST(Rect, IntersectIsNotNormalised)
{
	TRect r;
	// left = max(0, 20) = 20 and right = min(10, 30) = 10; the crossed edges stay as they are and
	// count as empty.
	r.Intersect(TRect(0, 0, 10, 10), TRect(20, 20, 30, 30));
	EXPECT_EQ(TRect(20, 20, 10, 10), r);
	EXPECT_TRUE(r.IsEmpty());

	r.Intersect(TRect(-5, 2, 10, 10), TRect(0, -3, 4, 20));
	EXPECT_EQ(TRect(0, 2, 4, 10), r);
	EXPECT_FALSE(r.IsEmpty());
	// Touching edges share no pixel: right and bottom are exclusive.
	r.Intersect(TRect(0, 0, 10, 10), TRect(10, 0, 20, 10));
	EXPECT_TRUE(r.IsEmpty());
}

TEST(Rect, IntersectIntoOneOfItsArguments)
{
	TRect a(0, 0, 10, 10);
	TRect const b(5, -5, 20, 8);
	a.Intersect(a, b);
	EXPECT_EQ(TRect(5, 0, 10, 8), a);
	TRect c(5, -5, 20, 8);
	c.Intersect(TRect(0, 0, 10, 10), c);
	EXPECT_EQ(TRect(5, 0, 10, 8), c);
}

TEST(Rect, IntersectComparesSigned)
{
	TRect r;
	// Compared as unsigned, -1 would exceed 5 and the right edge would come out as 5.
	r.Intersect(TRect(-10, -10, -1, -1), TRect(-20, -20, 5, 5));
	EXPECT_EQ(TRect(-10, -10, -1, -1), r);
}

TEST(Rect, URectAndPointKeepTheirFields)
{
	TURect const u(1, 2, 4000000000u, 4);
	EXPECT_EQ(4000000000u, u.right);
	EXPECT_EQ(TPoint(3, -4), TPoint(3, -4));
	EXPECT_EQ(TPoint(0, 0), TPoint());
}

} // namespace
