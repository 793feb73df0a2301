#include "buttons_testutil.h"

#include "toolkit/widgets/graphicbutton.h"
#include "toolkit/widgets/slider.h"

#include <gtest/gtest.h>

#include <cmath>

using OvGUI::Button;
using OvGUI::Slider;
using Log = std::vector<std::string>;
using buttontest::Drawn;

namespace {

// A 100 x 24 slider at (100, 100) with a 20 x 24 handle: the handle travels from x -2
// (value 0) to 83 (value 1), 85 pixels.
class SliderTest : public buttontest::DrawTest {
protected:
	void SetUp() override
	{
		DrawTest::SetUp();
		slider = std::make_unique<Slider>();
		slider->setPixAlPos(100, 100);
		slider->setListener(&listener);
		Add(slider.get());
		MoveTo(500, 500);
	}

	int HandleX() { return slider->getHandle()->getPixPosX(); }

	std::unique_ptr<Slider> slider;
	buttontest::LogListener listener;
};

TEST_F(SliderTest, NewSliderIsHalfWayAndQuiet)
{
	EXPECT_EQ(slider->getSliderValue(), 0.5);
	EXPECT_EQ(slider->getPixWidth(), 100);
	EXPECT_EQ(slider->getPixHeight(), 24);
	EXPECT_EQ(slider->getHandle()->getPixWidth(), 20);
	EXPECT_TRUE(slider->getHandle()->isDragButton());
	Frame();
	Frame();
	EXPECT_TRUE(listener.log.empty());
}

TEST_F(SliderTest, ValueToHandlePosition)
{
	struct Case {
		double value;
		double stored;
		int x;
	};
	Case const cases[] = {{0.0, 0.0, -2}, {1.0, 1.0, 83}, {0.5, 0.5, 41}, {1.7, 1.0, 83},
		{-3.0, 0.0, -2}, {0.25, 0.25, 19}, {std::nan(""), 0.0, -2}};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.value);
		slider->setSliderValue(c.value);
		EXPECT_EQ(slider->getSliderValue(), c.stored);
		Frame();
		EXPECT_EQ(HandleX(), c.x);
		EXPECT_EQ(slider->getHandle()->getPixPosY(), 0);
	}
}

TEST_F(SliderTest, EveryChangeIsReportedOnceAtTheNextUpdate)
{
	slider->setSliderValue(1.7);
	EXPECT_TRUE(listener.log.empty());
	Frame();
	EXPECT_EQ(listener.log, (Log{"slider"}));
	Frame();
	slider->setSliderValue(1.0);
	Frame();
	EXPECT_EQ(listener.log, (Log{"slider"}));
	EXPECT_EQ(slider->getReportedValue(), 1.0);
}

TEST_F(SliderTest, PressOnTheTrackCentresTheHandleAndItFollows)
{
	// Slider x 20, left of the handle: value (20 - 10 + 2) / 85; the handle's centre lands
	// under the pointer in the same frame.
	Down(120, 110);
	EXPECT_DOUBLE_EQ(slider->getSliderValue(), 12.0 / 85.0);
	EXPECT_EQ(HandleX(), 10);
	MoveTo(170, 110);
	EXPECT_DOUBLE_EQ(slider->getSliderValue(), 62.0 / 85.0);
	EXPECT_EQ(HandleX(), 60);
	Frame();
	// Held beyond the ends it stops there.
	MoveTo(20, 110);
	EXPECT_EQ(slider->getSliderValue(), 0.0);
	MoveTo(700, 110);
	EXPECT_EQ(slider->getSliderValue(), 1.0);
	Up(700, 110);
	EXPECT_EQ(listener.log, (Log{"slider", "slider", "slider", "slider"}));
}

TEST_F(SliderTest, GrabbedHandleKeepsTheGrabbedPointUnderThePointer)
{
	Frame();
	ASSERT_EQ(HandleX(), 41);
	// Grab the handle 5 pixels into it (screen x 146): it stays where it is (value 0.5 put
	// it at x 41, which is the value 43 / 85). Then move 17 pixels right.
	Down(146, 110);
	EXPECT_DOUBLE_EQ(slider->getSliderValue(), 43.0 / 85.0);
	EXPECT_EQ(HandleX(), 41);
	MoveTo(163, 110);
	EXPECT_DOUBLE_EQ(slider->getSliderValue(), 60.0 / 85.0);
	EXPECT_EQ(HandleX(), 58);
}

TEST_F(SliderTest, StrayingFarAboveOrBelowPutsTheValueBack)
{
	Frame();
	Down(146, 110);
	MoveTo(180, 110);
	ASSERT_NE(slider->getSliderValue(), 0.5);
	// The slider's top is at 100; the pointer at 1101 is 1001 below it. The value goes
	// back to the one of the handle's place at the press.
	MoveTo(180, 1101);
	EXPECT_DOUBLE_EQ(slider->getSliderValue(), 43.0 / 85.0);
	MoveTo(180, 1100);
	EXPECT_DOUBLE_EQ(slider->getSliderValue(), 77.0 / 85.0);
}

// A slider no wider than its handle has nowhere to slide: the pointer gives value 0, never
// the result of a division by zero or by a negative length.
TEST_F(SliderTest, NoWiderThanItsHandleGivesZero)
{
	for (int width : {20, 15, 10}) {
		SCOPED_TRACE(width);
		slider->setPixSize(width, 24);
		slider->setSliderValue(0.5);
		Frame();
		EXPECT_EQ(slider->buttonPosToValue(7), 0.0);
		Down(100 + width / 2, 110);
		Frame();
		EXPECT_EQ(slider->getSliderValue(), 0.0);
		Up(100 + width / 2, 110);
		EXPECT_FALSE(std::isnan(slider->getSliderValue()));
	}
}

TEST_F(SliderTest, DrawsTheTrackThenTheHandle)
{
	Frame();
	std::vector<Drawn> d = DrawOnly(*slider);
	// Left cap 6 wide, right cap 8: the middle (16 wide) spans x 106..192 in
	// (192 - 106) / 16 + 1 = 6 tiles, the last cut to 6 pixels; all at y 100 + 12 - 5.
	ASSERT_EQ(d.size(), 9u);
	EXPECT_EQ((std::vector<int>{d[0].left, d[0].top, d[0].srcLeft}),
		(std::vector<int>{100, 107, 64}));
	for (int i = 0; i < 6; ++i) {
		EXPECT_EQ(d[1 + i].left, 106 + 16 * i);
		EXPECT_EQ(d[1 + i].top, 107);
		EXPECT_EQ(d[1 + i].right, i < 5 ? 122 + 16 * i : 192);
	}
	EXPECT_EQ((std::vector<int>{d[7].left, d[7].top, d[7].srcLeft}),
		(std::vector<int>{192, 107, 86}));
	// The handle, up, at x 100 + 41.
	EXPECT_EQ((std::vector<int>{d[8].left, d[8].top, d[8].srcLeft}),
		(std::vector<int>{141, 100, 0}));
}

} // namespace
