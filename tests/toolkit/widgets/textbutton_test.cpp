#include "buttons_testutil.h"

#include "toolkit/core/manager.h"
#include "toolkit/widgets/textbutton.h"

#include <gtest/gtest.h>

using OvGUI::Button;
using OvGUI::TextButton;
using buttontest::Drawn;

namespace {

// A 100 x 36 text button at (100, 100). Its caps are 12 and 15 pixels wide and its fill 20,
// so the fill needs (100 - 27) / 20 + 1 = 4 tiles from x 112, the last cut at the right cap
// (x 185). Cells of state up lie at source y 0, down at 40, over at 80.
class TextButtonTest : public buttontest::DrawTest {
protected:
	void SetUp() override
	{
		DrawTest::SetUp();
		button = std::make_unique<buttontest::TextSpy<TextButton>>();
		button->setPixAlPos(100, 100);
		button->setPixSize(100, 20);
		button->setText("OK");
		button->setFont(&font);
		Add(button.get());
		Frame();
	}

	std::unique_ptr<buttontest::TextSpy<TextButton>> button;
};

TEST_F(TextButtonTest, HeightIsAlwaysThirtySix)
{
	EXPECT_EQ(button->getPixHeight(), 36);
	button->setPixHeight(50);
	EXPECT_EQ(button->getPixHeight(), 36);
	EXPECT_EQ(button->getPixWidth(), 100);
}

TEST_F(TextButtonTest, TilesTheFillBetweenTheCapsPerState)
{
	struct Case {
		int state;
		int srcTop;
	};
	for (Case c : {Case{0, 0}, Case{1, 40}, Case{2, 80}, Case{3, 0}}) {
		SCOPED_TRACE(c.state);
		button->setState(c.state);
		std::vector<Drawn> d = DrawOnly(*button);
		ASSERT_EQ(d.size(), 6u);
		// Four fill tiles, the last cut to the 13 pixels left before the right cap.
		int const tileLeft[4] = {112, 132, 152, 172};
		int const tileRight[4] = {132, 152, 172, 185};
		for (int i = 0; i < 4; ++i) {
			EXPECT_EQ(d[i].left, tileLeft[i]);
			EXPECT_EQ(d[i].right, tileRight[i]);
			EXPECT_EQ(d[i].top, 100);
			EXPECT_EQ(d[i].srcLeft, 12);
			EXPECT_EQ(d[i].srcRight, i < 3 ? 32 : 25);
			EXPECT_EQ(d[i].srcTop, c.srcTop);
		}
		EXPECT_EQ((std::vector<int>{d[4].left, d[4].top, d[4].right, d[4].srcLeft, d[4].srcTop}),
			(std::vector<int>{100, 100, 112, 0, c.srcTop}));
		EXPECT_EQ((std::vector<int>{d[5].left, d[5].top, d[5].right, d[5].srcLeft, d[5].srcTop}),
			(std::vector<int>{185, 100, 200, 32, c.srcTop}));
	}
	// The clip is switched off again for the other users of the shared map.
	EXPECT_FALSE(OvGUI::ImageMaps::instance()->get("buttontest")->isClipOn());
}

TEST_F(TextButtonTest, NarrowFillCellsAndMissingCells)
{
	// Narrower than its caps: one fill tile, wholly clipped away, and the two caps.
	button->setPixWidth(20);
	std::vector<Drawn> d = DrawOnly(*button);
	ASSERT_EQ(d.size(), 2u);
	EXPECT_EQ(d[0].left, 100);
	EXPECT_EQ(d[1].left, 105);

	// A button made while the image maps lack its cells draws no cells, only its label.
	OvGUI::ImageMaps::deleteInstance();
	buttontest::TextSpy<TextButton> bare;
	bare.setFont(&font);
	bare.setPixSize(100, 36);
	Add(&bare);
	Frame();
	EXPECT_TRUE(DrawOnly(bare).empty());
	EXPECT_EQ(bare.texts.size(), 2u);
	Remove(&bare);
}

// The label is centred (less 2 pixels) and one pixel high; pressed it moves one pixel right
// and down. Its shadow lies one pixel right and down of it. Disabled, it is half as dark.
TEST_F(TextButtonTest, LabelAndShadowPlacesAndColours)
{
	int width = font.getStringWidth("OK");
	ASSERT_GT(width, 0);
	int x = 100 + (100 - width) / 2 - 2;
	int y = 100 + (36 - 20) / 2 - 1;
	struct Case {
		int state;
		int dx, dy;
		float dim;
	};
	for (Case c : {Case{0, 0, -1, 1}, Case{1, 1, 0, 1}, Case{2, 0, -1, 1}, Case{3, 0, -1, 0.5f}}) {
		SCOPED_TRACE(c.state);
		button->texts.clear();
		button->setState(c.state);
		DrawOnly(*button);
		ASSERT_EQ(button->texts.size(), 2u);
		buttontest::Text const& shadow = button->texts[0];
		buttontest::Text const& label = button->texts[1];
		EXPECT_EQ(label.text, "OK");
		EXPECT_EQ(label.x, x + c.dx);
		EXPECT_EQ(label.y, y + c.dy);
		EXPECT_EQ(shadow.x, label.x + 1);
		EXPECT_EQ(shadow.y, label.y + 1);
		EXPECT_FLOAT_EQ(shadow.r, OvGUI::Manager::textShadowColourR);
		EXPECT_FLOAT_EQ(shadow.b, OvGUI::Manager::textShadowColourB);
		EXPECT_FLOAT_EQ(label.r, OvGUI::Manager::textColourR * c.dim);
		EXPECT_FLOAT_EQ(label.g, OvGUI::Manager::textColourG * c.dim);
		EXPECT_FLOAT_EQ(label.a, OvGUI::Manager::textColourA);
	}
}

TEST_F(TextButtonTest, OpacityMultipliesEveryAlpha)
{
	button->setOpacitySelf(0.5);
	Frame();
	std::vector<Drawn> d = DrawOnly(*button);
	ASSERT_FALSE(d.empty());
	for (Drawn const& part : d)
		EXPECT_EQ(part.colour.Alpha(), 127);
	ASSERT_EQ(button->texts.size(), 2u);
	EXPECT_FLOAT_EQ(button->texts[0].a, 0.5f * OvGUI::Manager::textShadowColourA);
	EXPECT_FLOAT_EQ(button->texts[1].a, 0.5f * OvGUI::Manager::textColourA);
}

TEST_F(TextButtonTest, ManagerDialogButtonsAreThirtySixHigh)
{
	EXPECT_EQ(M()->getOkButton()->getPixWidth(), 110);
	EXPECT_EQ(M()->getOkButton()->getPixHeight(), 36);
	EXPECT_EQ(M()->getYesButton()->getPixWidth(), 160);
}

} // namespace
