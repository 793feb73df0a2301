/*
 * Checks that a GraphicButton takes its size and picture from the cell of its current state, and
 * what happens with a fixed size or unknown cell names. The four cells start at different source
 * positions, so a drawn sprite tells which state's cell was used. State changes are followed by a
 * frame where the new size is read.
 */
#include "buttons_testutil.h"

#include "toolkit/widgets/graphicbutton.h"

#include <gtest/gtest.h>

using OvGUI::Button;
using OvGUI::GraphicButton;
using buttontest::Drawn;

namespace {

// Cells "gb_*": up 20 x 20 at source x 100, down 30 x 20 at 120, over 40 x 30 at 150,
// disabled 20 x 20 at 190. The button sits at (100, 100).
class GraphicButtonTest : public buttontest::DrawTest {
protected:
	void SetUp() override
	{
		DrawTest::SetUp();
		button.setPixAlPos(100, 100);
		button.setGraphic("gb_up", "gb_down", "gb_over", "gb_disabled");
		Add(&button);
		// Parks the pointer away from the button, so that it does not start in the over state.
		MoveTo(500, 500);
	}

	GraphicButton button;
};

TEST_F(GraphicButtonTest, NaturalSizeFollowsTheCellOfTheState)
{
	struct Case {
		int state;
		int width, height, srcLeft;
	};
	for (Case c : {Case{0, 20, 20, 100}, Case{1, 30, 20, 120}, Case{2, 40, 30, 150},
			 Case{3, 20, 20, 190}}) {
		SCOPED_TRACE(c.state);
		button.setState(c.state);
		Frame();
		EXPECT_EQ(button.getPixWidth(), c.width);
		EXPECT_EQ(button.getPixHeight(), c.height);
		EXPECT_TRUE(button.getNaturalSize());
		std::vector<Drawn> d = DrawOnly(button);
		ASSERT_EQ(d.size(), 1u);
		EXPECT_EQ((std::vector<int>{d[0].left, d[0].top, d[0].right, d[0].bottom, d[0].srcLeft}),
			(std::vector<int>{100, 100, 100 + c.width, 100 + c.height, c.srcLeft}));
	}
}

TEST_F(GraphicButtonTest, PointerOverGrowsTheButtonToTheOverCell)
{
	// The point must lie inside the 20 x 20 up cell, because the button has that size until the
	// pointer reaches it.
	MoveTo(105, 105);
	EXPECT_EQ(button.getState(), Button::kStateOver);
	EXPECT_EQ(button.getPixWidth(), 40);
}

TEST_F(GraphicButtonTest, AnExplicitSizeDrawsNoCell)
{
	button.setPixSize(64, 64);
	Frame();
	EXPECT_EQ(button.getPixWidth(), 64);
	EXPECT_FALSE(button.getNaturalSize());
	EXPECT_TRUE(DrawOnly(button).empty());
}

TEST_F(GraphicButtonTest, UnknownCellsDrawNothingAndKeepTheSize)
{
	GraphicButton bare;
	bare.setPixAlPos(300, 300);
	bare.setGraphic("no_such_up", "gb_down", "no_such_over", "no_such_disabled");
	Add(&bare);
	Frame();
	// Without an up cell the button is not sized from its cells at all.
	EXPECT_EQ(bare.getPixWidth(), 100);
	EXPECT_TRUE(DrawOnly(bare).empty());
	// The down cell is the one name that exists, so this state draws a sprite although the up
	// state drew nothing.
	bare.setState(Button::kStateDown);
	EXPECT_EQ(DrawOnly(bare).size(), 1u);
	// The button is local to this test and has to leave the window tree before it is destroyed.
	Remove(&bare);
}

} // namespace
