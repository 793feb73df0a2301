// The HUD of a session in a fight on a real window with the OpenGL back end, over the demo
// data: the hero low on health at the peak of his bar's throb with the screen tinted red, the
// experience bar shown after a gain, and a wounded brigand under the pointer with his name
// tag and mini health bar. Compared with the picture kept in tests/data/golden; run with
// QM_UPDATE_GOLDEN=1 to write it anew (then look at it before keeping it).
#include "game/session/gamewindow_x11_testutil.h"
#include "game/session/session_end.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/characters/experiencesystem.h"
#include "game/session/highlighteddisplay.h"
#include "game/story/mouseovertag.h"
#include "game/session/playerhealthbar.h"
#include "game/session/xpprogressdisplay.h"
#include "game/characters/camera.h"
#include "game/session/gamewindow.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/input.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class HudX11Test : public sessiontest::OwnCharactersX11Test {
protected:
	HudX11Test()
		: OwnCharactersX11Test("hud x11 test",
			  "<characters>\n  <character name=\"corvellin\" player=\"true\"/>\n"
			  "  <character name=\"brigand1\" displayname=\"brigand\"/>\n</characters>\n")
	{
	}
};

TEST_F(HudX11Test, TheThrobTheExperienceBarAndAPointedBrigandMatchTheirPicture)
{
	GameWindow* game = page;
	game->init("", "");
	ASSERT_TRUE(game->isInitialized());
	CharacterElement* hero = game->getPlayerCharacter();
	CharacterManager* roster = game->getCharacterManager();
	CharacterElement* brigand = roster->getCharacter("brigand1");
	ASSERT_TRUE(hero && brigand);
	Level* level = game->getActiveLevel();
	int const x = int(GameWindow::kNewGameX);
	int const y = int(GameWindow::kNewGameY);
	// Out of the brigand's reach, so that he keeps to himself.
	roster->placeCharacter(hero, level, x, y);
	roster->placeCharacter(brigand, level, x + 300, y);
	game->getCamera()->setFollowCharacter(nullptr, true);
	game->getCamera()->setCameraTo(x + 150, y);
	hero->setHitPointsRatioFull(0.15);
	brigand->setHitPointsRatioFull(0.6);
	for (int i = 0; i < 5; ++i)
		frame();
	ExperienceSystem::instance()->addExperience(10);
	OvGUI::Vector2d const over = brigand->getPos() + OvGUI::Vector2d(0, -35);
	OvGUI::Input::instance()->messageMouseMove(game->spriteToScreenX(over.x),
		game->spriteToScreenY(over.y));
	frame();
	ASSERT_EQ(game->getHighlightedElement(), brigand);

	// Frames until the bar is shown and the throb holds at its peak, the pictures loaded.
	PlayerHealthBar* health = game->getHealthBar();
	XPProgressDisplay* xp = game->getXPProgressDisplay();
	OvGUI::ImageMapCellPair* cell = OvGUI::ImageMaps::instance()->getCell("xp_bar_middle");
	ASSERT_NE(cell, nullptr);
	auto ready = [&] {
		return xp->getState() == XPProgressDisplay::kShown && health->getPhase() == 1 &&
			cell->getImageMap()->isResident() &&
			xp->getBar()->getDisplayRatioFull() > xp->getBar()->getActualRatioFull() - 0.01;
	};
	for (int i = 0; i < 600 && !ready(); ++i)
		frame();
	ASSERT_TRUE(ready());
	EXPECT_TRUE(game->getHighlightedDisplay()->getHighlightedTag()->isVisible());

	std::vector<TColor32> pixels;
	ASSERT_NO_FATAL_FAILURE(
		gametest::DrawManagerFrame(kWidth, kHeight, TColor(0.0f, 0.0f, 0.0f, 1.0f), &pixels));
	goldentest::ExpectMatchesGolden("hud_fight.png", kWidth, kHeight, pixels, 2, 40);
}

} // namespace
