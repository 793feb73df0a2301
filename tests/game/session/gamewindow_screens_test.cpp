// The game window's changes to the other screens in a session over the demo data, with the
// start-up's screens beside it (the real pause and retry screens, stand-ins of the others):
// the overlays that pause the game, the retry and main-menu chains, the cuts to the map, the
// inventory and the shops, the conditions that refuse a change, the way back that clears
// the pause, and keys that come while the player passes through a door.
#include "game/session/session_testutil.h"
#include "game/session/standinscreens_testutil.h"

#include "game/characters/charactermanager.h"
#include "game/characters/characterstate.h"
#include "game/objects/doorelement.h"
#include "game/objects/doormanager.h"
#include "game/economy/inventory.h"
#include "game/economy/inventoryitems.h"
#include "game/economy/inventorymatrix.h"
#include "game/screens/inventorywindow.h"
#include "game/economy/itemtype.h"
#include "game/screens/gamemapwindow.h"
#include "game/screens/gameretrywindow.h"
#include "game/screens/levelupwindow.h"
#include "game/screens/mainmenu.h"
#include "game/screens/pausewindow.h"
#include "game/story/comicmanager.h"
#include "game/screens/comicwindow.h"
#include "toolkit/widgets/textbutton.h"
#include "toolkit/core/transition.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The screens the game window changes to, as the start-up builds them, hidden.
std::vector<std::unique_ptr<OvGUI::Window>> buildScreens()
{
	std::vector<std::unique_ptr<OvGUI::Window>> screens;
	screens.push_back(std::make_unique<PauseWindow>());
	screens.push_back(std::make_unique<StandInScreen<LevelUpWindow>>("levelup", "Level up"));
	screens.push_back(std::make_unique<GameRetryWindow>());
	screens.push_back(std::make_unique<StandInScreen<ComicWindow>>("comicwindow", "Comic"));
	screens.push_back(std::make_unique<StandInScreen<GameMapWindow>>("gamemap", "Map"));
	screens.push_back(std::make_unique<InventoryWindow>());
	screens.push_back(std::make_unique<MainMenu>());
	for (auto& screen : screens) {
		screen->setVisible(false);
		screen->setAlwaysActive(false);
	}
	return screens;
}

class GameWindowScreensTest : public sessiontest::DemoSessionTest {
protected:
	void SetUp() override
	{
		sessiontest::DemoSessionTest::SetUp();
		if (HasFatalFailure())
			return;
		for (auto& screen : buildScreens())
			Add(std::move(screen));
		game->init("", "");
		// In front, as the start-up puts it when a session starts.
		game->setAlwaysActive(true);
		Frame();
	}

	OvGUI::Window* screen(char const* name) { return M()->getChild(name); }
	InventoryWindow* inventory() { return dynamic_cast<InventoryWindow*>(screen("inventory")); }
	// The top of the screens (below the windows kept always on top).
	OvGUI::Window* topmost()
	{
		for (OvGUI::Window* w : M()->getRoot()->getChildren())
			if (!w->isAlwaysOnTop())
				return w;
		return nullptr;
	}

	// The game in front and taking input, as between changes.
	bool gameInFront() { return game->isVisible() && game->isAlwaysActive(); }
	// A screen shown and taking input.
	bool shown(char const* name)
	{
		return screen(name)->isVisible() && screen(name)->isAlwaysActive();
	}

	// Runs frames of 16 ms for the given time.
	void run(double seconds)
	{
		for (int i = 0; i < int(seconds / 0.016) + 1; ++i)
			Frame();
	}

	static void expectTransition(OvGUI::Transition* t, int type, int type2, double angle,
		double seconds)
	{
		ASSERT_NE(t, nullptr);
		EXPECT_EQ(t->getType(), type);
		EXPECT_EQ(t->getType2(), type2);
		EXPECT_DOUBLE_EQ(t->getAngle(), angle);
		EXPECT_DOUBLE_EQ(t->getTotalTime(), seconds);
	}
};

TEST_F(GameWindowScreensTest, PauseAndLevelUpLayTheirScreenOverThePausedGame)
{
	struct Case {
		char const* name;
		std::function<void()> go;
		std::function<void()> back;
	};
	Case const cases[] = {
		{"pausewindow", [this] { game->goToPauseWindow(); },
			[this] { dynamic_cast<PauseWindow*>(screen("pausewindow"))->resumeAction(); }},
		{"levelup", [this] { game->showLevelUpWindow(1, 2, 10, 11, 20, 21, 30, 31, 40, 41); },
			[this] { standin::backToGame(screen("levelup")); }},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		c.go();
		OvGUI::Window* overlay = screen(c.name);
		EXPECT_TRUE(overlay->isAlwaysActive());
		expectTransition(overlay->getTransition(), 8, 9, 90, 0.3);
		EXPECT_TRUE(game->getPaused());
		EXPECT_FALSE(game->isAlwaysActive());
		EXPECT_TRUE(game->isVisible()) << "the game stays visible underneath";
		Frame();
		EXPECT_EQ(topmost(), overlay) << "moved to the top";

		// Back into the game: the game window's arrival clears the pause when it ends.
		c.back();
		EXPECT_TRUE(game->getPaused());
		run(0.5);
		EXPECT_FALSE(game->getPaused());
		EXPECT_TRUE(gameInFront());
		EXPECT_FALSE(overlay->isVisible());
	}
	auto* levelUp = dynamic_cast<LevelUpWindow*>(screen("levelup"));
	EXPECT_EQ(levelUp->getGameWindow(), game);
	EXPECT_EQ(levelUp->getOldLevel(), 1);
	EXPECT_EQ(levelUp->getNewLevel(), 2);
	for (int i = 0; i < 4; ++i) {
		EXPECT_EQ(levelUp->getOldStat(i), 10 * (i + 1)) << i;
		EXPECT_EQ(levelUp->getNewStat(i), 10 * (i + 1) + 1) << i;
	}
}

TEST_F(GameWindowScreensTest, WithThePauseButtonHiddenNothingOpensThePauseScreen)
{
	game->setPauseButtonVisible(false);
	game->goToPauseWindow();
	Event(TEvent::kActivate, 0, 0, 0); // the program loses the focus
	Frame();
	EXPECT_FALSE(game->getPaused());
	EXPECT_FALSE(screen("pausewindow")->isVisible());
	EXPECT_TRUE(gameInFront());

	// Shown again, the next frame without the focus pauses.
	game->setPauseButtonVisible(true);
	Frame();
	EXPECT_TRUE(game->getPaused());
	EXPECT_TRUE(shown("pausewindow"));
}

TEST_F(GameWindowScreensTest, TheRetryScreenFollowsTheGameFadingOut)
{
	game->showRetryWindow("a reason");
	auto* retry = dynamic_cast<GameRetryWindow*>(screen("gameretrywindow"));
	EXPECT_STREQ(retry->getExplanation().c_str(), "a reason");
	EXPECT_TRUE(retry->isAlwaysActive());
	EXPECT_TRUE(game->getPaused());
	EXPECT_FALSE(game->isAlwaysActive());
	OvGUI::Transition* fade = game->getTransition();
	expectTransition(fade, 5, 0, 0, 0.5);
	expectTransition(fade->getNextTransition(), 8, 9, 90, 0.5);
	EXPECT_EQ(fade->getNextWindow(), retry);
	run(1.2);
	EXPECT_FALSE(game->isVisible());
	EXPECT_TRUE(retry->isVisible());
}

TEST_F(GameWindowScreensTest, AComicFadesInWhenItsManagerAsksAndOtherwiseCutsIn)
{
	auto* comic = dynamic_cast<ComicWindow*>(screen("comicwindow"));
	comic->setReturnToMainMenu(true);
	game->goToComicWindow();
	EXPECT_FALSE(comic->getReturnToMainMenu());
	EXPECT_EQ(comic->getComicManager(), game->getComicManager());
	EXPECT_TRUE(shown("comicwindow"));
	EXPECT_EQ(comic->getTransition(), nullptr);
	EXPECT_FALSE(game->isVisible());
	EXPECT_FALSE(game->isAlwaysActive());

	standin::backToGame(comic);
	game->getComicManager()->setFadeFrom(0.1f, 0.2f, 0.3f);
	game->goToComicWindow();
	expectTransition(comic->getTransition(), 6, 0, 0, ComicManager::kFadeTime);
	EXPECT_TRUE(comic->isAlwaysActive());
	EXPECT_FALSE(game->isVisible());
}

// The cuts to the map, the inventory and the sell screen, each refused by any one of its
// conditions; a refused change leaves the game in front.
TEST_F(GameWindowScreensTest, TheMapAndTheInventoryOpenOnlyWhenTheGameAllowsIt)
{
	CharacterElement* const player = game->getPlayerCharacter();
	ASSERT_NE(player, nullptr);
	CharacterManager* characters = game->getCharacterManager();
	struct Blocker {
		char const* name;
		std::function<void()> set;
		std::function<void()> undo;
	};
	Blocker const none{"nothing", [] {}, [] {}};
	Blocker const paused{"paused", [this] { game->setPaused(true); },
		[this] { game->setPaused(false); }};
	Blocker const mapHidden{"map button hidden", [this] { game->setMapButtonVisible(false); },
		[this] { game->setMapButtonVisible(true); }};
	Blocker const inventoryHidden{"inventory button hidden",
		[this] { game->setInventoryButtonVisible(false); },
		[this] { game->setInventoryButtonVisible(true); }};
	Blocker const frozen{"frozen", [this] { game->freezeGame(); }, [this] { game->unfreezeGame(); }};
	Blocker const locked{"locked in place", [this] { game->lockPlayerInPlace(); },
		[this] { game->unlockPlayerInPlace(); }};
	Blocker const dead{"no living player", [characters] { characters->setPlayerCharacter(nullptr); },
		[characters, player] { characters->setPlayerCharacter(player); }};
	// Between two levels: inside the gangway, on the way to England.
	Level* const home = player->getLevel();
	OvGUI::Vector2d const at = player->getPos();
	Blocker const inDoor{"the player inside a door",
		[this, characters, player] {
			characters->placeCharacterInDoor(player, game->getDoorManager()->get("france_gangway"),
				true);
		},
		[characters, player, home, at] {
			characters->placeCharacter(player, home, int(at.x), int(at.y));
		}};
	struct Case {
		char const* screenName;
		std::function<void()> go;
		Blocker blocker;
		bool opens;
		int mode; // of the inventory screen
	};
	auto map = [this] { game->goToMap(); };
	auto inv = [this] { game->goToInventory(); };
	auto sell = [this] { game->goToSellScreen(); };
	Case const cases[] = {
		{"gamemap", map, none, true, -1},
		{"gamemap", map, paused, false, -1},
		{"gamemap", map, inDoor, false, -1},
		{"gamemap", map, mapHidden, false, -1},
		{"gamemap", map, dead, false, -1},
		{"gamemap", map, inventoryHidden, true, -1},
		{"inventory", inv, none, true, InventoryWindow::kModeInventory},
		{"inventory", inv, paused, false, -1},
		{"inventory", inv, inventoryHidden, false, -1},
		{"inventory", inv, frozen, false, -1},
		{"inventory", inv, locked, false, -1},
		{"inventory", inv, dead, false, -1},
		{"inventory", inv, inDoor, false, -1},
		{"inventory", inv, mapHidden, true, InventoryWindow::kModeInventory},
		{"inventory", sell, frozen, true, InventoryWindow::kModeSell},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(std::string(c.screenName) + " with " + c.blocker.name);
		c.blocker.set();
		c.go();
		EXPECT_EQ(shown(c.screenName), c.opens);
		EXPECT_EQ(gameInFront(), !c.opens);
		if (c.opens && c.mode >= 0) {
			EXPECT_EQ(inventory()->getInvType(), c.mode);
			EXPECT_EQ(inventory()->getGameWindow(), game);
			EXPECT_EQ(inventory()->getMatrix(), game->getMainInventory()->getInventoryMatrix())
				<< "the player's own inventory";
		}
		c.blocker.undo();
		if (c.opens) {
			// Back as the player goes back: the inventory's OK, a click on the map.
			Frame();
			if (c.mode >= 0) {
				inventory()->okPressed();
			} else {
				Event(TEvent::kMouseMove, 400, 300);
				Event(TEvent::kMouseDown, 400, 300);
				Frame();
				Event(TEvent::kMouseUp, 400, 300);
			}
			Frame();
			EXPECT_TRUE(gameInFront());
			EXPECT_FALSE(screen(c.screenName)->isVisible());
		}
		EXPECT_FALSE(game->getPaused()) << "a cut does not pause";
	}
}

// Keys that reach the game while the hero crosses the gangway to England (typed in a burst,
// all before the next frame): the map and the inventory wait for him to arrive, and a pause
// lays only its own screen over the crossing. Once the pause is resumed, the crossing goes on
// to its end.
TEST_F(GameWindowScreensTest, KeysDuringACrossingLeaveItWhole)
{
	CharacterElement* const player = game->getPlayerCharacter();
	DoorElement* const gangway = game->getDoorManager()->get("france_gangway");
	Level* const france = game->getLevel("france");
	Level* const england = game->getLevel("england");
	ASSERT_TRUE(player && gangway && france && england);
	ScriptManager::instance()->setLuaBooleanVariable("demo_watchman_met", true);
	// The view on the hero, as in play: the levels update around it.
	game->getCamera()->setFollowCharacter(player, false);
	auto key = [this](int code) {
		Event(TEvent::kKeyDown, 0, 0, code);
		Event(TEvent::kKeyUp, 0, 0, code);
	};
	struct Case {
		char const* keys;
		bool pauses;
	};
	for (Case const c : {Case{"M", false}, Case{"I", false}, Case{"PM", true}, Case{"PI", true}}) {
		SCOPED_TRACE(c.keys);
		OvGUI::Vector2d const front = gangway->getAccessPointOut(player);
		game->getCharacterManager()->placeCharacter(player, france, int(front.x), int(front.y) + 20);
		Frame();
		player->playerSetDoorTarget(gangway);
		for (int i = 0; i < 200 && !player->getInDoor(); ++i)
			Frame();
		ASSERT_EQ(player->getInDoor(), gangway);
		for (char const* k = c.keys; *k; ++k)
			key(*k);
		Frame();
		EXPECT_FALSE(screen("gamemap")->isVisible());
		EXPECT_FALSE(screen("inventory")->isVisible());
		EXPECT_EQ(shown("pausewindow"), c.pauses);
		if (c.pauses) {
			run(0.5);
			dynamic_cast<PauseWindow*>(screen("pausewindow"))->resumeAction();
		}
		// Two seconds of crossing, with a margin.
		run(3);
		EXPECT_EQ(player->getLevel(), england);
		EXPECT_EQ(player->getStateType(), kStateIdle);
		EXPECT_TRUE(gameInFront());
		EXPECT_FALSE(game->getPaused());
		// Back to France for the next case, whatever came of this one.
		for (char const* name : {"gamemap", "inventory"}) {
			screen(name)->setVisible(false);
			screen(name)->setAlwaysActive(false);
		}
		game->setVisible(true);
		game->setAlwaysActive(true);
		game->setPaused(false);
	}
}

TEST_F(GameWindowScreensTest, TheBuyScreenOpensOnAShopOfTheNamedItems)
{
	struct Case {
		std::vector<str> names;
		std::vector<std::string> stocked; // the shop's first row
	};
	Case const cases[] = {
		{{}, {}},
		{{"sword_1", "nosuchitem", "ointment", "sword_1"}, {"sword_1", "ointment", "sword_1"}},
	};
	for (Case c : cases) {
		SCOPED_TRACE(c.names.size());
		game->goToBuyScreen(c.names);
		ASSERT_TRUE(shown("inventory"));
		EXPECT_FALSE(game->isVisible());
		EXPECT_EQ(inventory()->getInvType(), InventoryWindow::kModeBuy);
		std::shared_ptr<InventoryMatrix> shop = inventory()->getMatrix();
		ASSERT_NE(shop, nullptr);
		EXPECT_NE(shop, game->getMainInventory()->getInventoryMatrix());
		EXPECT_EQ(shop->getSlotsWide(), 8);
		EXPECT_EQ(shop->getSlotsHigh(), 7);
		EXPECT_EQ(shop->getNumSlots(), int(c.names.size()));
		std::vector<std::string> stocked;
		for (int x = 0; x < 8; ++x)
			if (ItemType* type = shop->getItemType(x, 0))
				stocked.push_back(type->getName().c_str());
		EXPECT_EQ(stocked, c.stocked);
		standin::backToGame(inventory());
	}
}

TEST_F(GameWindowScreensTest, TheMainMenuFollowsAFadeToBlackUnlessTheGameIsPaused)
{
	game->goToPauseWindow();
	ASSERT_TRUE(game->getPaused());
	game->goToMainMenu();
	EXPECT_FALSE(screen("mainmenu")->isAlwaysActive()) << "nothing during the pause overlay";
	EXPECT_EQ(game->getTransition(), nullptr);
	dynamic_cast<PauseWindow*>(screen("pausewindow"))->resumeAction();
	run(0.5);
	ASSERT_FALSE(game->getPaused());

	game->goToMainMenu();
	OvGUI::Transition* fade = game->getTransition();
	expectTransition(fade, 5, 0, 0, 0.3);
	expectTransition(fade->getNextTransition(), 6, 0, 0, 0.3);
	EXPECT_EQ(fade->getNextWindow(), screen("mainmenu"));
	EXPECT_TRUE(screen("mainmenu")->isAlwaysActive());
	EXPECT_FALSE(game->isAlwaysActive());
	run(0.8);
	EXPECT_FALSE(game->isVisible());
	EXPECT_TRUE(shown("mainmenu"));
	EXPECT_TRUE(game->isInitialized()) << "the session goes on underneath";

	auto* menu = dynamic_cast<MainMenu*>(screen("mainmenu"));
	menu->buttonReleased(menu->getPlayButton());
	run(0.8);
	EXPECT_TRUE(gameInFront());
	EXPECT_FALSE(screen("mainmenu")->isVisible());
}

} // namespace
