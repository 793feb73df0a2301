/*
 * Checks that a Label sizes itself to its text, and which colours and positions its text and
 * shadow are drawn with. The label sits in the root window, so a frame has to run before a new
 * text shows in its size or left edge. The drawing tests then record one draw and keep the text
 * draws, comparing colours at their highest alpha because glyph edges are only partly covered.
 */
#include "displaywidgets_testutil.h"

#include "toolkit/widgets/label.h"

#include <gtest/gtest.h>

#include <cmath>

using OvGUI::Label;
using OvGUI::Window;
using displaytest::Drawn;

namespace {

class LabelTest : public displaytest::DisplayWidgetTest {
protected:
	void SetUp() override
	{
		DisplayWidgetTest::SetUp();
		label.setFont(&font);
		label.setPixAlPos(10, 5);
		label.setText("abc");
		Add(&label);
	}

	Label label;
};

TEST_F(LabelTest, TakesTheSizeOfItsTextEveryFrame)
{
	int const shortW = font.getStringWidth("abc");
	int const longW = font.getStringWidth("abcdef");
	ASSERT_GT(longW, shortW);
	struct Case {
		char const* what;
		int alignH;
		// Left edge for a text of width w in the 800 px root.
		int (*left)(int w);
	};
	// For a text 12 pixels wide the left edges are 10, 778 and 394; the centred one does not
	// include the offset of 10.
	for (Case c : {Case{"left", Window::kAlignLeft, [](int) { return 10; }},
			 // A right-aligned label keeps its right edge at 800 - 10.
			 Case{"right", Window::kAlignRight, [](int w) { return 790 - w; }},
			 Case{"centred", Window::kAlignCentre,
				 [](int w) { return int(std::lround((800 - w) * 0.5)); }}}) {
		SCOPED_TRACE(c.what);
		label.setAlign(c.alignH, Window::kAlignTop);
		label.setText("abc");
		Frame();
		EXPECT_EQ(label.getPixWidth(), shortW);
		EXPECT_EQ(label.getPixHeight(), 20);
		EXPECT_EQ(label.getLeft(), c.left(shortW));
		label.setText("abcdef");
		Frame();
		EXPECT_EQ(label.getPixWidth(), longW) << "grows at the next update";
		EXPECT_EQ(label.getLeft(), c.left(longW));
	}
	// An empty text has no width but keeps the height of one line.
	label.setText("");
	Frame();
	EXPECT_EQ(label.getPixWidth(), 0);
	EXPECT_EQ(label.getPixHeight(), 20);
}

TEST_F(LabelTest, SizeStaysInPixels)
{
	// The virtual size asks for half in each direction, and the next frame must still give the
	// size of the text.
	label.setUseVirtCoordDim(true, true);
	label.setVirtSize(0.5, 0.5);
	Frame();
	EXPECT_EQ(label.getPixWidth(), font.getStringWidth("abc"));
	EXPECT_EQ(label.getPixHeight(), 20);
}

TEST_F(LabelTest, ColourAlphaFadesTheLabelAndItsChildren)
{
	Window child;
	label.addWindow(&child);
	label.setColour(1, 0, 0, 0.5);
	Frame();
	EXPECT_DOUBLE_EQ(label.getOpacity(), 0.5);
	// The colour's alpha becomes the opacity of the label window, which is how it reaches a child
	// that has no colour set.
	EXPECT_DOUBLE_EQ(child.getOpacity(), 0.5);
	auto text = Only(DrawOnly([&] { label.draw(); }), Drawn::kText);
	ASSERT_FALSE(text.empty());
	for (Drawn const& d : text)
		EXPECT_EQ(Full(d), TColor32(255, 0, 0, 127));
	label.removeWindow(&child);
}

TEST_F(LabelTest, StartsInTheSharedTextColour)
{
	Frame();
	auto text = Only(DrawOnly([&] { label.draw(); }), Drawn::kText);
	// Each part is scaled by 255 and cut, not rounded: 0.25 gives 63.75 and so 63.
	ASSERT_FALSE(text.empty());
	// (0.25, 0.19, 0.05), opaque.
	for (Drawn const& d : text)
		EXPECT_EQ(Full(d), TColor32(63, 48, 12, 255));
}

TEST_F(LabelTest, ShadowIsDrawnFirstOffsetByItsDistance)
{
	label.setColour(1, 1, 1, 0.5);
	label.setShadowColour(0, 0, 1, 0.5);
	struct Case {
		bool on;
		int dx, dy;
	};
	for (Case c : {Case{true, 1, 1}, Case{true, -2, 3}, Case{false, 1, 1}}) {
		SCOPED_TRACE(testing::Message() << c.on << " " << c.dx << "," << c.dy);
		label.setShadow(c.on, c.dx, c.dy);
		Frame();
		auto text = Only(DrawOnly([&] { label.draw(); }), Drawn::kText);
		ASSERT_FALSE(text.empty());
		// The text in the label colour at the window's opacity, drawn last.
		EXPECT_EQ(Full(text.back()), TColor32(255, 255, 255, 127));
		std::vector<Drawn> shadow, main;
		// Opacity changes only the alpha, so red and blue still tell the blue shadow from the
		// white text.
		for (Drawn const& d : text)
			(d.colour.Blue() == 255 && d.colour.Red() == 0 ? shadow : main).push_back(d);
		if (!c.on) {
			EXPECT_TRUE(shadow.empty());
			continue;
		}
		// The shadow first, its alpha its own times the window's opacity, offset by (dx, dy).
		ASSERT_FALSE(shadow.empty());
		ASSERT_FALSE(main.empty());
		EXPECT_EQ(text.front().colour.Blue(), 255);
		// 0.5 of the shadow times 0.5 of the window is 0.25, which gives 63 of 255.
		EXPECT_EQ(Full(shadow[0]), TColor32(0, 0, 255, 63));
		EXPECT_FLOAT_EQ(shadow[0].left - main[0].left, float(c.dx));
		EXPECT_FLOAT_EQ(shadow[0].top - main[0].top, float(c.dy));
	}
}

} // namespace
