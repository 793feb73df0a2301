// The game screen of a session over the demo data on a real window with the OpenGL back end:
// the level where a new game starts, with the HUD over it; a game loaded in the inn, the view
// on the hero; the inn after the view moved, black beyond its ground; the notice of a save
// that failed. Each read back and compared with the picture kept in tests/data/golden. Run
// with QM_UPDATE_GOLDEN=1 to write the picture anew (then look at it before keeping it).
//
// The session's characters come from a list of the test's own that holds only the player,
// who is placed nowhere by an empty session: the picture shows the level and the HUD only,
// whatever characters the demo data gains.
#include "game/session/gamewindow_x11_testutil.h"
#include "game/session/session_end.h"

#include "files/file.h"
#include "game/characters/camera.h"
#include "game/characters/charactermanager.h"
#include "game/levels/level.h"
#include "game/session/gamewindow.h"
#include "game/story/scriptmanager.h"
#include "script/script.h"
#include "platform/soundmanagerdata.h"
#include "sound/soundmanager.h"
#include "toolkit/widgets/graphicbutton.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemaps.h"
#include "base/event.h"
#include "support/logexpect.h"
#include "support/readonlyfolder.h"
#include "support/xclipboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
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

	// Frames until the view is as asked, the HUD shows and every picture the game keeps is
	// loaded (a loaded machine may take long, but not this long); whether all of it came.
	bool settle(std::function<bool()> const& view)
	{
		auto ready = [&] {
			if (!view() || !page->getExitButton()->wasVisibleLastUpdate())
				return false;
			for (auto const& [name, map] : OvGUI::ImageMaps::instance()->getImageMaps())
				if (map->isAlwaysNeeded() && !map->isResident())
					return false;
			return true;
		};
		auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
		do
			frame();
		while (!ready() && std::chrono::steady_clock::now() < deadline);
		return ready();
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

// The next start of a game saved in the inn: the view is on the hero, in the inn.
TEST_F(GameWindowX11Test, AGameLoadedInTheInnShowsTheHeroThere)
{
	GameWindow* game = page;
	game->init("", "");
	game->getCharacterManager()->placeCharacter(game->getPlayerCharacter(),
		game->getLevel("tarbesinn"), 0, 120);
	ScriptManager::instance()->getCharacterScript()->DoLuaString("save('inn')");
	game->finish();
	game->init("", "inn");
	CharacterElement* hero = game->getPlayerCharacter();
	ASSERT_NE(hero, nullptr);
	ASSERT_TRUE(settle([&] {
		return game->getCamera()->getFollowCharacter() == hero &&
			game->getCamera()->getPos() == hero->getCameraFollowPos();
	})) << "the view did not settle on the hero or the pictures did not load";
	EXPECT_EQ(game->getActiveLevelName(), str("tarbesinn"));

	// The middle of the screen, the hero and the floor round him.
	std::vector<TColor32> pixels;
	ASSERT_NO_FATAL_FAILURE(gametest::DrawManagerFrameRect(kWidth, kHeight,
		TColor(0.0f, 0.0f, 0.0f, 1.0f), 200, 150, 600, 450, &pixels));
	goldentest::ExpectMatchesGolden("gamewindow_loaded_inn.png", 400, 300, pixels, 2, 40);
}

// The view moved away from the hero in the inn, a level smaller than the screen: all around
// the inn's ground the screen is black, whatever the drawing buffer held before (magenta here,
// standing for the streaks and ghosts that earlier frames leave there).
TEST_F(GameWindowX11Test, AroundTheInnsGroundTheScreenIsBlackAfterTheViewMoves)
{
	GameWindow* game = page;
	game->init("", "");
	Level* inn = game->getLevel("tarbesinn");
	CharacterElement* player = game->getPlayerCharacter();
	ASSERT_TRUE(inn && player);
	game->getCharacterManager()->placeCharacter(player, inn, 0, 120);
	Camera* camera = game->getCamera();
	// Towards the inn's south-east corner: its ground ends at x 320 and y 240, so the screen
	// shows it up to 420 and 340.
	OvGUI::Vector2d const corner(300, 200);
	game->setActiveLevel(inn);
	camera->setFollowCharacter(nullptr, true);
	camera->setCameraTo(0, 120);
	frame();
	ASSERT_TRUE(camera->panCameraTo(corner, 600, false));
	ASSERT_TRUE(settle([&] { return game->getActiveLevel() == inn && camera->getPos() == corner; }))
		<< "the view did not arrive or the pictures did not load";

	std::vector<TColor32> pixels;
	ASSERT_NO_FATAL_FAILURE(
		gametest::DrawManagerFrame(kWidth, kHeight, TColor(1.0f, 0.0f, 1.0f, 1.0f), &pixels));
	// East and south of the ground, nothing but black (above the HUD's row of buttons, where
	// the hero's weapons stand at the bottom right).
	struct Strip {
		char const* where;
		int left, top, right, bottom;
	} const strips[] = {
		{"east of the ground", 440, 0, kWidth, 540},
		{"south of the ground", 220, 400, 440, kHeight},
	};
	for (Strip const& strip : strips) {
		SCOPED_TRACE(strip.where);
		int lit = 0;
		for (int y = strip.top; y < strip.bottom; ++y)
			for (int x = strip.left; x < strip.right; ++x) {
				TColor32 const p = pixels[size_t(y) * kWidth + size_t(x)];
				lit += p.Red() || p.Green() || p.Blue() ? 1 : 0;
			}
		EXPECT_EQ(lit, 0);
	}
	goldentest::ExpectMatchesGolden("gamewindow_inn_moved.png", kWidth, kHeight, pixels, 2, 40);
}

// A save that fails is shown to the player at the top of the game screen: the game's
// parchment tag with the reason in the game's dark letters, legible over the level; a save
// that succeeds shows nothing there. The notice is compared with its picture.
TEST_F(GameWindowX11Test, AFailedSaveIsShownOnTheGameScreen)
{
	ASSERT_NO_FATAL_FAILURE(startResting({"gui_pause_up", "tile_mouse_over_tag_b_topleft",
		"tile_mouse_over_tag_b_top", "tile_mouse_over_tag_b_bottomright"}));
	// The saves go to the player folder that all the tests of the program share: the session
	// ends with the test, every file it wrote goes with it, and one that was there before
	// (another test's save of the same player) gets its bytes back.
	fs::path const folder(TFile::mUserDir.c_str());
	auto files = [&folder] {
		std::map<std::string, std::string> found;
		for (auto const& entry : fs::directory_iterator(folder)) {
			if (!entry.is_regular_file())
				continue;
			std::ifstream in(entry.path(), std::ios::binary);
			found[entry.path().filename().string()].assign(std::istreambuf_iterator<char>(in), {});
		}
		return found;
	};
	struct AtTheEnd {
		std::function<void()> run;
		~AtTheEnd() { run(); }
	} const cleanUp{[&, before = files()] {
		page->finish();
		std::map<std::string, std::string> const after = files();
		for (auto const& entry : after)
			if (!before.count(entry.first))
				TFile::DeleteFile(str("user:") + entry.first.c_str());
		for (auto const& [name, bytes] : before) {
			auto const now = after.find(name);
			if (now == after.end() || now->second != bytes)
				std::ofstream(folder / name, std::ios::binary | std::ios::trunc) << bytes;
		}
		Profiles::deleteInstance();
	}};
	Profiles::instance()->addProfile("Player 1");
	Profiles::instance()->forceActiveProfile();
	// The top of the screen, where the notice shows.
	constexpr int kLeft = 150;
	constexpr int kTop = 30;
	constexpr int kRight = 650;
	constexpr int kBottom = 130;
	struct Look {
		int parchment = 0; // pixels of the tag's back
		int letters = 0;   // dark pixels among them (the text)
	};
	std::vector<TColor32> pixels;
	auto look = [&] {
		pixels.clear();
		gametest::DrawManagerFrameRect(kWidth, kHeight, TColor(0.0f, 0.0f, 0.0f, 1.0f), kLeft,
			kTop, kRight, kBottom, &pixels);
		Look seen;
		int const width = kRight - kLeft;
		for (int y = 0; y < kBottom - kTop; ++y) {
			bool inTag = false;
			for (int x = 0; x < width; ++x) {
				TColor32 const p = pixels[size_t(y) * size_t(width) + size_t(x)];
				bool const back = std::abs(p.Red() - 233) <= 6 && std::abs(p.Green() - 225) <= 6 &&
					std::abs(p.Blue() - 196) <= 6;
				seen.parchment += back ? 1 : 0;
				inTag = inTag || back;
				seen.letters += inTag && p.Red() < 120 && p.Green() < 120 && p.Blue() < 120 ? 1 : 0;
			}
		}
		return seen;
	};
	frame();
	Look const before = look();
	page->autosave();
	frame();
	EXPECT_FALSE(page->isSaveNoticeShown());
	Look const saved = look();
	EXPECT_EQ(saved.parchment, before.parchment) << "a save that succeeded shows nothing";

	{
		testsupport::TReadOnlyFolder readOnly(TFile::mUserDir.c_str());
		TExpectLogErrors failed("could not be written", TExpectLogErrors::kOneOrMore);
		page->autosave();
	}
	frame();
	ASSERT_TRUE(page->isSaveNoticeShown());
	Look const told = look();
	// A tag of two lines of text across most of the middle of the screen's top.
	EXPECT_GT(told.parchment - before.parchment, 8000);
	EXPECT_GT(told.letters, 600);
	goldentest::ExpectMatchesGolden("gamewindow_save_failed.png", kRight - kLeft, kBottom - kTop,
		pixels, 2, 40);
}

// The developer's key N puts the pointer's place in the level, x and y on two lines, on the
// system clipboard, where another program can paste it.
TEST_F(GameWindowX11Test, KeyNCopiesThePointersLevelPositionToTheClipboard)
{
	ASSERT_NO_FATAL_FAILURE(startResting({"gui_pause_up"}));
	TEvent move{TEvent::kMouseMove, 0, 123, 234, 0};
	manager->handleEvent(move);
	ASSERT_TRUE(testpoll::Poll([&] {
		frame();
		return manager->getMouseX() == 123 && manager->getMouseY() == 234;
	}));
	TEvent n{TEvent::kKeyDown, 'N', 123, 234, 0};
	manager->handleEvent(n);
	TEvent up{TEvent::kKeyUp, 'N', 123, 234, 0};
	manager->handleEvent(up);

	std::string const expected = std::to_string(page->getSpriteLeft() + 123) + "\n" +
		std::to_string(page->getSpriteTop() + 234);
	EXPECT_EQ(xclipboardtest::ReadClipboard([&] {
		SDL_PumpEvents();
		frame();
	}),
		expected);
}

} // namespace
