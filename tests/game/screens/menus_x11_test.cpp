// The main menu, the options dialog and the credits on a real window with the OpenGL back end
// and the demo data, each drawn once and compared with its picture in tests/data/golden.
// Run with QM_UPDATE_GOLDEN=1 to write the pictures anew (then look at them before keeping
// them).
#include "game/screens/creditswindow.h"
#include "game/screens/mainmenu.h"
#include "game/screens/optionswindow.h"
#include "game/screens/profiles.h"
#include "game/realwindow_testutil.h"
#include "toolkit/pictures/chunkedimage.h"
#include "toolkit/files/pathnames.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The title lettering is the game screen's picture too, which draws it 50 pixels up: on the
// menu, further left and up, every part of it still shows, and none lies under the welcome
// line, whose dark text stands on a light ground.
TEST_F(MainMenuPictureTest, TheTitleIsWhollySeenAndTheWelcomeLineReadable)
{
	Profiles::instance()->addProfile("Player 1");
	Profiles::instance()->forceActiveProfile();
	for (int i = 0; i < 3; ++i)
		frame();
	OvGUI::Window* welcome = page->getWelcomeBox();
	ASSERT_TRUE(welcome->isVisible());

	// The lettering alone, at the picture's own corner on black.
	OvGUI::ChunkedImage title(OvGUI::Pathnames::instance()->getGraphics(), "sabrenautstitle");
	TRenderer* renderer = TRenderer::GetInstance();
	ASSERT_TRUE(renderer->BeginDraw(false));
	renderer->FillRect(TURect(0, 0, kWidth, kHeight), TColor(0, 0, 0, 1));
	ASSERT_TRUE(renderer->Begin2d());
	title.blitAlphaRectFx(0, 0, 1.0f);
	renderer->End2d();
	std::vector<TColor32> const lettering = goldentest::ReadFrame(0, 0, kWidth, kHeight);
	renderer->EndDraw(false);
	int left = kWidth, top = kHeight, right = -1, bottom = -1;
	for (int y = 0; y < kHeight; ++y)
		for (int x = 0; x < kWidth; ++x) {
			TColor32 const c = lettering[size_t(y) * kWidth + size_t(x)];
			if (c.Red() + c.Green() + c.Blue() <= 6)
				continue;
			left = std::min(left, x);
			right = std::max(right, x);
			top = std::min(top, y);
			bottom = std::max(bottom, y);
			// On the menu this pixel lands here: not on the welcome line.
			int const mx = x - MainMenu::kTitleLeftOffset + page->getLeft();
			int const my = y - MainMenu::kTitleUpOffset + page->getTop();
			if (mx >= welcome->getLeft() && mx < welcome->getRight() && my >= welcome->getTop() &&
			    my < welcome->getBottom()) {
				ADD_FAILURE() << "the title lies under the welcome line at " << mx << ", " << my;
				y = kHeight;
				break;
			}
		}
	ASSERT_GE(right, 0) << "the title is drawn";
	EXPECT_GE(left - MainMenu::kTitleLeftOffset, 0) << "cut at the menu's left edge";
	EXPECT_GE(top - MainMenu::kTitleUpOffset, 0) << "cut at the menu's top edge";
	EXPECT_LT(right - MainMenu::kTitleLeftOffset, kWidth);
	EXPECT_LT(bottom, kHeight);

	// Under the welcome line at least half of the pixels are light; the text is dark.
	std::vector<TColor32> menu;
	ASSERT_NO_FATAL_FAILURE(gametest::DrawManagerFrameRect(kWidth, kHeight, TColor(0, 0, 0, 1),
		welcome->getLeft(), welcome->getTop(), welcome->getRight(), welcome->getBottom(), &menu));
	int light = 0;
	int dark = 0;
	for (TColor32 const& c : menu) {
		int const luma = (2 * c.Red() + 5 * c.Green() + c.Blue()) / 8;
		light += luma >= 170 ? 1 : 0;
		dark += luma <= 60 ? 1 : 0;
	}
	EXPECT_GE(2 * light, int(menu.size())) << "a light ground";
	EXPECT_GT(dark, 0) << "dark letters";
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
