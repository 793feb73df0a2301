/*
 * Pins down a colour packed into 32 bits: the constructor takes red, green, blue, alpha, while the
 * packed number holds alpha in its top byte, then red, green and blue. The tests read that layout
 * back as a number, as raw memory and through the setters, then check the conversion from floats.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "base/color.h"

namespace {

TEST(Color32, BytesPackWithAlphaOnTop)
{
	TColor32 c(10, 20, 30, 40);
	EXPECT_EQ(10, c.Red());
	EXPECT_EQ(20, c.Green());
	EXPECT_EQ(30, c.Blue());
	EXPECT_EQ(40, c.Alpha());
	EXPECT_EQ((40u << 24) | (10u << 16) | (20u << 8) | 30u, c.Value());
	EXPECT_EQ(0u, TColor32().Value());
	EXPECT_EQ(0x11223344u, TColor32(0x11223344u).Value());
}

TEST(Color32, MemoryOrderIsBlueGreenRedAlpha)
{
	// The first pixel is 0x280A141E; a little-endian machine stores its lowest byte first, giving
	// 30, 20, 10, 40.
	TColor32 const pixels[2] = {TColor32(10, 20, 30, 40), TColor32(1, 2, 3, 4)};
	unsigned char bytes[sizeof pixels];
	std::memcpy(bytes, pixels, sizeof pixels);
	unsigned char const expected[] = {30, 20, 10, 40, 3, 2, 1, 4};
	ASSERT_EQ(sizeof expected, sizeof bytes);
	EXPECT_EQ(0, std::memcmp(expected, bytes, sizeof bytes));
}

TEST(Color32, SettersReplaceOneByteOnly)
{
	TColor32 c(0x11223344u);
	c.SetAlpha(0xaa);
	EXPECT_EQ(0xaa223344u, c.Value());
	c.SetRed(0xbb);
	EXPECT_EQ(0xaabb3344u, c.Value());
	c.SetGreen(0xcc);
	EXPECT_EQ(0xaabbcc44u, c.Value());
	c.SetBlue(0xdd);
	EXPECT_EQ(0xaabbccddu, c.Value());
	c.SetRed(0);
	EXPECT_EQ(0xaa00ccddu, c.Value());
}

TEST(Color32, FromFloatsClampsAndTruncates)
{
	// 1.5 and -0.5 are clamped to 1 and 0, and 0.5 * 255 = 127.5 loses its fraction.
	TColor32 const c(TColor(1.5f, -0.5f, 0.5f, 1.0f));
	EXPECT_EQ(255, c.Alpha());
	EXPECT_EQ(255, c.Red());
	EXPECT_EQ(0, c.Green());
	EXPECT_EQ(127, c.Blue());

	// Truncation, not rounding: 0.999 * 255 = 254.7.
	EXPECT_EQ(254, TColor32(TColor(0.999f, 0, 0, 0)).Red());
}

TEST(Color32, FromFloatsSaturatesOutsideValues)
{
	float const inf = std::numeric_limits<float>::infinity();
	float const nan = std::numeric_limits<float>::quiet_NaN();
	// Casting an out-of-range float or a NaN to an integer is undefined in C++, so limits must
	// apply before the cast. NaN must end up as 0.
	TColor32 const c(TColor(inf, -inf, nan, 1e30f));
	EXPECT_EQ(255, c.Red());
	EXPECT_EQ(0, c.Green());
	EXPECT_EQ(0, c.Blue());
	EXPECT_EQ(255, c.Alpha());
	EXPECT_EQ(0, TColor32(TColor(-nan, -1e30f, 0, 0)).Value());
}

} // namespace
