/*
 * Checks that vectors of two to four components start at zero, add and negate per component, and
 * convert by appending or dropping the last one.
 */
#include <gtest/gtest.h>

#include "base/vec.h"

namespace {

TEST(Vec, ConstructionAndArithmetic)
{
	EXPECT_EQ(TVec2(0, 0), TVec2());
	EXPECT_EQ(TVec4(0, 0, 0, 0), TVec4());

	TVec2 v(1, 2);
	v += TVec2(10, 20);
	EXPECT_EQ(TVec2(11, 22), v);
	EXPECT_EQ(TVec2(-11, -22), -v);
	EXPECT_EQ(TVec2(12, 25), v + TVec2(1, 3));

	EXPECT_EQ(TVec3(1, 2, 3), TVec3(TVec2(1, 2), 3));
	EXPECT_EQ(TVec3(1, 2, 3), TVec3(TVec4(1, 2, 3, 9)));
	EXPECT_EQ(TVec3(-1, -2, -3), -TVec3(1, 2, 3));
	EXPECT_EQ(TVec4(1, 2, 3, 4), TVec4(TVec3(1, 2, 3), 4));

	TVec4 w(1, 2, 3, 4);
	// Writing by index must show up in the named member.
	w[3] = 7;
	EXPECT_EQ(7, w.w);
	EXPECT_EQ(3, TVec3(1, 2, 3)[2]);
}

} // namespace
