/*
 * Compares the vertices, colours and blend modes that Shapes hands to the renderer with exact
 * numbers. SetUp opens a frame with a 2D bracket, each test draws, and Draws() returns one record
 * per primitive sent since the last Clear(). Box() reduces a filled rectangle to its corners,
 * which is how bands, straight lines, circle pixels and circle rows are all compared. The bracket
 * must still be open when a test ends, because TearDown closes it.
 */
#include "render/recordingrenderer.h"
#include "render/renderer.h"
#include "recording_testutil.h"
#include "toolkit/core/shapes.h"
#include "toolkit/core/window.h"


#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

using OvGUI::Shapes;
using Rec = TRecordingRenderer;

namespace {

// Shapes through the recording renderer, inside one open 2D bracket.
class ShapesTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		rec = tktest::OpenRecording();
	}
	void TearDown() override
	{
		tktest::CloseRecording();
		Shapes::deleteInstance();
	}

	std::vector<Rec::TRecord> Draws() const { return rec->GetRecords(Rec::kDrawVertices); }

	// The axis-parallel rectangle of a six-vertex fill: x1, y1, x2, y2.
	static std::vector<float> Box(Rec::TRecord const& r)
	{
		// These are EXPECT checks because the fatal ASSERT forms only work in functions that
		// return nothing.
		EXPECT_EQ(r.mVertices.size(), 6u);
		EXPECT_EQ(r.mValue, TRenderer::kTriangleList);
		// Vertices 0 and 4 are the first corner and the one opposite it.
		return {r.mVertices[0].mPos.x, r.mVertices[0].mPos.y, r.mVertices[4].mPos.x,
			r.mVertices[4].mPos.y};
	}

	Shapes* s() { return Shapes::instance(); }
	Rec* rec = nullptr;
};

TEST_F(ShapesTest, ColourChannelsAreClampedAndTruncated)
{
	// Channels are held to 0..1, scaled by 255 and cut: 1.5 gives 255, -0.2 gives 0 and 0.5 gives
	// 127.
	s()->drawFillRect(0, 0, 1, 1, 1.5, -0.2, 0.5, 1.0);
	// 0.999 * 255 is 254.7 and gives 254. An alpha that is not a number comes out as 0.
	s()->drawFillRect(0, 0, 1, 1, 0.999, 0.0, 2.0, std::nan(""));
	auto d = Draws();
	ASSERT_EQ(d.size(), 2u);
	for (auto const& v : d[0].mVertices)
		EXPECT_EQ(v.mDiffuse, TColor32(255, 0, 127, 255));
	EXPECT_EQ(d[1].mVertices[0].mDiffuse, TColor32(254, 0, 255, 0));
}

TEST_F(ShapesTest, RectanglesAreTwoTriangles)
{
	s()->drawFillRect(10, 20, 30, 40, 1, 1, 1, 1);
	auto d = Draws();
	ASSERT_EQ(d.size(), 1u);
	// The two triangles share the diagonal from (30, 20) to (10, 40).
	float const want[6][2] = {{10, 20}, {30, 20}, {10, 40}, {30, 20}, {30, 40}, {10, 40}};
	for (int i = 0; i < 6; ++i) {
		EXPECT_EQ(d[0].mVertices[i].mPos.x, want[i][0]) << i;
		EXPECT_EQ(d[0].mVertices[i].mPos.y, want[i][1]) << i;
	}
	EXPECT_EQ(d[0].mBlend, TRenderer::kBlendNormal);

	s()->drawFillRectAdd(0, 0, 5, 5, 1, 1, 1, 1);
	EXPECT_EQ(Draws().back().mBlend, TRenderer::kBlendAdditive);
	s()->drawFillTriangle(0, 0, 5, 0, 0, 5, 1, 1, 1, 1);
	EXPECT_EQ(Draws().back().mBlend, TRenderer::kBlendNormal);
	EXPECT_EQ(Draws().back().mVertices.size(), 3u);
}

TEST_F(ShapesTest, CutOutIsFourBands)
{
	s()->drawRectCutOut(0, 0, 100, 80, 10, 20, 90, 60, 0, 0, 0, 1);
	auto d = Draws();
	ASSERT_EQ(d.size(), 4u);
	// The left and right bands take the full height, and the other two fill only the width between
	// them. No pixel is drawn twice, which would show with a translucent colour.
	EXPECT_EQ(Box(d[0]), (std::vector<float>{0, 0, 10, 80}));
	EXPECT_EQ(Box(d[1]), (std::vector<float>{90, 0, 100, 80}));
	EXPECT_EQ(Box(d[2]), (std::vector<float>{10, 0, 90, 20}));
	EXPECT_EQ(Box(d[3]), (std::vector<float>{10, 60, 90, 80}));
}

TEST_F(ShapesTest, LinesTable)
{
	struct Case {
		double x1, y1, x2, y2;
		bool band;
		std::vector<float> want; // box for bands, end points for line lists
	};
	Case const cases[] = {
		{10, 20, 50, 20.05, true, {10, 20, 50, 21}},
		{10, 20, 10.05, 60, true, {10, 20, 11, 60}},
		{10, 20, 10, 20, true, {10, 20, 10, 21}},
		{10, 20, 50, 60, false, {10, 20, 50, 60}},
	};
	// A line whose ends differ by only 0.05 in x or y is drawn as a band one pixel thick, so y 20
	// to 20.05 becomes 20 to 21. A line without length counts as horizontal. Only the slanted one
	// goes out as a line list.
	for (Case const& c : cases) {
		rec->Clear();
		s()->drawLine(c.x1, c.y1, c.x2, c.y2, 1, 0, 0, 1);
		auto d = Draws();
		ASSERT_EQ(d.size(), 1u);
		if (c.band) {
			EXPECT_EQ(Box(d[0]), c.want);
		} else {
			EXPECT_EQ(d[0].mValue, TRenderer::kLineList);
			ASSERT_EQ(d[0].mVertices.size(), 2u);
			EXPECT_EQ((std::vector<float>{d[0].mVertices[0].mPos.x, d[0].mVertices[0].mPos.y,
						  d[0].mVertices[1].mPos.x, d[0].mVertices[1].mPos.y}),
				c.want);
		}
	}
}

TEST_F(ShapesTest, RectEdgeCoversTheCorners)
{
	s()->drawRectEdge(10, 10, 20, 30, 1, 1, 1, 1);
	auto d = Draws();
	ASSERT_EQ(d.size(), 4u);
	EXPECT_EQ(Box(d[0]), (std::vector<float>{10, 10, 20, 11}));
	// The second line of each pair starts on the given coordinate and ends one pixel beyond it,
	// here y 30 to 31.
	EXPECT_EQ(Box(d[1]), (std::vector<float>{10, 30, 20, 31}));
	EXPECT_EQ(Box(d[2]), (std::vector<float>{10, 10, 11, 30}));
	EXPECT_EQ(Box(d[3]), (std::vector<float>{20, 10, 21, 30}));
}

TEST_F(ShapesTest, CircleEdge)
{
	s()->drawCircleEdge(50, 50, 0, 1, 1, 1, 1);
	auto d = Draws();
	ASSERT_EQ(d.size(), 8u) << "radius 0 plots the centre eight times";
	for (auto const& r : d)
		EXPECT_EQ(Box(r), (std::vector<float>{50, 50, 51, 51}));

	rec->Clear();
	s()->drawCircleEdge(-5, 10, 3, 1, 1, 1, 1);
	s()->drawCircleEdge(10, -4, 3, 1, 1, 1, 1);
	// Both circles lie wholly off the screen: the first reaches x -5 + 3 = -2, the second y -4 + 3
	// = -1.
	EXPECT_TRUE(Draws().empty());

	rec->Clear();
	s()->drawCircleEdge(10, 10, 3, 1, 1, 1, 1);
	// A set, because the eight mirrored points of a step can fall on the same pixel, as they do
	// for radius 0.
	std::set<std::pair<int, int>> pixels;
	for (auto const& r : Draws())
		pixels.insert({int(r.mVertices[0].mPos.x), int(r.mVertices[0].mPos.y)});
	std::set<std::pair<int, int>> want = {{10, 7}, {10, 13}, {7, 10}, {13, 10}, {11, 7}, {9, 7},
		{11, 13}, {9, 13}, {13, 9}, {7, 9}, {13, 11}, {7, 11}, {12, 8}, {8, 8}, {12, 12},
		{8, 12}};
	EXPECT_EQ(pixels, want);
}

TEST_F(ShapesTest, FilledCircleRows)
{
	s()->drawFillCircle(10, 10, 2, 1, 1, 1, 1);
	auto d = Draws();
	ASSERT_EQ(d.size(), 4u);
	EXPECT_EQ(Box(d[0]), (std::vector<float>{10, 8, 10, 9})) << "the empty top row";
	// Radius 2 gives four rows, from y 8 to 11. The half width is 0 two rows above the centre; one
	// row away it is the root of 3, about 1.73, and drawn as 2.
	EXPECT_EQ(Box(d[1]), (std::vector<float>{8, 9, 12, 10}));
	EXPECT_EQ(Box(d[2]), (std::vector<float>{8, 10, 12, 11}));
	EXPECT_EQ(Box(d[3]), (std::vector<float>{8, 11, 12, 12}));
}

TEST_F(ShapesTest, SpriteFormsConvertThroughTheWindow)
{
	OvGUI::Window w; // at the screen's top-left: sprite (0, 0) is (400, 300)
	s()->drawFillRectSprite(&w, -10.5, 0, 10, 20, 1, 1, 1, 1);
	s()->plotPixelSprite(&w, 1.9f, -0.1f, 1, 1, 1, 1);
	s()->drawFillCircleSprite(&w, 0, 0, 1, 1, 1, 1, 1);
	auto d = Draws();
	ASSERT_EQ(d.size(), 4u);
	// -10.5 + 400 is 389.5 and is cut to 389. The pixel below lands at 401.9 and 299.9, which give
	// 401 and 299.
	EXPECT_EQ(Box(d[0]), (std::vector<float>{389, 300, 410, 320}));
	EXPECT_EQ(Box(d[1]), (std::vector<float>{401, 299, 402, 300}));
	// The radius stays in pixels: rows 299 and 300 around the converted centre.
	EXPECT_EQ(Box(d[2]), (std::vector<float>{400, 299, 400, 300}));
	EXPECT_EQ(Box(d[3]), (std::vector<float>{399, 300, 401, 301}));
}

TEST_F(ShapesTest, OutsideADrawPassNothingReachesTheBackEnd)
{
	TRenderer::GetInstance()->End2d();
	s()->drawFillRect(0, 0, 1, 1, 1, 1, 1, 1);
	EXPECT_TRUE(Draws().empty());
	// The bracket is opened again because TearDown ends it once more.
	TRenderer::GetInstance()->Begin2d();
}

} // namespace
