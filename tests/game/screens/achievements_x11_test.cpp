// The achievements screen on a real window with the OpenGL back end over a session of the
// demo data: some awards unlocked, one under the pointer with its name tag, read back and
// compared with the picture kept in tests/data/golden. Run with QM_UPDATE_GOLDEN=1 to write
// the picture anew (then look at it before keeping it).
#include "game/session/gamewindow_x11_testutil.h"

#include "base/event.h"
#include "game/screens/achievementicon.h"
#include "game/screens/achievementswindow.h"
#include "game/story/mouseovertag.h"
#include "game/story/missionmanager.h"
#include "game/story/scriptmanager.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

class AchievementsX11Test : public sessiontest::OwnCharactersX11Test {
protected:
	AchievementsX11Test()
		: OwnCharactersX11Test("achievements x11 test",
			  "<characters>\n  <character name=\"corvellin\" player=\"true\"/>\n</characters>\n")
	{
	}

	void TearDown() override
	{
		if (achievements) {
			manager->getRoot()->removeWindow(achievements.get());
			achievements.reset();
		}
		OwnCharactersX11Test::TearDown();
	}

	std::unique_ptr<AchievementsWindow> achievements;
};

TEST_F(AchievementsX11Test, TheScreenWithANamedAwardMatchesItsPicture)
{
	GameWindow* game = page;
	game->init("", "");
	ASSERT_TRUE(game->isInitialized());
	game->setVisible(false);
	game->setAlwaysActive(false);
	for (char const* m : {"missiontarbes3", "missionparis1", "missionparis8", "missionparis13",
			 "missionrochelle10", "missioncheese2", "missiondungeon9"})
		game->getMissionManager()->completeMission(m);
	ScriptManager::instance()->setLuaBooleanVariable("gotTennisReward", true);

	achievements = std::make_unique<AchievementsWindow>();
	manager->addWindow(achievements.get());
	achievements->init(game);
	achievements->setVisible(true);
	achievements->setAlwaysActive(true);
	AchievementIcon* named = achievements->getIcon("cheese");
	ASSERT_TRUE(named && named->isUnlocked());

	auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	auto ready = [&] {
		OvGUI::ImageMapCellPair* fill = OvGUI::ImageMaps::instance()->getCell("gui_window_fill");
		OvGUI::ImageMapCellPair* award = named->getImage();
		return achievements->wasVisibleLastUpdate() && fill &&
			fill->getImageMap()->isResident() && award && award->getImageMap()->isResident();
	};
	do
		frame();
	while (!ready() && std::chrono::steady_clock::now() < deadline);
	ASSERT_TRUE(ready()) << "the screen's pictures did not load";

	TEvent move{TEvent::kMouseMove, 0, (named->getLeft() + named->getRight()) / 2,
		(named->getTop() + named->getBottom()) / 2, 0};
	manager->handleEvent(move);
	// Grown to full size.
	for (int i = 0; i < 10; ++i)
		frame();
	ASSERT_TRUE(achievements->getTag()->isVisible());

	std::vector<TColor32> pixels;
	ASSERT_NO_FATAL_FAILURE(
		gametest::DrawManagerFrame(kWidth, kHeight, TColor(0.0f, 0.0f, 0.0f, 1.0f), &pixels));
	// Within 2 per channel, but for a handful of edge pixels.
	goldentest::ExpectMatchesGolden("achievements.png", kWidth, kHeight, pixels, 2, 40);
}

} // namespace
