// The demo story after its first minutes, played in a session on the fake clock as a player
// plays it: orders given through the game window's click handling, bubbles, their answers and
// the tutorial boxes' buttons clicked through the toolkit's manager. Gurdane gives the letter
// (and the click-bubble tutorial comes while his bubble waits), the lever lowers the palisade,
// the cardinal's guards keep Harlowe's door, Marin's errand blows up the powder store, Harlowe
// takes the letter (an award's mission), his chest, the guards' return and the way home. After
// a load or a Try Again no enemy fights the hero in the first seconds. The horse dealer pays
// for a horse traded in, but nothing for the mare Harlowe gave away.
#include "game/session/session_testutil.h"

#include "game/screens/profiles.h"
#include "game/screens/sabrgamehooks.h"
#include "game/screens/screenconventions.h"
#include "toolkit/core/gamehooks.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/characters/statefighting.h"
#include "game/characters/statemessages.h"
#include "game/characters/statesitting.h"
#include "game/characters/characterstate.h"
#include "game/economy/itemelement.h"
#include "game/economy/itemtype.h"
#include "game/economy/pickupelement.h"
#include "game/levels/elementengine.h"
#include "game/economy/pickupmanager.h"
#include "game/levels/level.h"
#include "game/objects/clickobjectelement.h"
#include "game/objects/clickobjectelementmanager.h"
#include "game/objects/doorelement.h"
#include "game/objects/doormanager.h"
#include "game/objects/triggerareamanager.h"
#include "game/session/ointmentbutton.h"
#include "game/characters/camera.h"
#include "game/story/bubble.h"
#include "game/story/bubblemanager.h"
#include "game/story/missionmanager.h"
#include "game/story/scriptmanager.h"
#include "game/story/tutorialmanager.h"
#include "game/story/tutorialdialogue.h"
#include "platform/soundmanagerdata.h"
#include "render/renderer.h"
#include "script/luabind.h"
#include "script/script.h"
#include "game/story/scriptablewidgets.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/graphicbutton.h"
#include "toolkit/widgets/label.h"
#include "toolkit/widgets/textbutton.h"
#include "toolkit/core/manager.h"
#include "toolkit/files/random.h"
#include "toolkit/widgets/textlink.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdint>
#include <functional>
#include <list>
#include <vector>
#include <string>

namespace {

constexpr uint32_t kFrameMs = 25;

class DemoStoryTest : public sessiontest::DemoSessionTest {
protected:
	void SetUp() override
	{
		DemoSessionTest::SetUp();
		// The game's own answers to the toolkit: the tutorial boxes run and gate the buttons.
		OvGUI::installGameHooks(&gameHooks);
		game->init(kProfile, "");
		ASSERT_TRUE(game->isInitialized());
		game->setAlwaysActive(true);
		OvGUI::Random::instance()->seed(11);
		hero = game->getPlayerCharacter();
		ASSERT_NE(hero, nullptr);
		Layout();
	}

	void TearDown() override
	{
		OvGUI::installGameHooks(&mHooks);
		DemoSessionTest::TearDown();
	}

	bool missionActive(char const* name) { return game->getMissionManager()->isMissionActive(name); }
	bool missionComplete(char const* name)
	{
		return game->getMissionManager()->isMissionComplete(name);
	}
	CharacterElement* character(char const* name)
	{
		return game->getCharacterManager()->getCharacter(name);
	}
	std::string levelOf(CharacterElement* c)
	{
		Level* level = c ? c->getLevel() : nullptr;
		return level ? level->getFilename().c_str() : "";
	}

	// A frame of the game and of its sound: the loopback device mixes the frame's sounds, so
	// that those that end give their channels back, as a sound card would.
	void Tick()
	{
		Frame(kFrameMs);
		soundManager->InternalHandleNotifications(true);
		std::vector<int16_t> mix(44100 * kFrameMs / 1000 * 2);
		soundManager->GetData()->RenderLoopback(mix.data(), uint32_t(mix.size() / 2));
	}
	// A frame updated and drawn (drawing places a bubble's options where it shows them).
	void Step()
	{
		Tick();
		TRenderer::GetInstance()->BeginDraw(false);
		TRenderer::GetInstance()->Begin2d();
		M()->draw();
		TRenderer::GetInstance()->End2d();
		TRenderer::GetInstance()->EndDraw(true);
	}
	// Steps until done() holds, for at most the seconds of game time; whether it held. Every
	// tenth frame is drawn too (drawing places the bubbles' answers).
	bool Until(std::function<bool()> const& done, double seconds = 60)
	{
		int frame = 0;
		for (double t = 0; t < seconds; t += kFrameMs / 1000.0) {
			if (done())
				return true;
			if (++frame % 10 == 0)
				Step();
			else
				Tick();
		}
		return done();
	}
	// The player reads what has just come up (a box's buttons answer after half a second).
	void Read()
	{
		for (int f = 0; f < 40; ++f)
			Step();
	}
	void ClickAt(int x, int y)
	{
		LeftClick(x, y, [this] { Step(); });
	}
	void ClickWindow(OvGUI::Window* w)
	{
		ClickAt(w->getAbsPixPosX() + w->getPixWidth() / 2, w->getAbsPixPosY() + w->getPixHeight() / 2);
	}
	// The open bubble of the speaker, or null.
	Bubble* bubbleOf(char const* speaker)
	{
		BubbleManager* bubbles = game->getBubbleManager();
		for (int id = 0; id < bubbles->getNumSlots(); ++id)
			if (Bubble* b = bubbles->getBubble(id); b && b->isOpen() && !b->isDone() &&
				b->getCharacter() == character(speaker))
				return b;
		return nullptr;
	}
	// Waits for the speaker's bubble and clicks it closed once it can be (a long text is
	// read first), or clicks its answer. (A bubble deleted and the next one made in the same
	// frame may take its place in memory: the text tells them apart.)
	void answer(char const* speaker, int option = -1)
	{
		Bubble* bubble = nullptr;
		ASSERT_TRUE(Until([&] { return (bubble = bubbleOf(speaker)) != nullptr; })) << speaker;
		std::string const text = bubble->getText().c_str();
		auto gone = [&] {
			Bubble* now = bubbleOf(speaker);
			return !now || now != bubble || text != now->getText().c_str();
		};
		if (option < 0) {
			ASSERT_TRUE(Until([&] { return bubble->isHighlightable(); }, 20)) << speaker;
			ClickAt(bubble->getLeft() + 20 - game->getSpriteLeft(),
				bubble->getTop() + 20 - game->getSpriteTop());
		} else {
			// Its answers show once it has faded in.
			for (int f = 0; f < 30; ++f)
				Step();
			ASSERT_EQ(bubble, bubbleOf(speaker));
			ASSERT_GT(bubble->getOptionLinks().size(), size_t(option));
			ClickWindow(bubble->getOptionLinks()[size_t(option)]);
		}
		ASSERT_TRUE(Until(gone, 5)) << speaker << ": " << text;
	}
	// The hero walks (as a click on the ground orders) to the point of his level.
	bool walkTo(double x, double y)
	{
		hero->playerPathfindToPos(int(x), int(y));
		return Until([&] { return (hero->getPos() - OvGUI::Vector2d(x, y)).getR() < 40; });
	}
	bool clickDoor(char const* name, char const* into)
	{
		DoorElement* door = game->getDoorManager()->get(name);
		if (!door)
			return false;
		game->mousePressedOnElement(door, 0, 0);
		return Until([&] { return levelOf(hero) == into; });
	}

	// The story once Harlowe has had the letter and the hero has opened his chest: the guards'
	// fight is to come as he goes out.
	void openHarlowesChest()
	{
		MissionManager* missions = game->getMissionManager();
		for (char const* done : {"missiontarbes1", "missionmarin1", "missionlondon1"})
			missions->completeMission(done);
		missions->activateMission("missiontarbes6");
		ClickObjectElement* chest =
			game->getClickObjectElementManager()->getClickObjectFromName("harlowe_chest");
		ASSERT_NE(chest, nullptr);
		game->getCharacterManager()->placeCharacter(hero, chest->getLevel(),
			int(chest->getPos().x), int(chest->getPos().y) + 80);
		// The view follows him into the house before the click.
		Read();
		game->mousePressedOnElement(chest, 0, 0);
		ASSERT_TRUE(Until([&] { return chest->getTileState() == 2; }, 20));
	}
	// The session of the active profile ends and starts again, as a start after a quit or a
	// Try Again has it, and the game comes in as the screens bring it: fading in from black
	// over the longest of their fades. Once that is over the player has the picture and the
	// controls.
	void startAgain()
	{
		game->finish();
		game->init(Profiles::instance()->getActiveProfile(), "");
		game->setAlwaysActive(true);
		hero = game->getPlayerCharacter();
		ASSERT_NE(hero, nullptr);
		game->setTransition(screens::makeTransition(6, 0, 0, 0.5));
		ASSERT_TRUE(Until([&] { return game->getTransition() == nullptr; }, 5));
	}
	// The hero falls to the enemies who have come near him (which saved the game).
	void fallInTheFight()
	{
		ASSERT_TRUE(Until([&] { return game->isPlayerInDanger(); }, 20));
		StateMessages::instance()->die(hero);
		StateMessages::instance()->processMessages();
		ASSERT_TRUE(game->playerIsDead());
	}

	SabrGameHooks gameHooks;
	// An item of that type lying within 150 of the point in the hero's level.
	ItemElement* itemNear(OvGUI::Vector2d p, char const* type)
	{
		std::vector<Element*> near;
		hero->getLevel()->getElementEngine()->getElementsAt(p, 6, 150, false, near);
		for (Element* e : near)
			if (auto* item = dynamic_cast<ItemElement*>(e);
				item && item->getItemType() && item->getItemType()->getName() == str(type))
				return item;
		return nullptr;
	}

	CharacterElement* hero = nullptr;
};

TEST_F(DemoStoryTest, TheLetterGoesToHarloweAcrossTheChannelAndTheHeroComesHome)
{
	// Gurdane in the inn: his bubble waits for a click, and a box teaches the click.
	ASSERT_TRUE(clickDoor("france_inn_door", "tarbesinn"));
	game->mousePressedOnElement(character("gurdane"), 0, 0);
	ASSERT_TRUE(Until([&] { return missionActive("missionlondon1"); }));
	EXPECT_TRUE(missionComplete("missiontarbes1"));
	ASSERT_TRUE(Until([&] { return bubbleOf("gurdane") != nullptr; }));
	EXPECT_TRUE(Until([] { return TutorialManager::instance()->hasActiveTutorialDialogue(); }, 10))
		<< "the click-bubble tutorial";
	ASSERT_NO_FATAL_FAILURE(answer("gurdane"));
	EXPECT_EQ(eval("numOfItemType('letter')"), "1");
	EXPECT_TRUE(Until([] { return !TutorialManager::instance()->hasActiveTutorialDialogue(); }, 2))
		<< "the box goes with the bubble";

	// The letter's marker stands on Harlowe's house (over the boat's gangway and the lever
	// while the palisade stands); the lever lowers the palisade.
	ClickObjectElement* lever = game->getClickObjectElementManager()->getClickObjectFromName("start_lever");
	ASSERT_NE(lever, nullptr);
	ASSERT_TRUE(clickDoor("tarbesinn_exit", "france"));
	game->mousePressedOnElement(lever, 0, 0);
	ASSERT_TRUE(Until([&] { return lever->getTileState() == 2; }));
	ASSERT_TRUE(clickDoor("france_gangway", "england"));

	// Off the boat, the harbour's watchman challenges him while the harbour holds still.
	ASSERT_TRUE(Until([&] { return game->isGameFrozen(); }, 10));
	ASSERT_NO_FATAL_FAILURE(answer("watchman", 0));
	EXPECT_TRUE(Until([&] { return !game->isGameFrozen(); }, 2));
	// Answered, he goes back to his rounds: up the lane, his first point.
	CharacterElement* watchman = character("watchman");
	ASSERT_NE(watchman, nullptr);
	OvGUI::Vector2d const challenged = watchman->getPos();
	EXPECT_TRUE(Until([&] {
		return watchman->getStateWalking() != nullptr &&
			(watchman->getPos() - challenged).getR() > 100 && watchman->getPos().y < challenged.y;
	}, 20)) << "the watchman walks his rounds";

	// On the quay: two of the cardinal's guards keep Harlowe's door, and Marin calls the hero
	// over; a second mission, with its own marker.
	ASSERT_TRUE(walkTo(-300, 200));
	ASSERT_TRUE(Until([&] { return missionActive("missionmarin1"); }, 10));
	EXPECT_TRUE(missionActive("missionlondon1"));
	DoorElement* harloweDoor = game->getDoorManager()->get("england_harlowe_door");
	ASSERT_NE(harloweDoor, nullptr);
	game->mousePressedOnElement(harloweDoor, 0, 0);
	ASSERT_TRUE(Until([&] { return bubbleOf("cardguard1") != nullptr; }, 15)) << "turned away";
	EXPECT_EQ(levelOf(hero), "england");

	// Marin's errand: his crate holds the keg; the keg goes to the powder store's wall.
	game->mousePressedOnElement(character("marin"), 0, 0);
	ASSERT_NO_FATAL_FAILURE(answer("marin"));
	ASSERT_NO_FATAL_FAILURE(answer("marin"));
	ClickObjectElement* crate = game->getClickObjectElementManager()->getClickObjectFromName("quay_crate2");
	ASSERT_NE(crate, nullptr);
	game->mousePressedOnElement(crate, 0, 0);
	ASSERT_TRUE(Until([&] { return crate->getTileState() == 2; }, 20));
	PickUpElement* keg = nullptr;
	ASSERT_TRUE(Until([&] { return (keg = game->getPickUpManager()->get("marinkeg")) != nullptr; }, 5));
	game->mousePressedOnElement(keg, 0, 0);
	ASSERT_TRUE(Until([&] { return eval("numOfItemType('powderkeg')") == "1"; }, 20));
	// Near the store's wall the cut-scene begins: the game holds still while the store goes up.
	hero->playerPathfindToPos(640, -150);
	bool frozen = Until([&] { return game->isGameFrozen(); });
	ASSERT_TRUE(frozen);
	// Marin thanks the hero and pays him before he goes to dress for the voyage: come up from
	// his crate on the quay into the view, which stays on the hero by the ruin, his face above
	// the HUD's buttons and his words whole on the screen and clear of them.
	ASSERT_TRUE(Until([&] { return bubbleOf("marin") != nullptr; }, 20)) << "his thanks";
	{
		double const left = game->getSpriteLeft(), top = game->getSpriteTop();
		auto inView = [&](double x, double y) {
			return x >= left && x <= game->getSpriteRight() && y >= top && y <= game->getSpriteBottom();
		};
		double x1, y1, x2, y2;
		bubbleOf("marin")->getBubbleAreaSprite(x1, y1, x2, y2);
		EXPECT_TRUE(inView(x1, y1) && inView(x2, y2))
			<< x1 << ", " << y1 << " - " << x2 << ", " << y2;
		OvGUI::Vector2d const mouth = character("marin")->getMouthPos();
		EXPECT_TRUE(inView(mouth.x, mouth.y)) << "Marin at " << mouth.x << ", " << mouth.y;
		for (OvGUI::Window* button : {static_cast<OvGUI::Window*>(game->getExitButton()),
				 static_cast<OvGUI::Window*>(game->getInventoryButton()),
				 static_cast<OvGUI::Window*>(game->getMapButton()),
				 static_cast<OvGUI::Window*>(game->getUseOintmentButton())}) {
			double const bx = left + button->getAbsPixPosX(), by = top + button->getAbsPixPosY();
			EXPECT_FALSE(x1 < bx + button->getPixWidth() && bx < x2 &&
			             y1 < by + button->getPixHeight() && by < y2)
				<< "over the button at " << bx << ", " << by;
		}
		EXPECT_LT(mouth.y, top + game->getExitButton()->getAbsPixPosY())
			<< "Marin's face down among the HUD's buttons";
	}
	ASSERT_TRUE(Until([&] { return missionComplete("missionmarin1"); }, 20));
	EXPECT_FALSE(game->isGameFrozen());
	EXPECT_EQ(levelOf(hero), "england");
	EXPECT_EQ(character("marin")->getStateSitting(), nullptr) << "his errand done, he stands";
	// The blast draws the guards off: they run from Harlowe's door to the ruin.
	for (char const* guard : {"cardguard1", "cardguard2"}) {
		SCOPED_TRACE(guard);
		CharacterElement* c = character(guard);
		ASSERT_NE(c, nullptr);
		EXPECT_TRUE(Until([&] { return !c->hasGoal() && c->getStateIdle() != nullptr; }, 30))
			<< "still on the way at (" << c->getPos().x << ", " << c->getPos().y << ")";
		EXPECT_LT((c->getPos() - OvGUI::Vector2d(640, -110)).getR(), 120) << "by the ruin";
	}

	// Harlowe's door is free: inside, he takes the letter and pays (the letter's mission done),
	// and a hero the brigands left hurt eats by his fire and goes out whole to the guards.
	hero->setHitPointsRatioFull(0.1);
	ASSERT_TRUE(clickDoor("england_harlowe_door", "harlowehouse"));
	game->mousePressedOnElement(character("harlowe"), 0, 0);
	ASSERT_NO_FATAL_FAILURE(answer("harlowe"));
	ASSERT_NO_FATAL_FAILURE(answer("harlowe", 0));
	ASSERT_NO_FATAL_FAILURE(answer("harlowe"));
	ASSERT_NO_FATAL_FAILURE(answer("harlowe"));
	ASSERT_TRUE(Until([&] { return missionComplete("missionlondon1"); }, 5));
	EXPECT_EQ(eval("numOfItemType('letter')"), "0");
	EXPECT_EQ(eval("getRatioHealth('corvellin') == 1"), "true") << "whole again for the guards";
	EXPECT_TRUE(missionActive("missiontarbes6"));

	// Harlowe's chest: its loot, a weapon of his and the fine flintlock; picked up, a box
	// asks whether to show how to fire it, and yes takes it in hand.
	ClickObjectElement* chest = game->getClickObjectElementManager()->getClickObjectFromName("harlowe_chest");
	ASSERT_NE(chest, nullptr);
	game->mousePressedOnElement(chest, 0, 0);
	ASSERT_TRUE(Until([&] { return chest->getTileState() == 2; }, 20));
	ItemElement* pistol = nullptr;
	ASSERT_TRUE(Until([&] { return (pistol = itemNear(chest->getPos(), "pistol_flintlock_2")) != nullptr; }, 5));
	game->mousePressedOnElement(pistol, 0, 0);
	ASSERT_TRUE(Until([&] { return eval("numOfItemType('pistol_flintlock_2')") == "1"; }, 20));
	ASSERT_TRUE(Until([] { return TutorialManager::instance()->hasActiveTutorialDialogue(); }, 5));
	Read();
	ClickWindow(M()->getYesButton());
	ASSERT_TRUE(Until([&] { return eval("isItemEquipped('pistol_flintlock_2')") == "true"; }, 5));
	ASSERT_TRUE(Until([] { return TutorialManager::instance()->hasActiveTutorialDialogue(); }, 5));
	Read();
	ClickWindow(M()->getOkButton());
	EXPECT_TRUE(Until([] { return !TutorialManager::instance()->hasActiveTutorialDialogue(); }, 5));

	// Out on the quay the cardinal's guards fall on him; beaten, Harlowe's boat takes him home.
	ASSERT_TRUE(clickDoor("harlowehouse_exit", "england"));
	ASSERT_TRUE(Until([&] { return hero->isEnemy(character("cardguard1")); }, 10));
	run("forceTakeDamage('cardguard1', 1000) forceTakeDamage('cardguard2', 1000)");
	ASSERT_TRUE(clickDoor("england_harlowe_boat", "france"));
	EXPECT_TRUE(Until([&] { return missionComplete("missiontarbes6"); }, 5));
	EXPECT_LT((hero->getPos() - OvGUI::Vector2d(-9440, 17060)).getR(), 600) << "by the inn";

	// Home: Vastro's welcome, and only once his bubble has gone the last title, so that the
	// one never stands over the other.
	str const theEnd = OvGUI::StringTable::instance()->getString("demo_the_end");
	auto titleShown = [&] {
		ScriptableWidgets* widgets = game->getScriptableWidgets();
		for (int id = 0; id < 64 && widgets; ++id) {
			auto* label = dynamic_cast<OvGUI::Label*>(widgets->getWidget(id));
			if (label && label->getText() == theEnd)
				return true;
		}
		return false;
	};
	ASSERT_TRUE(Until([&] { return bubbleOf("vastro") != nullptr || titleShown(); }, 10));
	EXPECT_NE(bubbleOf("vastro"), nullptr) << "Vastro speaks first";
	bool together = false;
	EXPECT_TRUE(Until([&] {
		together = together || (titleShown() && bubbleOf("vastro") != nullptr);
		return titleShown();
	}, 15)) << "the last title";
	EXPECT_FALSE(together) << "the title over his words";
}

// No enemy strikes in the first seconds the player has the picture and the controls after a
// load or a Try Again: the cardinal's guards, who wait outside for a hero saved in Harlowe's
// house after his chest, come from a distance, and the brigands west of the start wait until
// he comes near them. The guards' fight comes all the same.
TEST_F(DemoStoryTest, NoEnemyStrikesInTheFirstSecondsAfterALoadOrATryAgain)
{
	struct Case {
		char const* what;
		std::function<void()> play; // from a new game to the session's end
		bool guards;                // their fight is to come
	};
	Case const cases[] = {
		{"a game saved in Harlowe's house after his chest", [this] { openHarlowesChest(); }, true},
		{"a Try Again after the guards felled the hero",
			[this] {
				openHarlowesChest();
				ASSERT_FALSE(HasFatalFailure());
				startAgain();
				ASSERT_FALSE(HasFatalFailure());
				fallInTheFight();
			},
			true},
		{"a game saved close to the brigands",
			[this] {
				game->getCharacterManager()->placeCharacter(hero, game->getLevel("france"), -9680,
					17220);
				for (int f = 0; f < 40; ++f)
					Tick();
				ASSERT_FALSE(game->isPlayerInDanger());
			},
			false},
		{"a Try Again after the brigands felled the hero",
			[this] {
				game->getCharacterManager()->placeCharacter(hero, game->getLevel("france"), -9800,
					17220);
				fallInTheFight();
			},
			false},
	};
	int profile = 0;
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		std::string const name = "Case " + std::to_string(++profile);
		Profiles::instance()->addProfile(name.c_str());
		Profiles::instance()->setActiveProfile(name.c_str());
		game->setAlwaysActive(true);
		hero = game->getPlayerCharacter();
		ASSERT_NE(hero, nullptr);
		c.play();
		ASSERT_FALSE(HasFatalFailure());
		startAgain();
		ASSERT_FALSE(HasFatalFailure());
		ASSERT_FALSE(game->playerIsDead());
		// For 3 s no enemy fences with him, and his health stays full.
		double engaged = -1;
		for (double t = 0; t < 3 && engaged < 0; t += kFrameMs / 1000.0) {
			Tick();
			if (hero->getStateFighting() || hero->getHitPoints() < hero->getMaxHitPoints())
				engaged = t;
		}
		EXPECT_LT(engaged, 0) << "a fight " << engaged << " s after the fade, at ("
		                      << hero->getPos().x << ", " << hero->getPos().y << ") in "
		                      << levelOf(hero) << ", health " << hero->getHitPointsRatioFull();
		if (!c.guards)
			continue;
		// Both guards come and fence with him.
		bool fought[2] = {false, false};
		EXPECT_TRUE(Until([&] {
			for (int i = 0; i < 2; ++i) {
				CharacterElement* guard = character(i == 0 ? "cardguard1" : "cardguard2");
				fought[i] = fought[i] ||
					(guard && hero->isEnemy(guard) && guard->getStateFighting() != nullptr);
			}
			return fought[0] && fought[1];
		}, 30)) << "the guards' fight: " << fought[0] << ", " << fought[1];
	}
}

// A click on the shopkeeper walks the hero up to him, and his question comes while the
// pointer still rests on him, as a player leaves it after the click.
TEST_F(DemoStoryTest, TheShopkeeperAsksWhileThePointerStaysOnHim)
{
	CharacterElement* shopkeeper = character("shopkeeper");
	ASSERT_NE(shopkeeper, nullptr);
	ASSERT_TRUE(walkTo(shopkeeper->getPos().x - 120, shopkeeper->getPos().y));
	OvGUI::Vector2d const p = shopkeeper->getPos();
	ClickAt(int(p.x - game->getSpriteLeft()), int(p.y - 30 - game->getSpriteTop()));
	EXPECT_TRUE(Until([&] { return bubbleOf("shopkeeper") != nullptr; }, 20));
}

// An answer after a trade shows for its whole time in game time, whatever the player clicks
// meanwhile: a click on the bubble, or a click on the ground that walks the hero away (as a
// click meant for the closing shop screen does when it comes late).
TEST_F(DemoStoryTest, AnAnswerAfterATradeShowsForItsTimeWhateverIsClicked)
{
	struct Case {
		char const* what;
		char const* speaker;
		std::string trade; // what the trade leaves the story to answer
		double seconds;
	};
	Case const cases[] = {
		{"the shopkeeper's thanks", "shopkeeper",
			"gFrancsBeforeTrade = getMoney() + 21 activateScript('shopkeeperThanks')", 4},
		{"the dealer's refusal", "horsedealer", "removeMoney(getMoney()) offerHorse(1, 'horse11')",
			5},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		CharacterElement* speaker = character(c.speaker);
		ASSERT_NE(speaker, nullptr);
		OvGUI::Vector2d const by = speaker->getPos() + OvGUI::Vector2d(-80, 0);
		game->getCharacterManager()->placeCharacter(hero, speaker->getLevel(), int(by.x), int(by.y));
		for (int f = 0; f < 20; ++f)
			Step();
		run(c.trade);
		Bubble* bubble = nullptr;
		ASSERT_TRUE(Until([&] { return (bubble = bubbleOf(c.speaker)) != nullptr; }, 2));
		std::string const text = bubble->getText().c_str();
		auto shown = [&] {
			Bubble* now = bubbleOf(c.speaker);
			return now && now->getText().c_str() == text;
		};
		double open = 0;
		auto openFor = [&](double seconds) {
			for (double t = 0; t < seconds && shown(); t += kFrameMs / 1000.0) {
				Step();
				open += kFrameMs / 1000.0;
			}
		};
		openFor(1);
		ClickAt(bubble->getLeft() + 20 - game->getSpriteLeft(),
			bubble->getTop() + 20 - game->getSpriteTop());
		openFor(0.5);
		ClickAt(int(game->getSpriteRight() - game->getSpriteLeft()) - 20,
			int(game->getSpriteBottom() - game->getSpriteTop()) - 20);
		openFor(c.seconds + 1);
		EXPECT_NEAR(open, c.seconds, 0.25) << "shown for " << open << " s";
		EXPECT_FALSE(shown());
	}
}

// "I'll take it." for the dealer's cheapest horse, with a horse of the hero's own traded in:
// one he bought is paid for, Harlowe's old mare, a gift, is worth nothing to the dealer.
TEST_F(DemoStoryTest, TheDealerPaysForAHorseTradedInButNotForHarlowesGift)
{
	struct Case {
		char const* owned;
		bool paid;
	};
	for (Case const c : {Case{"horse8", true}, Case{"horse1", false}}) {
		SCOPED_TRACE(c.owned);
		run(std::string("setOwnedHorse('corvellin', '") + c.owned + "') addMoney(1000)");
		int const price = std::stoi(eval("getHorseBuyPrice('horse7')"));
		int const worth = std::stoi(eval(std::string("getHorseSellPrice('") + c.owned + "')"));
		ASSERT_GT(worth, 0);
		int const before = std::stoi(eval("getMoney()"));
		run("buyHorse(1, 'horse7')");
		EXPECT_EQ(eval("getCharacterOwnedHorseName('corvellin')"), "horse7");
		EXPECT_EQ(std::stoi(eval("getMoney()")), before - price + (c.paid ? worth : 0));
		// The traded horse stands at the dealer's for sale again.
		EXPECT_EQ(eval(std::string("isHorseBuyable('") + c.owned + "')"), "true");
		run("setHorseToDealer('horse7', 1, true) removeOwnedHorse('corvellin')");
	}
}

} // namespace
