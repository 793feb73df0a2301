// The mouse-over tag drawn through the recording renderer: its eight border pieces and back
// round the text, its opacities, its text cache, and what a missing or empty cell leaves.
#include "hud_testutil.h"

#include "game/story/mouseovertag.h"

#include <gtest/gtest.h>

namespace {

using hudtest::NearByte;
using OvGUI::Vector2d;

class MouseOverTagTest : public hudtest::HudDrawTest {};

TEST_F(MouseOverTagTest, ComputePairsGivesTheTwelveEdgesInOrder)
{
	MouseOverTag tag(nullptr);
	struct Case {
		Vector2d anchor;
		int offsets[4];
		int cells[4]; // top-left width, bottom-right width, top-left height, bottom-right height
		int want[12];
	};
	Case const cases[] = {
		// The default overlaps and margins with 8 x 8 and 10 x 9 corners, round a 50 x 20 text.
		{{400, 300}, {4, 1, 3, 4}, {8, 10, 8, 9},
			{375, 425, 276, 296, 371, 379, 424, 434, 273, 281, 292, 301}},
		// The anchor is rounded first; every offset and size goes where it belongs.
		{{99.6, -0.6}, {1, 2, 3, 4}, {5, 6, 7, 8},
			{75, 125, -25, -5, 74, 79, 123, 129, -28, -21, -9, -1}},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(testing::Message() << c.anchor.x << "," << c.anchor.y);
		int got[12];
		tag.computePairs(c.anchor, c.offsets[0], c.offsets[1], c.offsets[2], c.offsets[3],
			c.cells[0], c.cells[1], c.cells[2], c.cells[3], got[0], got[1], got[2], got[3],
			got[4], got[5], got[6], got[7], got[8], got[9], got[10], got[11]);
		for (int i = 0; i < 12; ++i)
			EXPECT_EQ(got[i], c.want[i]) << "edge " << i;
	}
}

// Round the default 50 x 20 area at (400, 300): top-left corner at (371, 273), inner edges
// 379 and 281, right column 424, bottom row 292.
TEST_F(MouseOverTagTest, DrawsTheEightPiecesThenTheBackClippedToTheFrame)
{
	MouseOverTag tag(nullptr);
	tag.setDesiredScreenPos(Vector2d(400, 300));
	tag.draw(1.0f);
	EXPECT_TRUE(quads().empty()) << "hidden";

	tag.setVisible(true);
	tag.setColour(0.5f, 1.0f, 1.0f, 1.0f);
	tag.draw(0.5f);
	auto q = quads();
	struct Piece {
		double left, top, width, height;
	};
	// The rows repeat 6 times from 379, the columns twice from 281; the last copy is cut at
	// the right column or the bottom row.
	std::vector<Piece> want = {{371, 273, 8, 8}};
	for (int i = 0; i < 6; ++i)
		want.push_back({379.0 + 8 * i, 273, i == 5 ? 5.0 : 8.0, 8});
	want.push_back({424, 273, 8, 8});
	want.push_back({424, 281, 8, 8});
	want.push_back({424, 289, 8, 3});
	want.push_back({424, 292, 10, 9});
	for (int i = 0; i < 6; ++i)
		want.push_back({379.0 + 8 * i, 292, i == 5 ? 5.0 : 8.0, 8});
	want.push_back({371, 292, 8, 8});
	want.push_back({371, 281, 8, 8});
	want.push_back({371, 289, 8, 3});
	want.push_back({379, 281, 45, 11}); // the back
	ASSERT_EQ(q.size(), want.size());
	for (size_t i = 0; i < want.size(); ++i) {
		SCOPED_TRACE(i);
		EXPECT_NEAR(q[i].left, want[i].left, 1e-3);
		EXPECT_NEAR(q[i].top, want[i].top, 1e-3);
		EXPECT_NEAR(q[i].width, want[i].width, 1e-3);
		EXPECT_NEAR(q[i].height, want[i].height, 1e-3);
		// Border and back at 0.5 x the multiplier 0.8, tinted.
		EXPECT_TRUE(NearByte(q[i].alpha, 0.4)) << q[i].alpha;
	}
	EXPECT_TRUE(NearByte(q[0].colour.Red(), 0.5));
	EXPECT_TRUE(NearByte(q.back().colour.Red(), 0.912 * 0.5));
	EXPECT_TRUE(NearByte(q.back().colour.Green(), 0.882));
	EXPECT_TRUE(NearByte(q.back().colour.Blue(), 0.769));
}

TEST_F(MouseOverTagTest, TheTextIsRenderedOnceAndDrawnOverTheBack)
{
	MouseOverTag tag(nullptr);
	tag.setVisible(true);
	tag.setDesiredScreenPos(Vector2d(400, 300));
	tag.draw(1.0f);
	size_t const frameOnly = quads().size();

	tag.setText("Old Tom");
	tag.setText("Old Tom");
	EXPECT_EQ(tag.getRenderCount(), 1);
	int const width = tag.getTextWidth();
	int const height = tag.getTextHeight();
	ASSERT_GT(width, 0);
	EXPECT_EQ(tag.getWidth(), width + 7);
	EXPECT_EQ(tag.getHeight(), height + 2);

	struct Case {
		float opacity;
		double border;
	};
	for (Case c : {Case{0.25f, 0.2}, Case{0.5f, 0.4}}) {
		SCOPED_TRACE(c.opacity);
		clear();
		tag.draw(c.opacity);
		auto q = quads();
		ASSERT_GT(q.size(), frameOnly);
		EXPECT_TRUE(NearByte(q[0].alpha, c.border));
		// The text comes after the back, inside the text's rectangle (its opacity is baked
		// into the text's picture).
		for (size_t i = frameOnly; i < q.size(); ++i) {
			EXPECT_GE(q[i].left, 400 - width / 2 - 1e-3);
			EXPECT_GE(q[i].top, 296 - height - 1e-3);
		}
	}

	// An empty text keeps the last size and leaves the frame alone.
	tag.setText("");
	EXPECT_EQ(tag.getTextWidth(), width);
	clear();
	tag.draw(1.0f);
	auto q = quads();
	ASSERT_EQ(q.size(), size_t(frameOnly));
}

// The top edge is missing and the left edge has no area: those pieces draw nothing, the rest
// of the frame is drawn as before.
class MouseOverTagMissingCellsTest : public hudtest::HudDrawTest {
protected:
	std::string mapsXml() const override
	{
		return hudtest::EditedHudMaps({
			{R"(<cell name="tile_mouse_over_tag_b_top" x1="8" y1="0" x2="16" y2="8"/>)", ""},
			{R"(name="tile_mouse_over_tag_b_left" x1="64" y1="0" x2="72")",
				R"(name="tile_mouse_over_tag_b_left" x1="64" y1="0" x2="64")"},
		});
	}
};

TEST_F(MouseOverTagMissingCellsTest, MissingAndEmptyCellsDrawNothing)
{
	MouseOverTag tag(nullptr);
	tag.setVisible(true);
	tag.setDesiredScreenPos(Vector2d(400, 300));
	tag.draw(1.0f);
	auto q = quads();
	// Top-left, top-right, right x 2, bottom-right, bottom x 6, bottom-left, the back.
	ASSERT_EQ(q.size(), 13u);
	for (auto const& quad : q) {
		EXPECT_GT(quad.width, 0);
		EXPECT_GT(quad.top, 272);
	}
	EXPECT_NEAR(q[1].left, 424, 1e-3);
}

} // namespace
