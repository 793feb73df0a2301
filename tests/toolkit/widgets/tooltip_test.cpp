/*
 * Checks where a tooltip places its box and that it lasts a single frame. setShow sizes the box
 * from the text and picks its corner from the given point, draw puts it into the recorder, and
 * update hides it, so it must be posted again for each frame.
 */
#include "toolkit/pictures/sprites_testutil.h"

#include "toolkit/pictures/fonts.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/widgets/tooltip.h"

#include <algorithm>

using OvGUI::Tooltip;

namespace {

// The tooltip on the options' 800 x 600 screen (no manager), in font 0.
class TooltipTest : public spritetest::RecordingTest {
protected:
	void TearDown() override
	{
		// Both singletons would otherwise carry over into the next test.
		OvGUI::Fonts::deleteInstance();
		OvGUI::Pathnames::deleteInstance();
		spritetest::RecordingTest::TearDown();
	}
};

TEST_F(TooltipTest, BoxFitsTheTextAndStaysOnTheScreen)
{
	Tooltip tip;
	str const text = "Open the door";
	// Measured with the tooltip's own font, so the expected width holds for any glyph widths.
	int const textWidth = OvGUI::Fonts::instance()->getFont(0)->getStringWidth(text);
	tip.setShow(300, 200, text);
	EXPECT_TRUE(tip.isShowing());
	EXPECT_EQ(tip.getText(), text);
	int const w = tip.getWidth();
	int const h = tip.getHeight();
	EXPECT_EQ(w, textWidth + 6);
	EXPECT_EQ(h, 17 + 2);
	struct Case {
		char const* what;
		int x, y;
		int wantX, wantY;
	};
	// With a height of 19, y 200 gives 200 + 35 = 235. At y 590 the box would end at 644, past the
	// limit of 595, so it flips to 590 - 19 - 6 = 565. At y 541 it ends exactly at 595 and stays
	// below.
	Case const cases[] = {
		{"below the point", 300, 200, 300, 235},
		{"kept 5 pixels from the left", 2, 200, 5, 235},
		{"kept 5 pixels from the right", 790, 200, 795 - w, 235},
		{"right at the limit stays", 795 - w, 200, 795 - w, 235},
		{"near the bottom: bottom 6 pixels above the point", 300, 590, 300, 590 - h - 6},
		{"lowest point still below", 300, 595 - 35 - h, 300, 595 - h},
	};
	for (Case const& c : cases) {
		tip.setShow(c.x, c.y, text);
		EXPECT_EQ(tip.getX(), c.wantX) << c.what;
		EXPECT_EQ(tip.getY(), c.wantY) << c.what;
	}
}

TEST_F(TooltipTest, ShowsForOneFrameAsABoxWithTextAndOutline)
{
	Tooltip tip;
	// A tooltip that was never shown draws nothing.
	tip.draw();
	EXPECT_TRUE(draws().empty());
	tip.setShow(100, 100, "Hello");
	tip.draw();
	auto d = draws();
	// Makes sure that front and back are different draws with the text between them.
	ASSERT_GE(d.size(), 3u);
	// First the white box one pixel around, last the black outline.
	EXPECT_EQ(d.front().mVertices.at(0).mDiffuse, TColor32(255, 255, 255, 255));
	float minX = 1e9f, minY = 1e9f;
	for (auto const& v : d.front().mVertices) {
		minX = std::min(minX, v.mPos.x);
		minY = std::min(minY, v.mPos.y);
	}
	EXPECT_EQ(minX, float(tip.getX() - 1));
	EXPECT_EQ(minY, float(tip.getY() - 1));
	EXPECT_EQ(d.back().mVertices.at(0).mDiffuse, TColor32(0, 0, 0, 255));

	// The next frame starts hidden: a window that stops posting makes it vanish.
	tip.update();
	EXPECT_FALSE(tip.isShowing());
	// Drops the earlier draws, so an empty list speaks for the hidden tooltip alone.
	rec->Clear();
	tip.draw();
	EXPECT_TRUE(draws().empty());
}

} // namespace
