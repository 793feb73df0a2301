// The game screen of a session over the demo data on a real window with the OpenGL back end:
// the level where a new game starts, with the HUD over it, read back and compared with the
// picture kept in tests/data/golden. Run with QM_UPDATE_GOLDEN=1 to write the picture anew
// (then look at it before keeping it).
//
// The session's characters come from a list of the test's own that holds only the player,
// who is placed nowhere by an empty session: the picture shows the level and the HUD only,
// whatever characters the demo data gains.
#include "game/session/gamewindow_x11_testutil.h"
#include "game/session/session_end.h"

#include "files/file.h"
#include "game/characters/camera.h"
#include "game/session/gamewindow.h"
#include "platform/soundmanagerdata.h"
#include "sound/soundmanager.h"
#include "toolkit/widgets/graphicbutton.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemaps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class GameWindowX11Test : public sessiontest::OwnCharactersX11Test {
protected:
	GameWindowX11Test()
		: OwnCharactersX11Test("game window x11 test",
			  "<characters>\n  <character name=\"corvellin\" player=\"true\"/>\n</characters>\n")
	{
	}
};

TEST_F(GameWindowX11Test, TheStartLevelWithTheHudMatchesItsPicture)
{
	GameWindow* game = page;
	game->init("", "");
	ASSERT_TRUE(game->isInitialized());
	ASSERT_NE(game->getActiveLevel(), nullptr);
	CharacterElement* player = game->getPlayerCharacter();
	ASSERT_NE(player, nullptr);
	// The view rests where a new game starts.
	game->getCamera()->setFollowCharacter(nullptr, true);
	game->getCamera()->setCameraTo(GameWindow::kNewGameX, GameWindow::kNewGameY);

	// Frames until the HUD has taken its places and its pictures are loaded; a loaded machine
	// may take long, but not this long.
	auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	auto ready = [&] {
		OvGUI::GraphicButton* pause = game->getExitButton();
		OvGUI::ImageMapCellPair* cell = OvGUI::ImageMaps::instance()->getCell("gui_pause_up");
		return pause->wasVisibleLastUpdate() && pause->getAbsPixPosX() == 10 &&
			pause->getAbsPixPosY() == kHeight - 3 - pause->getPixHeight() && cell &&
			cell->getImageMap()->isResident();
	};
	do
		frame();
	while (!ready() && std::chrono::steady_clock::now() < deadline);
	ASSERT_TRUE(ready()) << "the HUD did not settle";
	frame();
	EXPECT_EQ(game->getActiveLevelName(), str(GameWindow::kStartLevel));

	std::vector<TColor32> pixels;
	ASSERT_NO_FATAL_FAILURE(
		gametest::DrawManagerFrame(kWidth, kHeight, TColor(0.0f, 0.0f, 0.0f, 1.0f), &pixels));
	// Within 2 per channel, but for a handful of edge pixels.
	goldentest::ExpectMatchesGolden("gamewindow_hud.png", kWidth, kHeight, pixels, 2, 40);
}

} // namespace
