// The logo screens on a real window with the OpenGL back end and the demo data, on the fake
// clock: the developer's logo fully shown, centred on black, compared with the picture kept in
// tests/data/golden (QM_UPDATE_GOLDEN=1 writes it anew; look at it before keeping it); then
// the distributor's logo, with only its picture in memory.
#include "game/realwindow_testutil.h"

#include "game/screens/logoscreens.h"
#include "game/screens/profiles.h"
#include "toolkit/core/transition.h"

namespace {

class LogoScreensX11Test : public gametest::DemoPageTest<LogoScreens> {
protected:
	LogoScreensX11Test() : DemoPageTest("logos") {}

	void TearDown() override
	{
		gametest::DemoPageTest<LogoScreens>::TearDown();
		Profiles::deleteInstance();
	}

	// Frames of 16 ms for the time.
	void run(double seconds)
	{
		for (int i = 0; i < int(seconds / 0.016 + 0.5); ++i)
			frame();
	}
};

TEST_F(LogoScreensX11Test, EachLogoShowsCentredOnBlackInTurn)
{
	// Shown as the start-up shows it.
	page->setVisible(false);
	auto* show = new OvGUI::Transition();
	show->setType(1);
	show->setTotalTime(0);
	page->setTransition(show);
	run(1.2);
	ASSERT_EQ(page->getCurrent(), 0);
	ASSERT_TRUE(page->getLogo(0)->hasImage()) << "the demo data's orvanelogo";
	EXPECT_DOUBLE_EQ(page->getLogo(0)->getAlpha(), 1.0);

	std::vector<TColor32> pixels;
	ASSERT_NO_FATAL_FAILURE(
		gametest::DrawManagerFrame(kWidth, kHeight, TColor(0, 0, 0, 1), &pixels));
	goldentest::ExpectMatchesGolden("logoscreens.png", kWidth, kHeight, pixels, 2, 40);

	// 4 s in: the second logo, the first one's picture let go.
	run(4.0);
	EXPECT_EQ(page->getCurrent(), 1);
	EXPECT_FALSE(page->getLogo(0)->hasImage());
	EXPECT_TRUE(page->getLogo(1)->hasImage()) << "distributorlogo/distributor_logo";
}

} // namespace
