// The level-up window on a real window with the OpenGL back end over a session of the demo
// data: the new stats shown with the OK button, read back and compared with the picture kept
// in tests/data/golden. Run with QM_UPDATE_GOLDEN=1 to write the picture anew (then look at
// it before keeping it).
#include "game/session/gamewindow_x11_testutil.h"

#include "game/objects/particleengine.h"
#include "game/screens/levelupwindow.h"
#include "game/story/scriptmanager.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/widgets/textbutton.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

class LevelUpX11Test : public sessiontest::OwnCharactersX11Test {
protected:
	LevelUpX11Test()
		: OwnCharactersX11Test("level-up x11 test",
			  "<characters>\n  <character name=\"corvellin\" player=\"true\"/>\n</characters>\n")
	{
	}

	void TearDown() override
	{
		if (levelUp) {
			manager->getRoot()->removeWindow(levelUp.get());
			levelUp.reset();
		}
		OwnCharactersX11Test::TearDown();
	}

	std::unique_ptr<LevelUpWindow> levelUp;
};

TEST_F(LevelUpX11Test, TheNewStatsWithTheOkButtonMatchTheirPicture)
{
	GameWindow* game = page;
	game->init("", "");
	ASSERT_TRUE(game->isInitialized());
	game->setVisible(false);
	ScriptManager::instance()->setLuaBooleanVariable(LevelUpWindow::kTutorialVariable, false);
	ScriptManager::instance()->setLuaBooleanVariable(LevelUpWindow::kGunsVariable, true);
	levelUp = std::make_unique<LevelUpWindow>();
	levelUp->setVisible(false);
	manager->addWindow(levelUp.get());
	game->showLevelUpWindow(4, 5, 12, 14, 10, 12, 20, 21, 6, 9);

	auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	auto ready = [&] {
		OvGUI::ImageMapCellPair* bar = OvGUI::ImageMaps::instance()->getCell("stat_bar");
		OvGUI::ImageMapCellPair* fill = OvGUI::ImageMaps::instance()->getCell("gui_window_fill");
		return levelUp->getOkButton()->wasVisibleLastUpdate() &&
			hooks.getParticleEngine()->getActiveCount() == 0 && levelUp->getTransition() ==
			nullptr && bar && bar->getImageMap()->isResident() && fill &&
			fill->getImageMap()->isResident();
	};
	do
		frame();
	while (!ready() && std::chrono::steady_clock::now() < deadline);
	ASSERT_TRUE(ready()) << "the window did not settle";
	// The stat bars' pulse rests between its phases.
	frame();

	std::vector<TColor32> pixels;
	ASSERT_NO_FATAL_FAILURE(
		gametest::DrawManagerFrame(kWidth, kHeight, TColor(0.0f, 0.0f, 0.0f, 1.0f), &pixels));
	goldentest::ExpectMatchesGolden("levelup.png", kWidth, kHeight, pixels, 2, 40);
}

} // namespace
