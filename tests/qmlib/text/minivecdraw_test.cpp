#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "text/fontdata.h"
#include "text/minivecdraw.h"
#include "text/minivecrenderersink.h"
#include "text/mvec.h"
#include "render/recordingrenderer.h"
#include "render/renderer.h"
#include "qmlib/text/mvec_testutil.h"

using namespace mvectest;

namespace {

using Vertex = TQmMiniVecDraw::TLineVertex;

// One span as delivered: pixel columns [x0, x1) on row y.
struct Span {
	int x0, x1, y;
	TColor32 color;
	bool operator==(Span const&) const = default;
};

class RecordingSink : public TQmMiniVecDraw::TLineSink {
public:
	void BeginUntextured() override { ++mUntextured; }
	void DrawLines(Vertex const* vertices, int32_t count) override
	{
		EXPECT_EQ(count % 2, 0);
		EXPECT_LE(count, TQmMiniVecDraw::kBatchSize);
		++mCalls;
		for (int32_t i = 0; i + 1 < count; i += 2) {
			// Calibrated: vertices sit on pixel centres.
			EXPECT_EQ(vertices[i].y, vertices[i + 1].y);
			mSpans.push_back({int(std::floor(vertices[i].x)), int(std::floor(vertices[i + 1].x)),
			                  int(std::floor(vertices[i].y)), vertices[i].color});
		}
	}
	void InvalidateScreen() override { ++mInvalidated; }

	std::vector<Span> Take()
	{
		std::vector<Span> spans;
		spans.swap(mSpans);
		return spans;
	}

	std::vector<Span> mSpans;
	int mUntextured = 0;
	int mCalls = 0;
	int mInvalidated = 0;
};

// A calibrated rasteriser on a recording sink, colour 1 opaque white.
struct Fixture {
	Fixture()
	{
		r.Calibrate();
		r.SetLineSink(&sink);
		r.SetColor(1, TColor(1, 1, 1, 1), 1.0f);
	}

	std::vector<Span> Box(int x0, int y0, int x1, int y1, float startX = 0, float startY = 0, int penX = 0,
	                      int penY = 0)
	{
		r.Start(startX, startY, nullptr);
		DrawBox(&r, x0, y0, x1, y1, penX, penY);
		r.Stop();
		return sink.Take();
	}

	std::vector<Span> Glyph(Bytes const& program, int penX = 0, int penY = 0, float startX = 0, float startY = 0)
	{
		r.Start(startX, startY, nullptr);
		r.Draw(program.data(), penX, penY, program.data() + program.size());
		r.Stop();
		return sink.Take();
	}

	// Coverage level of a span's colour in a ramp; -1 when it is none of them.
	int Level(TColor32 color, int ramp = 3) const
	{
		for (int j = 0; j < TQmMiniVecDraw::kLevels; ++j) {
			if (r.GetLevelColor(ramp, j) == color)
				return j;
		}
		return -1;
	}

	// Covered sub-samples per pixel (level + 1), colour ramp 3.
	std::map<std::pair<int, int>, int> Coverage(std::vector<Span> const& spans) const
	{
		std::map<std::pair<int, int>, int> map;
		for (Span const& s : spans) {
			for (int x = s.x0; x < s.x1; ++x)
				map[{x, s.y}] += Level(s.color) + 1;
		}
		return map;
	}

	RecordingSink sink;
	TQmMiniVecDraw r;
};

// The sampling rule for an axis-aligned box in quarter pixels: quarter rows y0 < q <= y1
// and quarter columns x0 <= c <= x1 are covered.
std::map<std::pair<int, int>, int> ExpectedBox(int x0, int y0, int x1, int y1)
{
	std::map<std::pair<int, int>, int> map;
	for (int q = y0 + 1; q <= y1; ++q) {
		for (int c = x0; c <= x1; ++c)
			map[{c >> 2, q >> 2}] += 1;
	}
	return map;
}

} // namespace

TEST(MiniVecDrawTest, ReferenceBoxGivesLevelsElevenTwoThreeZero)
{
	Fixture f;
	std::vector<Span> spans = f.Box(0, 0, 4, 4);
	ASSERT_EQ(spans.size(), 4u);
	EXPECT_EQ(spans[0], (Span{0, 1, 0, f.r.GetLevelColor(3, 11)}));
	EXPECT_EQ(spans[1], (Span{1, 2, 0, f.r.GetLevelColor(3, 2)}));
	EXPECT_EQ(spans[2], (Span{0, 1, 1, f.r.GetLevelColor(3, 3)}));
	EXPECT_EQ(spans[3], (Span{1, 2, 1, f.r.GetLevelColor(3, 0)}));
	// Level j of an opaque colour has alpha (j + 1) / 16.
	EXPECT_EQ(f.r.GetLevelColor(3, 11), TColor32(255, 255, 255, 191));
	EXPECT_EQ(f.r.GetLevelColor(3, 0), TColor32(255, 255, 255, 15));
	EXPECT_EQ(f.r.GetLevelColor(3, 20), TColor32(255, 255, 255, 254));
	EXPECT_EQ(f.sink.mUntextured, 1);
}

TEST(MiniVecDrawTest, BoxesCoverTheSampledQuarterPixels)
{
	struct Case {
		int x0, y0, x1, y1;
		float startX, startY; // the start position's quarter phase shifts the box
		int penX, penY;
	};
	Case const cases[] = {
	    {0, 0, 16, 16, 0, 0, 0, 0},     {1, 1, 6, 3, 0, 0, 0, 0},       {-5, -9, 3, 2, 0, 0, 0, 0},
	    {2, 0, 7, 13, 0.25f, 0.5f, 0, 0}, {0, 0, 10, 10, 3.75f, 2.5f, 5, -7}, {0, 0, 9, 9, -1.25f, -0.75f, 0, 0},
	    {-30, 5, 30, 6, 0, 0, 13, 2},
	    // Far from the pen: near, across and beyond the reach of plain text's pass (1 500
	    // pixels), whose rounding and columns must agree with the general one.
	    {5950, 0, 5990, 9, 0, 0, 0, 0}, {5990, 1, 6011, 7, 0.25f, 0, 1, 0}, {-6013, 0, -5987, 5, 0, 0.5f, 0, 0},
	    {6100, 2, 6121, 9, 0, 0, 2, 0},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << "-" << c.x1 << "," << c.y1 << " start "
		                                << c.startX << "," << c.startY << " pen " << c.penX << "," << c.penY);
		Fixture f;
		auto const got = f.Coverage(f.Box(c.x0, c.y0, c.x1, c.y1, c.startX, c.startY, c.penX, c.penY));
		// Origin and phase: the pen lands at origin * 4 + phase + pen quarter pixels.
		int const ox = int(c.startX), oy = int(c.startY);
		int const dx = ox * 4 + int(c.startX * 4) % 4 + c.penX;
		int const dy = oy * 4 + int(c.startY * 4) % 4 + c.penY;
		EXPECT_EQ(got, ExpectedBox(c.x0 + dx, c.y0 + dy, c.x1 + dx, c.y1 + dy));
	}
}

TEST(MiniVecDrawTest, OverlappingContoursOfOneColourCancel)
{
	Fixture f;
	// Squares of pixels 0-8 and 4-12 (quarter pixels x 4).
	Bytes const both = Program().Move(0, 0).Fill(1).Rect(0, 0, 32, 32).Rect(16, 16, 48, 48).End().bytes;
	auto const cov = f.Coverage(f.Glyph(both));
	EXPECT_EQ(cov.count({6, 6}), 0u) << "the overlap is empty";
	EXPECT_EQ(cov.at({2, 2}), 16);
	EXPECT_EQ(cov.at({10, 10}), 16);
	EXPECT_EQ(cov.at({6, 2}), 16);

	Fixture one;
	Bytes const single = Program().Move(0, 0).Fill(1).Rect(0, 0, 32, 32).End().bytes;
	EXPECT_EQ(one.Coverage(one.Glyph(single)).at({6, 6}), 16);
}

TEST(MiniVecDrawTest, UpperLayerColoursCoverLowerOnes)
{
	Fixture f;
	// Layer 2: colour 1 defined green; layer 3: its own colour 1 (number 2) red.
	Bytes const program = Program()
	                          .Color(0, 255, 0)
	                          .Fill(1)
	                          .Rect(0, 0, 32, 32)
	                          .Layer()
	                          .Color(255, 0, 0)
	                          .Fill(1)
	                          .Rect(16, 16, 48, 48)
	                          .End()
	                          .bytes;
	std::map<std::pair<int, int>, TColor32> colours;
	for (Span const& s : f.Glyph(program)) {
		for (int x = s.x0; x < s.x1; ++x)
			colours[{x, s.y}] = s.color;
	}
	EXPECT_EQ(colours.at({2, 2}), TColor32(0, 255, 0, 255));   // colour 1: ramp 3, full level
	EXPECT_EQ(colours.at({6, 6}), TColor32(255, 0, 0, 255));   // the upper layer wins
	EXPECT_EQ(colours.at({10, 10}), TColor32(255, 0, 0, 255)); // colour 2: ramp 2
}

TEST(MiniVecDrawTest, EdgeHeavyGlyphRestartsAndDrawsCompletely)
{
	// 300 small squares: 600 edges that cross rows, more than the initial pool of 512.
	Program p;
	p.Move(0, 0).Fill(1);
	std::map<std::pair<int, int>, int> expected;
	for (int i = 0; i < 300; ++i) {
		int const x = (i % 20) * 12, y = (i / 20) * 12;
		p.Rect(float(x), float(y), float(x + 8), float(y + 8));
		for (auto const& [pixel, n] : ExpectedBox(x, y, x + 8, y + 8))
			expected[pixel] += n;
	}
	Bytes const program = p.End().bytes;

	Fixture fresh;
	std::vector<Span> const first = fresh.Glyph(program);
	EXPECT_EQ(fresh.Coverage(first), expected);

	// A rasteriser whose pool has already grown gives the same spans without restarting.
	Fixture again;
	again.Glyph(program, 2, 0);
	std::vector<Span> second = again.Glyph(program, 0, 0);
	EXPECT_EQ(second, first);
}

TEST(MiniVecDrawTest, CacheReplayMatchesAFreshDraw)
{
	Bytes const program =
	    Program().Move(0, 0).Fill(1).Curve(20, -40, 40, 0).Line(30, 10).Curve(20, -20, 10, 10).Line(0, 0).End().bytes;
	Fixture f;
	std::vector<Span> const drawn = f.Glyph(program, 5, 6, 10, 20);
	EXPECT_EQ(f.r.GetConversionCount(), 1u);
	ASSERT_FALSE(drawn.empty());

	// Same phase, same transform: replayed, identical.
	EXPECT_EQ(f.Glyph(program, 5, 6, 10, 20), drawn);
	EXPECT_EQ(f.r.GetConversionCount(), 1u);

	// Whole pixels further on: replayed and moved, identical to a fresh rasteriser's draw.
	std::vector<Span> const moved = f.Glyph(program, 5 + 8, 6 - 12, 10, 20);
	EXPECT_EQ(f.r.GetConversionCount(), 1u);
	Fixture fresh;
	EXPECT_EQ(moved, fresh.Glyph(program, 5 + 8, 6 - 12, 10, 20));
	for (size_t i = 0; i < drawn.size(); ++i)
		EXPECT_EQ(moved[i], (Span{drawn[i].x0 + 2, drawn[i].x1 + 2, drawn[i].y - 3, drawn[i].color}));

	// The colours in effect now are used.
	f.r.SetColor(1, TColor(1, 0, 0, 1), 1.0f);
	std::vector<Span> const red = f.Glyph(program, 5, 6, 10, 20);
	ASSERT_EQ(red.size(), drawn.size());
	EXPECT_EQ(red[0].color.Red(), 255);
	EXPECT_EQ(red[0].color.Green(), 0);

	// Another phase or scale converts again.
	f.Glyph(program, 6, 6, 10, 20);
	EXPECT_EQ(f.r.GetConversionCount(), 2u);
	f.r.mScaleX = 1.5f;
	f.Glyph(program, 5, 6, 10, 20);
	EXPECT_EQ(f.r.GetConversionCount(), 3u);
	// Boxes never use the cache.
	f.Box(0, 0, 4, 4);
	f.Box(0, 0, 4, 4);
	EXPECT_EQ(f.r.GetConversionCount(), 5u);
}

TEST(MiniVecDrawTest, CacheRecordsCrossBlockBoundaries)
{
	// Enough glyphs (one program copy each) to fill more than one block of span records.
	Bytes const shape = Program().Move(0, 0).Fill(1).Curve(60, -120, 120, 0).Line(0, 0).End().bytes;
	std::vector<Bytes> programs(120, shape);
	Fixture f;
	f.r.mScaleX = f.r.mScaleY = 2.0f;
	std::vector<std::vector<Span>> first;
	for (Bytes const& p : programs)
		first.push_back(f.Glyph(p));
	size_t total = 0;
	for (auto const& spans : first)
		total += spans.size();
	ASSERT_GT(total, size_t(TQmMiniVecDraw::kBlockRecords));
	for (size_t i = 0; i < programs.size(); ++i)
		ASSERT_EQ(f.Glyph(programs[i]), first[i]) << i;
	EXPECT_EQ(f.r.GetConversionCount(), programs.size());
}

TEST(MiniVecDrawTest, SpansAreClippedAtTheColumnLimit)
{
	Fixture f;
	f.r.mScaleX = 4.0f; // one font unit is a pixel
	std::vector<Span> const right = f.Box(0, 0, 3000, 1);
	ASSERT_FALSE(right.empty());
	for (Span const& s : right) {
		EXPECT_GE(s.x0, 0);
		EXPECT_LE(s.x1, TQmMiniVecDraw::kColumnBias);
	}
	EXPECT_EQ(right.back().x1, TQmMiniVecDraw::kColumnBias);

	std::vector<Span> const left = f.Box(-3000, 0, 0, 1, 0, 0, 40, 0);
	ASSERT_FALSE(left.empty());
	EXPECT_EQ(left.front().x0, 10 - TQmMiniVecDraw::kColumnBias);

	EXPECT_TRUE(f.Box(1700, 0, 1800, 1).empty());
	EXPECT_TRUE(f.Box(-1800, 0, -1700, 1).empty());

	// Nothing is left behind in the coverage: the reference box is exact afterwards.
	f.r.mScaleX = 1.0f;
	EXPECT_EQ(f.Box(0, 0, 4, 4).size(), 4u);
	EXPECT_EQ(f.Coverage(f.Box(0, 0, 4, 4)), ExpectedBox(0, 0, 4, 4));
}

TEST(MiniVecDrawTest, EdgesBeyondTheRowListsAreClipped)
{
	Fixture f;
	// Rotated a quarter turn with a huge x scale: the glyph reaches far above and below the
	// rows kept for a y scale of 1.
	f.r.mScaleX = 200.0f;
	f.r.mCos = 0.0f;
	f.r.mSin = 1.0f;
	Bytes const program = Program().Move(-250, 0).Fill(1).Rect(-250, 0, 250, 2).End().bytes;
	std::vector<Span> const spans = f.Glyph(program);
	ASSERT_FALSE(spans.empty());
	// Rows kept for a y scale of 1: 2048 quarter rows around the pen.
	for (Span const& s : spans) {
		EXPECT_GE(s.y, -256);
		EXPECT_LE(s.y, 255);
	}
}

TEST(MiniVecDrawTest, RowsReachNoFurtherFromThePenThanColumns)
{
	// A bar scaled far beyond any screen (6250 pixels above and below the pen): only rows
	// about as far from the pen as the columns reach are converted, whatever the scale.
	Fixture f;
	f.r.mScaleY = 100.0f;
	Bytes const program = Program().Fill(1).Rect(0, -250, 8, 250).End().bytes;
	std::vector<Span> const spans = f.Glyph(program);
	ASSERT_FALSE(spans.empty());
	int top = spans.front().y, bottom = spans.front().y;
	for (Span const& s : spans) {
		top = std::min(top, s.y);
		bottom = std::max(bottom, s.y);
	}
	EXPECT_GE(top, -TQmMiniVecDraw::kColumnBias);
	EXPECT_LE(bottom, TQmMiniVecDraw::kColumnBias);
	EXPECT_LT(top, -1000);
	EXPECT_GT(bottom, 1000);
}

TEST(MiniVecDrawTest, QuarterTurnTransposesABox)
{
	Fixture turned;
	turned.r.mCos = 0.0f;
	turned.r.mSin = 1.0f;
	// (x, y) -> (-y, x)
	Bytes const program = Program().Move(0, 0).Fill(1).Rect(0, 0, 16, 8).End().bytes;
	Fixture plain;
	Bytes const expected = Program().Move(0, 0).Fill(1).Rect(-8, 0, 0, 16).End().bytes;
	EXPECT_EQ(turned.Coverage(turned.Glyph(program)), plain.Coverage(plain.Glyph(expected)));
}

TEST(MiniVecDrawTest, ItalicShearsTowardsTheRight)
{
	Fixture f;
	f.r.mItalic = true;
	// x -= y / 3: a box from y = -24 to 0 leans 8 quarter pixels right at its top.
	Bytes const program = Program().Move(0, -24).Fill(1).Rect(0, -24, 16, 0).End().bytes;
	auto const cov = f.Coverage(f.Glyph(program));
	// Top pixel row (quarter rows -23 to -21): x from 7 to 8 on the left, 23 to 24 on the right.
	EXPECT_EQ(cov.count({0, -6}), 0u);
	EXPECT_GT(cov.at({5, -6}), 0);
	// Bottom pixel row (quarter rows -4 to -1): shifted by at most 1.33.
	EXPECT_GT(cov.at({0, -1}), 0);
	EXPECT_EQ(cov.count({5, -1}), 0u);
}

TEST(MiniVecDrawTest, OutlineBandsDrawAroundTheGlyph)
{
	Bytes const program = Program().Move(0, 0).Fill(1).Rect(0, 0, 32, 32).End().bytes;
	Fixture plain;
	std::vector<Span> const without = plain.Glyph(program);

	// Band 0 off switches both bands off.
	Fixture skipped;
	skipped.r.mOutlineWidth[1] = 2.0f;
	EXPECT_EQ(skipped.Glyph(program), without);

	Fixture outlined;
	outlined.r.mOutlineWidth[0] = 1.0f;
	outlined.r.SetColor(255, TColor(0, 0, 1, 1), 1.0f); // band 0 draws with colour 255: ramp 0
	std::map<std::pair<int, int>, int> band;
	for (Span const& s : outlined.Glyph(program)) {
		if (outlined.Level(s.color, 0) < 0)
			continue;
		for (int x = s.x0; x < s.x1; ++x)
			band[{x, s.y}] += outlined.Level(s.color, 0) + 1;
	}
	// A band one pixel wide outside the glyph, none inside it.
	EXPECT_GT(band.at({-1, 4}), 8);
	EXPECT_GT(band.at({8, 4}), 8);
	EXPECT_GT(band.at({4, -1}), 8);
	EXPECT_EQ(band.count({4, 4}), 0u);
	EXPECT_EQ(band.count({-3, 4}), 0u);
}

TEST(MiniVecDrawTest, InvalidOpcodesAndTruncatedProgramsStop)
{
	Bytes const square = Program().Move(0, 0).Fill(1).Rect(0, 0, 16, 16).bytes;
	Fixture reference;
	auto const expected = reference.Coverage(reference.Glyph(Program{square}.End().bytes));

	for (uint8_t bad : {0, 9, 200, 255}) {
		SCOPED_TRACE(int(bad));
		Fixture f;
		Bytes program = square;
		program.push_back(bad);
		Bytes const more = Program().Rect(40, 0, 56, 16).End().bytes;
		program.insert(program.end(), more.begin(), more.end());
		EXPECT_EQ(f.Coverage(f.Glyph(program)), expected);
		// The glyph was cached whole: the replay is the same.
		EXPECT_EQ(f.Coverage(f.Glyph(program)), expected);
	}

	// Without an end opcode, and cut inside operands: no read past the end.
	for (size_t cut : {size_t(0), size_t(1), size_t(3), size_t(7)}) {
		Fixture f;
		Bytes const program(square.begin(), square.end() - cut);
		std::unique_ptr<unsigned char[]> exact(NewCopy(program));
		f.r.Start(0, 0, nullptr);
		f.r.Draw(exact.get(), 0, 0, exact.get() + program.size());
		f.r.Stop();
		if (cut == 0) {
			EXPECT_EQ(f.Coverage(f.sink.Take()), expected);
		}
	}
}

TEST(MiniVecDrawTest, BatchesHoldAtMost128Spans)
{
	Fixture f;
	f.r.mScaleX = 4.0f;
	f.r.mScaleY = 4.0f;
	Program p;
	p.Move(0, 0).Fill(1);
	for (int i = 0; i < 40; ++i)
		p.Rect(float(i * 3), 0, float(i * 3) + 1.5f, 20);
	std::vector<Span> const spans = f.Glyph(p.End().bytes);
	EXPECT_GT(spans.size(), 256u);
	EXPECT_GT(f.sink.mCalls, 2);
}

namespace {

// Pixels of a small surface with a row pitch wider than the width; the spare pixels must stay.
class PixelTarget : public TQmMiniVecDraw::TPixelTarget {
public:
	PixelTarget(int w, int h, int pitch, bool lockable) : width(w), height(h), pitch(pitch), lockable(lockable)
	{
		pixels.assign(size_t(pitch * h * 4), 0);
		for (size_t i = 3; i < pixels.size(); i += 4)
			pixels[i] = 77; // alpha that blending must not touch
	}
	bool Lock(uint8_t** p, int32_t* w, int32_t* h, int32_t* pitchPixels) override
	{
		++locks;
		if (!lockable)
			return false;
		*p = pixels.data();
		*w = width;
		*h = height;
		*pitchPixels = pitch;
		return true;
	}
	void Unlock() override { ++unlocks; }

	uint8_t const* At(int x, int y) const { return &pixels[size_t((y * pitch + x) * 4)]; }

	std::vector<uint8_t> pixels;
	int width, height, pitch;
	bool lockable;
	int locks = 0, unlocks = 0;
};

} // namespace

TEST(MiniVecDrawTest, PixelTargetBlendsSpansIntoLockedPixels)
{
	Fixture f;
	f.r.SetColor(1, TColor(1.0f, 0.5f, 0.0f, 1.0f), 1.0f); // bytes 255, 127, 0
	auto target = std::make_shared<PixelTarget>(4, 3, 6, true);
	f.r.Start(1, 1, target);
	DrawBox(&f.r, 0, 0, 4, 4, 0, 0);
	// Rows outside the surface are skipped: this box lands on rows -2 and -1.
	DrawBox(&f.r, 0, -12, 4, -8, 4, 0);
	// Columns past the width are cut.
	f.r.mScaleX = 4.0f;
	DrawBox(&f.r, 2, 0, 10, 4, 0, 4);
	f.r.Stop();
	EXPECT_EQ(target->locks, 1);
	EXPECT_EQ(target->unlocks, 1);
	EXPECT_EQ(f.sink.mInvalidated, 1);
	EXPECT_TRUE(f.sink.mSpans.empty());

	// Level 11 (alpha 191) over black: colour * 191 / 255; alpha byte untouched.
	uint8_t const* p = target->At(1, 1);
	EXPECT_EQ(p[2], 255 * 191 / 255);
	EXPECT_EQ(p[1], 127 * 191 / 255);
	EXPECT_EQ(p[0], 0);
	EXPECT_EQ(p[3], 77);
	EXPECT_EQ(target->At(2, 1)[2], 255 * 47 / 255); // level 2: alpha 47
	EXPECT_EQ(target->At(1, 2)[2], 255 * 63 / 255); // level 3: alpha 63
	EXPECT_EQ(target->At(0, 1)[2], 0);
	for (int x = 0; x < 4; ++x)
		EXPECT_EQ(target->At(x, 0)[2], 0) << x;
	// The wide box: row 2 from column 3 (1 + 2) to the edge, nothing in the pitch's spare pixels.
	EXPECT_GT(target->At(3, 2)[2], 0);
	for (int y = 0; y < 3; ++y) {
		for (int x = 4; x < 6; ++x)
			EXPECT_EQ(target->At(x, y)[2], 0) << x << "," << y;
	}
}

TEST(MiniVecDrawTest, GlyphsLargerThanATargetDrawItsRowsAndStayOutOfTheCache)
{
	// A bar from 1250 pixels above the pen to 1250 below, two pixels wide, drawn into an
	// 8 x 8 target: every row of the target is covered as if the target were as tall as the
	// bar, although the rasteriser only samples the target's rows.
	Bytes const program = Program().Fill(1).Rect(0, -250, 8, 250).End().bytes;
	Fixture f;
	f.r.mScaleY = 20.0f;
	auto target = std::make_shared<PixelTarget>(8, 8, 8, true);
	f.r.Start(2, 3, target);
	f.r.Draw(program.data(), 0, 0, program.data() + program.size());
	f.r.Stop();
	for (int y = 0; y < 8; ++y) {
		SCOPED_TRACE(y);
		EXPECT_EQ(target->At(1, y)[2], 0);
		EXPECT_EQ(target->At(2, y)[2], 255); // 16 sub-samples
		EXPECT_EQ(target->At(3, y)[2], target->At(2, y)[2]);
		EXPECT_EQ(target->At(4, y)[2], 63); // the ninth quarter column: 4 sub-samples
		EXPECT_EQ(target->At(5, y)[2], 0);
	}

	// The same glyph on the screen, same phase and transform: the whole bar, not the cut
	// that was drawn into the target.
	std::vector<Span> const screen = f.Glyph(program, 0, 0, 2, 3);
	Fixture fresh;
	fresh.r.mScaleY = 20.0f;
	EXPECT_EQ(screen, fresh.Glyph(program, 0, 0, 2, 3));
	EXPECT_GT(screen.size(), 2u * 2400u);
}

TEST(MiniVecDrawTest, UnlockableTargetReceivesNothing)
{
	Fixture f;
	auto target = std::make_shared<PixelTarget>(4, 4, 4, false);
	f.r.Start(0, 0, target);
	DrawBox(&f.r, 0, 0, 8, 8, 0, 0);
	f.r.Stop();
	EXPECT_EQ(target->locks, 1);
	EXPECT_EQ(target->unlocks, 0);
	EXPECT_TRUE(f.sink.mSpans.empty());
	for (size_t i = 0; i < target->pixels.size(); i += 4)
		EXPECT_EQ(target->pixels[i + 2], 0);
}

TEST(MiniVecDrawTest, SwitchingTargetsKeepsSpansApart)
{
	Fixture f;
	auto target = std::make_shared<PixelTarget>(8, 8, 8, true);
	f.r.Start(0, 0, nullptr);
	DrawBox(&f.r, 0, 0, 4, 4, 0, 0);
	// No Stop: the screen's spans must not end up in the texture.
	f.r.Start(0, 0, target);
	f.r.Stop();
	EXPECT_EQ(f.sink.mSpans.size(), 4u);
	for (size_t i = 0; i < target->pixels.size(); i += 4)
		EXPECT_EQ(target->pixels[i + 2], 0);
	EXPECT_EQ(target->unlocks, 1);
}

TEST(MiniVecDrawTest, BuiltInGlyphsDrawAndReplay)
{
	TFontData fonts;
	TMvecFont* font = fonts.GetMvec("__DEFAULT");
	Fixture f;
	f.r.mScaleX = f.r.mScaleY = 0.35f; // about 17 pixel lines
	for (char c : std::string("Wg&@")) {
		SCOPED_TRACE(c);
		unsigned char const* program = font->GetGlyphData(font->GetGlyphIndex(uint8_t(c)));
		f.r.Start(100.5f, 50.25f, nullptr);
		f.r.Draw(program, 3, 1, font->GetDataEnd());
		f.r.Draw(program, 3, 1, font->GetDataEnd());
		f.r.Stop();
		std::vector<Span> const spans = f.sink.Take();
		ASSERT_FALSE(spans.empty());
		ASSERT_EQ(spans.size() % 2, 0u);
		std::vector<Span> const a(spans.begin(), spans.begin() + long(spans.size() / 2));
		std::vector<Span> const b(spans.begin() + long(spans.size() / 2), spans.end());
		EXPECT_EQ(a, b);
		for (Span const& s : spans) {
			EXPECT_GE(s.x0, 95);
			EXPECT_LE(s.x1, 120);
			EXPECT_GE(s.y, 35);
			EXPECT_LE(s.y, 70);
		}
	}
}

TEST(MiniVecDrawTest, RendererSinkDrawsLineLists)
{
	TRecordingRenderer* recording = TRecordingRenderer::Install();
	TRenderer* renderer = TRenderer::GetInstance();
	ASSERT_TRUE(renderer->BeginDraw(false));
	ASSERT_TRUE(renderer->Begin2d());
	TMiniVecRendererSink sink;
	TQmMiniVecDraw r;
	r.Calibrate();
	r.SetLineSink(&sink);
	r.SetColor(1, TColor(1, 1, 1, 1), 1.0f);
	r.mScaleX = r.mScaleY = 4.0f;
	r.Start(0, 0, nullptr);
	// 40 rows of 3 spans (full, partial, full-width rest): more than one batch of 128 spans.
	for (int i = 0; i < 2; ++i)
		DrawBox(&r, 0, 0, 30, 40, i * 200, 0);
	r.Stop();
	renderer->End2d();
	renderer->EndDraw(true);
	auto const draws = recording->GetRecords(TRecordingRenderer::kDrawVertices);
	ASSERT_GE(draws.size(), 2u);
	for (auto const& d : draws)
		EXPECT_EQ(d.mValue, TRenderer::kLineList);
	TRenderer::DeleteInstance();
}
