#include "buttons_testutil.h"

#include "toolkit/widgets/checkbox.h"
#include "toolkit/core/manager.h"

#include <gtest/gtest.h>

using OvGUI::Button;
using OvGUI::CheckBox;
using Log = std::vector<std::string>;
using buttontest::Drawn;

namespace {

// Remembers the selection it saw when the click arrived.
class SelectionListener : public buttontest::LogListener {
public:
	void buttonReleased(Button* b) override
	{
		LogListener::buttonReleased(b);
		seen.push_back(static_cast<CheckBox*>(b)->getSelected());
	}
	std::vector<bool> seen;
};

// A check box at (100, 100); box cells 16 x 16 (up at source x 0, over at 16), the check
// mark 12 x 12 at source x 32; the font is 20 pixels high.
class CheckBoxTest : public buttontest::DrawTest {
protected:
	void SetUp() override
	{
		DrawTest::SetUp();
		// Made after the cells are in the image maps: it looks them up when made.
		box = std::make_unique<buttontest::TextSpy<CheckBox>>();
		box->setFont(&font);
		box->setText("Full screen");
		box->setPixAlPos(100, 100);
		box->setListener(&listener);
		Add(box.get());
		MoveTo(500, 500);
	}

	std::unique_ptr<buttontest::TextSpy<CheckBox>> box;
	SelectionListener listener;
};

TEST_F(CheckBoxTest, ClickTogglesBeforeTheListenerHears)
{
	EXPECT_EQ(box->getListener(), box.get());
	EXPECT_EQ(box->getOwnListener(), &listener);
	Click(105, 105);
	Click(105, 105);
	EXPECT_EQ(listener.seen, (std::vector<bool>{true, false}));
	// Presses are passed on; drags are not.
	EXPECT_EQ(listener.log, (Log{"pressed", "released", "pressed", "released"}));

	listener.log.clear();
	box->setSelected(true);
	EXPECT_TRUE(box->getSelected());
	EXPECT_TRUE(listener.log.empty());
}

TEST_F(CheckBoxTest, SizeFollowsTextAndBox)
{
	EXPECT_EQ(box->getPixWidth(), font.getStringWidth("Full screen") + 16 + CheckBox::kGap);
	EXPECT_EQ(box->getPixHeight(), 20);
}

TEST_F(CheckBoxTest, DrawingPerStateAndSelection)
{
	box->setSelected(true);
	int textX = 100 + 16 + CheckBox::kGap;
	struct Case {
		int state;
		int boxSrc;
		uint8_t markAlpha;
		float textAlpha;
	};
	for (Case c : {Case{0, 0, 255, 1.0f}, Case{2, 16, 255, 1.0f}, Case{3, 16, 127, 0.5f}}) {
		SCOPED_TRACE(c.state);
		box->setState(c.state);
		box->texts.clear();
		std::vector<Drawn> d = DrawOnly(*box);
		ASSERT_EQ(d.size(), 2u);
		// mid = 110; the box 8 above it, the mark 2 right and 2 above the box.
		EXPECT_EQ((std::vector<int>{d[0].left, d[0].top, d[0].srcLeft}),
			(std::vector<int>{100, 102, c.boxSrc}));
		EXPECT_EQ(d[0].colour.Alpha(), 255);
		EXPECT_EQ((std::vector<int>{d[1].left, d[1].top, d[1].srcLeft}),
			(std::vector<int>{102, 100, 32}));
		EXPECT_EQ(d[1].colour.Alpha(), c.markAlpha);
		ASSERT_EQ(box->texts.size(), 1u);
		EXPECT_EQ(box->texts[0].x, textX);
		EXPECT_EQ(box->texts[0].y, 110 - 10);
		EXPECT_FLOAT_EQ(box->texts[0].r, OvGUI::Manager::textColourR);
		EXPECT_FLOAT_EQ(box->texts[0].a, c.textAlpha * OvGUI::Manager::textColourA);
	}
	box->setSelected(false);
	box->setState(Button::kStateUp);
	EXPECT_EQ(DrawOnly(*box).size(), 1u);
}

} // namespace
