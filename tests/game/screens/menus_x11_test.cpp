// The main menu, the options dialog and the credits on a real window with the OpenGL back end
// and the demo data, each drawn once and compared with its picture in tests/data/golden.
// Run with QM_UPDATE_GOLDEN=1 to write the pictures anew (then look at them before keeping
// them).
#include "game/screens/creditswindow.h"
#include "game/screens/mainmenu.h"
#include "game/screens/optionswindow.h"
#include "game/screens/profiles.h"
#include "game/realwindow_testutil.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

template <class Screen>
class MenuPictureTest : public gametest::DemoPageTest<Screen> {
protected:
	MenuPictureTest() : gametest::DemoPageTest<Screen>("menus") {}

	void TearDown() override
	{
		Profiles::deleteInstance();
		gametest::DemoPageTest<Screen>::TearDown();
	}

	void expectPicture(char const* file)
	{
		std::vector<TColor32> pixels;
		ASSERT_NO_FATAL_FAILURE(gametest::DrawManagerFrame(this->kWidth, this->kHeight,
			TColor(0, 0, 0, 1), &pixels));
		// Within 2 per channel, but for a handful of edge pixels.
		goldentest::ExpectMatchesGolden(file, this->kWidth, this->kHeight, pixels, 2, 40);
	}
};

using MainMenuPictureTest = MenuPictureTest<MainMenu>;
using OptionsPictureTest = MenuPictureTest<OptionsWindow>;
using CreditsPictureTest = MenuPictureTest<CreditsWindow>;

TEST_F(MainMenuPictureTest, TheMenuWithItsWelcomeLineMatchesItsPicture)
{
	Profiles::instance()->addProfile("Player 1");
	Profiles::instance()->forceActiveProfile();
	for (int i = 0; i < 3; ++i)
		frame();
	ASSERT_TRUE(page->getWelcomeBox()->isVisible());
	expectPicture("menus_mainmenu.png");
}

TEST_F(OptionsPictureTest, TheOptionsDialogMatchesItsPicture)
{
	for (int i = 0; i < 3; ++i)
		frame();
	expectPicture("menus_options.png");
}

TEST_F(CreditsPictureTest, TheCreditsHalfWayUpMatchTheirPicture)
{
	page->setAlwaysActive(true);
	// Eight seconds: 400 pixels up from the bottom edge.
	for (int i = 0; i < 500; ++i)
		frame();
	ASSERT_FALSE(page->isLeaving());
	expectPicture("menus_credits.png");
}

} // namespace
