/*
 * Checks how TMvecFont reads a glyph file held in memory: lookup by code point, fixed-point
 * metrics, line boxes derived from the glyph extents, and rejection of malformed files. Tests
 * assemble their bytes with BuildFont, which writes a 12-byte header, one 18-byte record per glyph
 * and then the outline programs. Load turns those bytes into a font, and the expectations address
 * glyphs by their position in the list. The damage cases patch or cut a valid file at computed
 * offsets, so they depend on that exact layout.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "text/mvec.h"
#include "qmlib/text/mvec_testutil.h"

using namespace mvectest;

namespace {

std::unique_ptr<TMvecFont> Load(Bytes const& bytes)
{
	// Empty input still yields a non-null pointer with length 0, which keeps the "empty" rejection
	// case distinct from the null-data case.
	return std::make_unique<TMvecFont>(NewCopy(bytes), uint32_t(bytes.size()));
}

// Ascent 100 ('W' top), descent 25 ('g' bottom); '_' and a non-ASCII glyph reach lower.
std::vector<Glyph> MetricGlyphs()
{
	// Keep the entries sorted by code and in these positions, because the tests use the indices
	// directly: 2 is 'W', 5 is U+00C5 and 6 is U+2100. Y grows downwards, so a top of -100 means
	// 100 units above the baseline. Entries without a program get the single end opcode 8.
	return {
	    {32, 0, 0, 0, 0, Fx(30)},
	    {65, Fx(1.5f), Fx(60.25f), Fx(-100), 0, Fx(64)},
	    {87, Fx(-2), Fx(90), Fx(-100), 0, Fx(92), Program().Move(0, 0).Fill(1).Line(10, -100).Line(20, 0).End().bytes},
	    {95, 0, Fx(50), Fx(10), Fx(60), Fx(50)},
	    {103, 0, Fx(50), Fx(-50), Fx(25), Fx(55)},
	    {0xC5, 0, Fx(60), Fx(-150), 0, Fx(64)},  // taller than the upper box
	    {0x2100, 0, Fx(60), Fx(-10), Fx(40), Fx(64)}, // lower than the lower box
	};
}

} // namespace

TEST(MvecFontTest, LookupFindsOnlyPresentCodePoints)
{
	auto font = Load(BuildFont(MetricGlyphs()));
	ASSERT_EQ(font->GetGlyphCount(), 7);
	EXPECT_EQ(font->GetGlyphIndex(32), 0);
	EXPECT_EQ(font->GetGlyphIndex(87), 2);
	EXPECT_EQ(font->GetGlyphIndex(0x2100), 6);
	// These probe below the first code, inside gaps, right beside present codes (0x20FF and 0x2101
	// around 0x2100) and at the 32-bit maximum.
	for (unsigned long missing : {0ul, 31ul, 33ul, 66ul, 96ul, 0xC4ul, 0x20FFul, 0x2101ul, 0xFFFFFFFFul})
		EXPECT_EQ(font->GetGlyphIndex(missing), -1) << missing;
}

TEST(MvecFontTest, RecordMetricsAreFixedPointAndGuarded)
{
	auto font = Load(BuildFont(MetricGlyphs()));
	// 1.5 units are stored as 1.5 * 128 = 192, so the getter has to divide by 128 again.
	EXPECT_FLOAT_EQ(font->GetGlyphMinX(1), 1.5f);
	EXPECT_FLOAT_EQ(font->GetGlyphMaxX(1), 60.25f);
	EXPECT_FLOAT_EQ(font->GetGlyphAdvance(1), 64.0f);
	EXPECT_FLOAT_EQ(font->GetGlyphMinX(2), -2.0f);
	// Index 7 is the first one past the seven glyphs. The scale falls back to 1 rather than 0, so
	// it stays neutral as a factor.
	for (int bad : {-1, 7, 1000}) {
		EXPECT_EQ(font->GetGlyphMinX(bad), 0.0f);
		EXPECT_EQ(font->GetGlyphMaxX(bad), 0.0f);
		EXPECT_EQ(font->GetGlyphAdvance(bad), 0.0f);
		EXPECT_EQ(font->GetGlyphScaleY(bad), 1.0f);
		EXPECT_EQ(font->GetGlyphData(bad), nullptr);
	}
	EXPECT_FALSE(font->GetForceBold());
	EXPECT_EQ(font->GetBoldScale(), 1.0f);
}

TEST(MvecFontTest, GlyphDataPointsAtItsProgramInsideTheFile)
{
	auto font = Load(BuildFont(MetricGlyphs()));
	unsigned char const* w = font->GetGlyphData(2);
	ASSERT_NE(w, nullptr);
	EXPECT_EQ(w[0], 4); // the move of 'W'
	unsigned char const* space = font->GetGlyphData(0);
	EXPECT_EQ(space[0], 8);
	EXPECT_LT(w, font->GetDataEnd());
	EXPECT_EQ(font->GetDataEnd()[-1], 8); // the last program's end
}

TEST(MvecFontTest, AscentFromWAndDescentIgnoringUnderscoreAndNonAscii)
{
	auto font = Load(BuildFont(MetricGlyphs()));
	// U+00C5 rises to 150, yet the ascent stays at the 100 of 'W'.
	EXPECT_FLOAT_EQ(font->GetAscent(), 100.0f);
	// '_' (60) and U+2100 (40) reach lower than 'g' but do not count.
	EXPECT_FLOAT_EQ(font->GetDescent(), 25.0f);
}

TEST(MvecFontTest, FitFactorsSqueezeOnlyGlyphsOutsideTheLineBoxes)
{
	auto font = Load(BuildFont(MetricGlyphs()));
	// total = 125 * 0.2 / 0.8 = 31.25; upper = 23.4375 + 100; lower = 7.8125 + 25.
	float const upper = 123.4375f;
	// A glyph's factor is the box height divided by its reach when it sticks out, otherwise 1. 'g'
	// reaches 25 and stays at 1; U+00C5 gets 123.4375 / 150, about 0.823, and '_' gets 32.8125 /
	// 60, about 0.547.
	float const lower = 32.8125f;
	EXPECT_EQ(font->GetGlyphScaleY(1), 1.0f);
	EXPECT_EQ(font->GetGlyphScaleY(2), 1.0f);
	EXPECT_EQ(font->GetGlyphScaleY(4), 1.0f);
	EXPECT_NEAR(font->GetGlyphScaleY(5), upper / 150.0f, 1e-6);
	EXPECT_NEAR(font->GetGlyphScaleY(6), lower / 40.0f, 1e-6);
	// '_' is below the descent but within the lower box.
	EXPECT_NEAR(font->GetGlyphScaleY(3), lower / 60.0f, 1e-6);
}

TEST(MvecFontTest, LeadingFillsTheLineAroundAscentAndDescent)
{
	auto font = Load(BuildFont(MetricGlyphs()));
	EXPECT_FLOAT_EQ(font->GetLeading(true), 23.4375f);
	EXPECT_FLOAT_EQ(font->GetLeading(false), 7.8125f);
	// With the fixture's numbers: 23.4375 + 7.8125 + 100 + 25 = 156.25, which equals 125 / 0.8.
	EXPECT_FLOAT_EQ(font->GetLeading(true) + font->GetLeading(false) + font->GetAscent() + font->GetDescent(),
	                (font->GetAscent() + font->GetDescent()) / 0.8f);
	EXPECT_FLOAT_EQ(TMvecFont::GetLinePercent(), 0.8f);
}

TEST(MvecFontTest, FontWithoutWTakesTheTallestAsciiGlyph)
{
	auto font = Load(BuildFont({{65, 0, Fx(50), Fx(-80), Fx(5), Fx(60)}, {0x100, 0, 0, Fx(-200), 0, 0}}));
	EXPECT_FLOAT_EQ(font->GetAscent(), 80.0f);
	EXPECT_FLOAT_EQ(font->GetDescent(), 5.0f);
	EXPECT_EQ(font->GetGlyphScaleY(0), 1.0f);
	// The non-ASCII glyph reaches 200 but does not raise the ascent. The upper box is 80 + 15.9375
	// = 95.9375, so it is squeezed to about 0.48.
	EXPECT_LT(font->GetGlyphScaleY(1), 1.0f);
}

TEST(MvecFontTest, FlatFontKeepsFitFactorsAtOne)
{
	auto font = Load(BuildFont({{32, 0, 0, 0, 0, Fx(30)}}));
	EXPECT_EQ(font->GetAscent(), 0.0f);
	EXPECT_EQ(font->GetDescent(), 0.0f);
	// Ascent and descent are both zero here, so the boxes have no height; the factor must still
	// come out as 1.
	EXPECT_EQ(font->GetGlyphScaleY(0), 1.0f);
}

TEST(MvecFontTest, RejectedFilesGiveAnEmptyFont)
{
	Bytes const good = BuildFont(MetricGlyphs());
	struct Case {
		char const* name;
		Bytes bytes;
	};
	std::vector<Case> cases;
	Bytes magic = good;
	magic[3] = '3';
	cases.push_back({"wrong magic", magic});
	cases.push_back({"empty", {}});
	// One byte short of the 12-byte header.
	cases.push_back({"header cut", Bytes(good.begin(), good.begin() + 11)});
	// The record table of 7 glyphs needs 12 + 126 bytes.
	cases.push_back({"table cut", Bytes(good.begin(), good.begin() + 12 + 18 * 7 - 1)});
	Bytes offsetAtEnd = good;
	uint32_t const size = uint32_t(good.size());
	// The program offset sits 14 bytes into a record. An offset equal to the file size points one
	// past the last byte, the smallest value that must be refused.
	std::memcpy(&offsetAtEnd[12 + 18 * 3 + 14], &size, 4);
	cases.push_back({"offset at the end", offsetAtEnd});
	Bytes offsetFar = good;
	// So close to the 32-bit limit that adding 16 or more in 32 bits would wrap to a small,
	// plausible offset.
	uint32_t const far = 0xFFFFFFF0u;
	std::memcpy(&offsetFar[12 + 18 * 6 + 14], &far, 4);
	cases.push_back({"offset far outside", offsetFar});
	Bytes count = good;
	// The count is little-endian in bytes 4 and 5. 65535 records would need 12 + 18 * 65535 =
	// 1179642 bytes.
	count[4] = 0xFF;
	count[5] = 0xFF;
	cases.push_back({"count beyond the file", count});

	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		auto font = Load(c.bytes);
		// One bad offset empties the whole font, even though the other records are intact.
		EXPECT_TRUE(font->IsDamaged());
		EXPECT_EQ(font->GetGlyphCount(), 0);
		EXPECT_EQ(font->GetGlyphIndex('W'), -1);
		EXPECT_EQ(font->GetGlyphData(0), nullptr);
		EXPECT_EQ(font->GetGlyphScaleY(0), 1.0f);
		EXPECT_EQ(font->GetAscent(), 0.0f);
		EXPECT_EQ(font->GetDescent(), 0.0f);
	}
}

TEST(MvecFontTest, NullDataAndZeroGlyphsAreEmptyButNotDamaged)
{
	// The length of 100 must be ignored when the pointer is null.
	TMvecFont none(nullptr, 100);
	EXPECT_FALSE(none.IsDamaged());
	EXPECT_EQ(none.GetGlyphCount(), 0);
	EXPECT_EQ(none.GetGlyphIndex(32), -1);

	// This file is just the 12-byte header with a count of 0, which is valid.
	auto zero = Load(BuildFont({}));
	EXPECT_FALSE(zero->IsDamaged());
	EXPECT_EQ(zero->GetGlyphCount(), 0);
	EXPECT_EQ(zero->GetGlyphIndex(32), -1);
}

TEST(MvecFontTest, ProgramsMayBeSharedAndLastByteIsInside)
{
	// Two records pointing at one program, which is the file's last byte.
	Bytes file = BuildFont({{32, 0, 0, 0, 0, 0}, {33, 0, 0, 0, 0, 0}});
	file.pop_back(); // drop the second program
	// Two records and one shared program byte make 12 + 36 + 1 = 49 bytes, so the offset is 48,
	// the highest one accepted.
	uint32_t const last = uint32_t(file.size() - 1);
	std::memcpy(&file[12 + 14], &last, 4);
	std::memcpy(&file[12 + 18 + 14], &last, 4);
	auto font = Load(file);
	EXPECT_FALSE(font->IsDamaged());
	EXPECT_EQ(font->GetGlyphData(0), font->GetGlyphData(1));
	EXPECT_EQ(font->GetGlyphData(1) + 1, font->GetDataEnd());
}
