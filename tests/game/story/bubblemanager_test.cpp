// The bubble manager in a game window that is never started, over fixture cells: bubbles made
// by the script functions in the lowest free slot, a speaker's second bubble closing its
// first, the answers for free slots and unknown names, options, the bubble a click closes,
// the click-tutorial delays, placement clear of bubbles and characters with its fallback,
// every bubble whole on the screen and off the HUD wherever its speaker stands,
// chats and their thread, waiting talks, and what a character that leaves takes with it.
#include "bubble_testutil.h"

#include "game/characters/charactermanager.h"
#include "game/session/gamewindow.h"
#include "game/story/bubblemanager.h"
#include "game/story/scriptmanager.h"
#include "game/session/playerhealthbar.h"
#include "toolkit/widgets/graphicbutton.h"
#include "toolkit/widgets/textlink.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// The parts of a session the bubbles reach.
namespace {
struct TestFileTag;
} // namespace
template <>
struct GameWindowTestAccessFor<TestFileTag> {
	static void start(GameWindow& g, Level* active)
	{
		g.characterManager = std::make_unique<CharacterManager>(&g);
		g.bubbleManager = std::make_unique<BubbleManager>(&g);
		g.activeLevel = active;
	}
	static void stop(GameWindow& g)
	{
		g.bubbleManager.reset();
		g.characterManager.reset();
		g.activeLevel = nullptr;
	}
};
using GameWindowTestAccess = GameWindowTestAccessFor<TestFileTag>;

namespace {

using OvGUI::Vector2d;

BubbleManager* sClearing = nullptr;

// "clearBubbles()": the level switch a chat asks for, carried out from inside its resume.
int ClearBubbles(lua_State*)
{
	if (sClearing)
		sClearing->clearVisibleBubbles();
	return 0;
}

class BubbleManagerTest : public bubbletest::BubbleTest {
protected:
	void SetUp() override
	{
		BubbleTest::SetUp();
		OvGUI::Random::instance()->seed(4311);
		scripts("-- nothing\n");
		town = level();
		game = std::make_unique<GameWindow>();
		GameWindowTestAccess::start(*game, town.get());
		game->setSpriteLeft(0);
		game->setSpriteTop(0);
		game->setSpriteRight(800);
		game->setSpriteBottom(600);
		bubbles = game->getBubbleManager();
		ScriptManager::instance()->setBubbleManager(bubbles);
		ScriptManager::instance()->registerFunction("clearBubbles", ClearBubbles);
		sClearing = bubbles;
	}
	void TearDown() override
	{
		sClearing = nullptr;
		// The test's characters leave the roster and the bubbles before they go.
		if (game) {
			bubbles->clear();
			for (auto const& c : people)
				game->getCharacterManager()->removeCharacter(c.get());
		}
		people.clear();
		if (game) {
			GameWindowTestAccess::stop(*game);
			game.reset();
		}
		town.reset();
		BubbleTest::TearDown();
	}

	// A character of that name in the town at (x, y), filed with the roster.
	CharacterElement* person(char const* name, double x, double y, bool player = false)
	{
		auto c = std::make_unique<CharacterElement>(nullptr);
		c->setName(name);
		c->setDisplayName(name);
		c->setHasAIScript(false);
		c->setPlayer(player);
		c->setGameWindow(game.get());
		c->setLevel(town.get(), Vector2d(x, y));
		game->getCharacterManager()->addCharacter(c.get());
		if (player)
			game->getCharacterManager()->setPlayerCharacter(c.get());
		people.push_back(std::move(c));
		return people.back().get();
	}

	lua_State* lua() { return ScriptManager::instance()->getState(); }
	void run(std::string const& code) { ASSERT_EQ(luaL_dostring(lua(), code.c_str()), LUA_OK) << code; }
	// The value of a Lua expression as text.
	std::string eval(std::string const& expression)
	{
		run("__v = tostring(" + expression + ")");
		lua_getglobal(lua(), "__v");
		std::string text = lua_tostring(lua(), -1);
		lua_pop(lua(), 1);
		return text;
	}
	int number(std::string const& expression) { return std::stoi(eval(expression)); }

	// Manager updates of 25 ms each.
	void updates(int n)
	{
		for (int i = 0; i < n; ++i) {
			frame(25);
			bubbles->update();
		}
	}

	static bool overlap(double ax1, double ay1, double ax2, double ay2, double bx1, double by1,
		double bx2, double by2)
	{
		return ax1 <= bx2 && bx1 <= ax2 && ay1 <= by2 && by1 <= ay2;
	}

	std::unique_ptr<Level> town;
	std::unique_ptr<GameWindow> game;
	BubbleManager* bubbles = nullptr;
	std::vector<std::unique_ptr<CharacterElement>> people;
};

TEST_F(BubbleManagerTest, BubblesTakeTheLowestFreeSlotAndASpeakersNewBubbleClosesItsOld)
{
	person("anne", 200, 300);
	person("bob", 600, 300);
	EXPECT_EQ(number("characterSay('anne', false, 0, 0, false, 'One.')"), 0);
	EXPECT_EQ(number("characterThink('anne', false, 0, 0, false, 'Two.')"), 1);
	EXPECT_EQ(eval("isBubbleOpen(0)"), "false") << "closed by the second";
	EXPECT_EQ(eval("isBubbleOpen(1)"), "true");
	ASSERT_NE(bubbles->getBubble(0), nullptr) << "closing keeps the slot";
	EXPECT_EQ(bubbles->getBubble(0)->getTitle(), "anne") << "the speaker's name tab";
	run("deleteBubble(0)");
	EXPECT_EQ(bubbles->getBubble(0), nullptr);
	EXPECT_EQ(number("spritePosSay('Sign', 100, 100, false, 0, 0, false, 'Tarbes')"), 0);
	EXPECT_EQ(bubbles->getBubble(0)->getTitle(), "Sign");
	EXPECT_EQ(number("characterSay('bob', false, 0, 0, false, 'Three.')"), 2);
	EXPECT_EQ(eval("characterHasOpenBubble('anne')"), "true");
	run("closeCharacterBubble('anne')");
	EXPECT_EQ(eval("characterHasOpenBubble('anne')"), "true") << "closed but still there";
	EXPECT_FALSE(bubbles->characterHasBubble(people[0].get()));
	EXPECT_TRUE(bubbles->characterHasBubble(people[1].get()));
	// Ids are numbers of scripts: rounded to the nearest whole number.
	EXPECT_EQ(eval("isBubbleOpen(1.6)"), "true");
}

TEST_F(BubbleManagerTest, FreeSlotsAndUnknownNamesGiveTheFixedAnswers)
{
	person("anne", 200, 300);
	struct Row {
		char const* expression;
		char const* answer;
	};
	Row const rows[] = {
		{"characterSay('nobody', true, 0, 0, true, 'Hi')", "-1"},
		{"characterThink('nobody', true, 0, 0, true, 'Hi')", "-1"},
		{"characterHasOpenBubble('nobody')", "false"},
		{"isBubbleOpen(5)", "false"},
		{"bubbleOptionPressed(5)", "-1"},
		{"bubbleDone(5)", "true"},
		{"bubbleDone(-1)", "true"},
		{"setWaitingForTalk('anne', 'nobody', true)", "-1"},
		{"hasWaitingTalkOccured(-1)", "false"},
		{"hasWaitingTalkOccured(3)", "false"},
		// Points outside the levels, where no bubble can be drawn.
		{"spritePosSay('Sign', 1/0, 100, false, 0, 0, false, 'Far')", "-1"},
		{"spritePosSay('Sign', 100, 0/0, false, 0, 0, false, 'Nowhere')", "-1"},
		{"spritePosSay('Sign', -32768, 100, false, 0, 0, false, 'Edge')", "-1"},
	};
	for (Row const& r : rows) {
		SCOPED_TRACE(r.expression);
		EXPECT_EQ(eval(r.expression), r.answer);
	}
	// Nothing happens for a free slot or an id outside the table.
	run("deleteBubble(9) autoDeleteBubble(9) setBubbleToBackgroundOpacity(9) "
		"setBubbleChatWith(9, 'anne') setDoneWaitingTalk(-1) closeCharacterBubble('nobody')");
	EXPECT_EQ(bubbles->getNumSlots(), 0);
}

TEST_F(BubbleManagerTest, OptionsMakeABubbleUnclickableAndTheChoiceClosesIt)
{
	person("anne", 400, 300);
	int const id = number("characterSay('anne', true, 0, 0, true, 'Which way?', 'North', 'South')");
	Bubble* b = bubbles->getBubble(id);
	ASSERT_NE(b, nullptr);
	EXPECT_FALSE(b->isClickable());
	EXPECT_FALSE(bubbles->hasClickableBubble());
	EXPECT_EQ(bubbles->getNumClickTutBubbles(), 0);
	ASSERT_EQ(b->getOptionLinks().size(), 2u);
	EXPECT_EQ(b->getContentWidth(), b->getOptionLinks()[0]->getPixWidth())
		<< "the options are as wide as the content";
	updates(2);
	OvGUI::TextLink* south = b->getOptionLinks()[1];
	south->getListener()->buttonReleased(south);
	EXPECT_EQ(number("bubbleOptionPressed(" + std::to_string(id) + ")"), 1);
	EXPECT_EQ(eval("bubbleDone(" + std::to_string(id) + ")"), "true");
	EXPECT_EQ(eval("isBubbleOpen(" + std::to_string(id) + ")"), "true");
	updates(1);
	EXPECT_EQ(eval("isBubbleOpen(" + std::to_string(id) + ")"), "false") << "at the next update";
	EXPECT_EQ(number("bubbleOptionPressed(" + std::to_string(id) + ")"), 1);
}

TEST_F(BubbleManagerTest, AClickGoesToThePlainClickableBubbleFirst)
{
	person("anne", 150, 300);
	person("bob", 400, 300);
	person("carl", 650, 300);
	int const timed = number("characterSay('anne', true, 4, 0, true, 'Hi')");
	int const plain = number("characterSay('bob', true, 0, 0, true, 'Hi')");
	int const near = number("characterSay('carl', true, 0, 300, true, 'Hi')");
	EXPECT_EQ(bubbles->getNumClickTutBubbles(), 1) << "only the plain one counts";
	EXPECT_TRUE(bubbles->hasClickableBubble());
	EXPECT_EQ(bubbles->getDefaultClosableID(), plain);

	bubbles->messageKeyClose(plain);
	EXPECT_FALSE(bubbles->getBubble(plain)->isDone()) << "still fading in";
	updates(5);
	bubbles->messageKeyClose(plain);
	EXPECT_TRUE(bubbles->getBubble(plain)->isDone());
	EXPECT_EQ(plays.size(), 1u);

	run("deleteBubble(" + std::to_string(plain) + ")");
	EXPECT_EQ(bubbles->getDefaultClosableID(), std::max(timed, near));
	run("closeCharacterBubble('anne') closeCharacterBubble('carl')");
	EXPECT_TRUE(bubbles->hasClickableBubble()) << "closed ones still count until deleted";
	run("deleteBubble(" + std::to_string(timed) + ") deleteBubble(" + std::to_string(near) + ")");
	EXPECT_FALSE(bubbles->hasClickableBubble());
	EXPECT_EQ(bubbles->getDefaultClosableID(), -1);
}

TEST_F(BubbleManagerTest, TheClickTutorialComesLaterTheMoreBubblesWereShown)
{
	person("anne", 400, 300);
	// The tutorial the bubble manager starts; it ends at once.
	run("function tutorial_clickbubble(name, number) end");
	struct Row {
		int shown;
		double delay; // negative: never
	};
	Row const rows[] = {{0, 6}, {1, 6}, {2, 12}, {3, 22}, {4, 32}, {5, 52}, {6, 100}, {7, -1}, {12, -1}};
	for (Row const& r : rows) {
		SCOPED_TRACE(r.shown);
		EXPECT_EQ(BubbleManager::clickTutorialDelay(r.shown), r.delay);
		TutorialManager::deleteInstance();
		int const id = number("characterSay('anne', true, 0, 0, false, 'Hi')");
		bubbles->setNumClickTutBubbles(r.shown);
		double started = -1;
		for (int f = 1; f <= 2600 && started < 0; ++f) {
			frame(40);
			bubbles->update();
			if (!TutorialManager::instance()->getDialogueScripts().empty())
				started = bubbles->getBubble(id)->getTimeBubbleHasBeenOpen();
		}
		if (r.delay < 0) {
			EXPECT_LT(started, 0);
		} else {
			EXPECT_GT(started, r.delay) << "the first update after the delay";
			EXPECT_LE(started - 0.04, r.delay);
			auto const& asked = TutorialManager::instance()->getDialogueScripts();
			ASSERT_FALSE(asked.empty());
			EXPECT_EQ(asked[0], std::make_pair(str("clickbubble"), id));
		}
		run("deleteBubble(" + std::to_string(id) + ")");
	}
	// A timed or proximity bubble never has it.
	bubbles->setNumClickTutBubbles(0);
	TutorialManager::deleteInstance();
	run("characterSay('anne', true, 100, 0, false, 'Hi')");
	for (int f = 0; f < 200; ++f) {
		frame(40);
		bubbles->update();
	}
	EXPECT_TRUE(TutorialManager::instance()->getDialogueScripts().empty());
}

TEST_F(BubbleManagerTest, ABubbleWaitingForItsClickDoesNotGrowTheTutorialRecord)
{
	// The tutorial ends at once and opens no box, so the manager asks for it again in every
	// frame while the bubble waits; the record of what was asked keeps only the latest.
	person("anne", 400, 300);
	run("function tutorial_clickbubble(name, number) end");
	TutorialManager::deleteInstance();
	int const id = number("characterSay('anne', true, 0, 0, false, 'Hi')");
	bubbles->setNumClickTutBubbles(0);
	for (int f = 0; f < 1000; ++f) { // 40 s, the tutorial due after 6
		frame(40);
		bubbles->update();
	}
	auto const& asked = TutorialManager::instance()->getDialogueScripts();
	ASSERT_FALSE(asked.empty());
	EXPECT_LE(asked.size(), TutorialManager::kDialogueScriptsKept);
	EXPECT_EQ(asked.back(), std::make_pair(str("clickbubble"), id));
	run("deleteBubble(" + std::to_string(id) + ")");
}

TEST_F(BubbleManagerTest, ANewBubbleStaysClearOfOtherBubblesAndCharacters)
{
	CharacterElement* anne = person("anne", 400, 400);
	CharacterElement* bob = person("bob", 440, 400);
	int const first = number("characterSay('anne', false, 0, 0, false, 'Good morning to you.')");
	int const second = number("characterSay('bob', false, 0, 0, false, 'And to you, madame.')");
	Bubble* a = bubbles->getBubble(first);
	Bubble* b = bubbles->getBubble(second);
	double ax1, ay1, ax2, ay2, bx1, by1, bx2, by2;
	a->getBubbleAreaSprite(ax1, ay1, ax2, ay2);
	b->getBubbleAreaSprite(bx1, by1, bx2, by2);
	EXPECT_FALSE(overlap(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2));
	for (auto [bubble, other] : {std::pair{a, bob}, std::pair{b, anne}}) {
		double x1, y1, x2, y2, cx1, cy1, cx2, cy2;
		bubble->getBubbleAreaSprite(x1, y1, x2, y2);
		other->getNoBubbleRect(cx1, cy1, cx2, cy2);
		EXPECT_FALSE(overlap(x1, y1, x2, y2, cx1, cy1, cx2, cy2));
		EXPECT_GE(x1, 0);
		EXPECT_LE(x2, 800);
		EXPECT_GE(y1, 0);
		EXPECT_LE(y2, 600);
	}
}

TEST_F(BubbleManagerTest, ACharacterAboveTheSpeakerSendsTheBubbleBelow)
{
	person("anne", 400, 400);
	CharacterElement* carl = person("carl", 400, 350);
	Bubble* b = bubbles->getBubble(number("characterSay('anne', false, 0, 0, false, 'Hello.')"));
	int side = -2;
	double dx, dy;
	b->getBestTriagEdge(side, dx, dy);
	EXPECT_EQ(side, Bubble::kTop) << "below the speaker, pointing up";
	double x1, y1, x2, y2, cx1, cy1, cx2, cy2;
	b->getBubbleAreaSprite(x1, y1, x2, y2);
	carl->getNoBubbleRect(cx1, cy1, cx2, cy2);
	EXPECT_FALSE(overlap(x1, y1, x2, y2, cx1, cy1, cx2, cy2));
}

TEST_F(BubbleManagerTest, WithNoPlaceFreeTheBubbleGoesAboveItsSpeaker)
{
	person("anne", 400, 400);
	// A visible area smaller than any bubble.
	game->setSpriteLeft(390);
	game->setSpriteTop(340);
	game->setSpriteRight(410);
	game->setSpriteBottom(360);
	Bubble* b = bubbles->getBubble(number("characterSay('anne', false, 0, 0, false, 'Hello.')"));
	int xMin, xMax, yMin, yMax;
	b->getBubbleRangeLocal(Bubble::kAbove, xMin, xMax, yMin, yMax);
	EXPECT_EQ(b->getBubblePos(), Vector2d((xMin + xMax) / 2, (yMin + yMax) / 2));
}

TEST_F(BubbleManagerTest, EveryBubbleIsWholeOnTheScreenAndClearOfTheHud)
{
	CharacterElement* anne = person("anne", 0, 0);
	Vector2d const mouth = anne->getMouthPos() - anne->getPos();
	struct View {
		int w, h;
	};
	// The picture the game draws, and a bigger one.
	for (View const view : {View{800, 600}, View{1024, 768}}) {
		SCOPED_TRACE(testing::Message() << view.w << " x " << view.h);
		int const left = -300, top = 200;
		auto show = [&](int x, int y) {
			game->setSpriteLeft(x);
			game->setSpriteTop(y);
			game->setSpriteRight(x + view.w);
			game->setSpriteBottom(y + view.h);
		};
		show(left, top);
		// The HUD laid out in a window of the picture's size; the rectangles of its pieces.
		game->setPixSize(view.w, view.h);
		struct Rect {
			double x1, y1, x2, y2;
		};
		std::vector<Rect> hud;
		for (OvGUI::Window* piece : std::initializer_list<OvGUI::Window*>{game->getExitButton(),
				 game->getInventoryButton(), game->getMapButton(), game->getUseOintmentButton(),
				 game->getHealthBar()}) {
			piece->updateSelf();
			double const x = left + piece->getPixPosX(), y = top + piece->getPixPosY();
			hud.push_back({x, y, x + piece->getPixWidth(), y + piece->getPixHeight()});
		}
		ASSERT_GT(hud[0].y1, top + view.h / 2) << "the buttons along the bottom";

		// The bubble's rectangle with its name tab inside the picture, clear of every piece of
		// the HUD, its pointer on the side that faces the speaker's mouth.
		auto whole = [&](Bubble* b, Vector2d speaker) {
			double x1, y1, x2, y2;
			b->getBubbleAreaSprite(x1, y1, x2, y2);
			int tabLeft, tabTop, tabRight;
			b->getTitleOverhang(tabLeft, tabTop, tabRight);
			x1 -= tabLeft;
			y1 -= tabTop;
			x2 += tabRight;
			EXPECT_GE(x1, game->getSpriteLeft());
			EXPECT_LE(x2, game->getSpriteRight());
			EXPECT_GE(y1, game->getSpriteTop());
			EXPECT_LE(y2, game->getSpriteBottom());
			double const shiftX = game->getSpriteLeft() - left, shiftY = game->getSpriteTop() - top;
			for (Rect const& r : hud)
				EXPECT_FALSE(x1 < r.x2 + shiftX && r.x1 + shiftX < x2 && y1 < r.y2 + shiftY &&
				             r.y1 + shiftY < y2)
					<< "over the HUD piece at " << r.x1 << ", " << r.y1;
			int side = -2;
			double dx, dy;
			b->getBestTriagEdge(side, dx, dy);
			Vector2d const at = speaker + mouth;
			switch (side) {
			case Bubble::kLeft: EXPECT_LT(at.x, x1 + tabLeft + b->getBorderLeft()); break;
			case Bubble::kRight: EXPECT_GT(at.x, x2 - tabRight - b->getBorderRight()); break;
			case Bubble::kTop: EXPECT_LT(at.y, y1 + tabTop + b->getBorderTop()); break;
			case Bubble::kBottom: EXPECT_GT(at.y, y2 - b->getBorderBottom()); break;
			default: ADD_FAILURE() << "side " << side;
			}
		};

		// Speakers whose mouths are by each edge and in each corner, in the HUD's rows,
		// below the picture and right of it: each bubble made there is whole; and one made
		// while she stood in the middle of the picture stays whole when the view moves so
		// that she stands there. Timed bubbles, and those that wait for a click (which stay on
		// the screen however far their speakers go).
		struct Speaker {
			char const* what;
			double x, y; // her mouth, from the picture's top left corner
		};
		Speaker const speakers[] = {
			{"left edge", 6, view.h / 2.0}, {"right edge", view.w - 6.0, view.h / 2.0},
			{"top edge", view.w / 2.0, 4}, {"bottom edge", view.w / 2.0, view.h - 4.0},
			{"top left", 6, 4}, {"top right", view.w - 6.0, 4},
			{"bottom left", 6, view.h - 4.0}, {"bottom right", view.w - 6.0, view.h - 4.0},
			{"over the buttons", 120, view.h - 30.0}, {"below the picture", 120, view.h + 40.0},
			{"right of the picture", view.w + 60.0, 150},
		};
		for (char const* say : {"characterSay('anne', false, 8, 0, false, 'A fine evening.')",
				 "characterSay('anne', true, 0, 0, false, 'A fine evening for it, sir.')"}) {
			for (Speaker const& sp : speakers) {
				SCOPED_TRACE(testing::Message() << say << ", " << sp.what);
				show(left, top);
				Vector2d const there = Vector2d(left + sp.x, top + sp.y) - mouth;
				anne->setPos(there);
				int id = number(say);
				whole(bubbles->getBubble(id), there);
				run("deleteBubble(" + std::to_string(id) + ")");

				Vector2d const middle(left + view.w / 2.0, top + view.h / 2.0);
				anne->setPos(middle - mouth);
				id = number(say);
				show(int(left + view.w / 2.0 - sp.x), int(top + view.h / 2.0 - sp.y));
				updates(1);
				whole(bubbles->getBubble(id), middle - mouth);
				run("deleteBubble(" + std::to_string(id) + ")");
			}
		}
	}
}

TEST_F(BubbleManagerTest, ChatsRunOneAtATimeOnTheChatThread)
{
	scripts(
		"said = ''\n"
		"function oneLineChat(a, b, text) said = said .. '[' .. a .. '>' .. b .. ':' .. text .. ']'\n"
		"  coroutine.yield() end\n"
		"function chat_bob(a, b) said = said .. '[script ' .. a .. '>' .. b .. ']' coroutine.yield() end\n"
		"function greet(a, b) said = said .. '[greet ' .. a .. ']' end\n"
		"function chat_dora(a, b) said = said .. '[leaves]' clearBubbles() coroutine.yield() end\n");
	ScriptManager::deleteInstance();
	ScriptManager::instance()->setBubbleManager(bubbles);
	ScriptManager::instance()->registerFunction("clearBubbles", ClearBubbles);
	CharacterElement* hero = person("hero", 100, 300, true);
	CharacterElement* anne = person("anne", 300, 300);
	CharacterElement* bob = person("bob", 500, 300);
	CharacterElement* carl = person("carl", 700, 300);
	CharacterElement* dora = person("dora", 700, 500);
	hero->setHasChatScript(false);
	anne->setBaseChatString("Lovely day.");
	bob->setHasChatScript(true);
	carl->setHasChatScript(true);
	carl->setBaseChatFunction("greet");
	dora->setHasChatScript(true);

	bubbles->startChat(anne, hero);
	EXPECT_TRUE(bubbles->freezeGameDueToTalk());
	bubbles->startChat(bob, hero);
	EXPECT_EQ(eval("said"), "[anne>hero:Lovely day.]") << "one chat at a time";
	updates(1);
	EXPECT_FALSE(bubbles->isChatScriptActive());
	bubbles->startChat(bob, hero);
	updates(1);
	bubbles->startChat(carl, hero);
	EXPECT_FALSE(bubbles->isChatScriptActive()) << "greet ends without a yield";
	bubbles->startChat(hero, anne);
	EXPECT_EQ(eval("said"), "[anne>hero:Lovely day.][script bob>hero][greet carl]")
		<< "the hero has neither text nor script";

	// A chat that switches the level lets go of its own thread from inside its resume.
	bubbles->setWaitingForTalk(hero, anne, true);
	bubbles->startChat(dora, hero);
	EXPECT_FALSE(bubbles->isChatScriptActive());
	updates(2);
	EXPECT_TRUE(bubbles->isWaitingTalk(hero, anne)) << "waiting talks stay";
	bubbles->startChat(anne, hero);
	EXPECT_TRUE(bubbles->isChatScriptActive()) << "a new thread for the next chat";
}

TEST_F(BubbleManagerTest, AWaitingTalkOccursWhenTheTalkerWalksUp)
{
	scripts("chats = 0\nfunction chat_anne(a, b) chats = chats + 1 end\n");
	ScriptManager::deleteInstance();
	ScriptManager::instance()->setBubbleManager(bubbles);
	CharacterElement* hero = person("hero", 100, 300, true);
	CharacterElement* anne = person("anne", 300, 300);
	anne->setHasChatScript(true);
	struct Row {
		bool allowChat;
		int chats;
	};
	for (Row const r : {Row{false, 0}, Row{true, 1}}) {
		SCOPED_TRACE(r.allowChat);
		run("chats = 0");
		int const id = number(std::string("setWaitingForTalk('hero', 'anne', ") +
		                      (r.allowChat ? "true" : "false") + ")");
		EXPECT_EQ(id, 0) << "the freed slot again";
		EXPECT_EQ(eval("hasWaitingTalkOccured(0)"), "false");
		hero->talkActivate(anne);
		EXPECT_EQ(eval("hasWaitingTalkOccured(0)"), "true");
		EXPECT_EQ(number("chats"), r.chats);
		// Clicks on the ground wait for two updates.
		EXPECT_TRUE(bubbles->getJustFinishedWaiting());
		updates(1);
		EXPECT_TRUE(bubbles->getJustFinishedWaiting());
		updates(1);
		EXPECT_FALSE(bubbles->getJustFinishedWaiting());
		run("setDoneWaitingTalk(0)");
		EXPECT_FALSE(bubbles->isWaitingTalk(hero, anne));
	}
}

TEST_F(BubbleManagerTest, ACharacterThatLeavesIsForgottenEverywhere)
{
	CharacterElement* hero = person("hero", 100, 300, true);
	CharacterElement* anne = person("anne", 300, 300);
	CharacterElement* bob = person("bob", 500, 300);
	int const a = number("characterSay('anne', false, 0, 0, false, 'Hello, Bob.')");
	number("characterSay('bob', false, 0, 0, false, 'Hello.')");
	run("setBubbleChatWith(" + std::to_string(a) + ", 'bob')");
	int const talk = bubbles->setWaitingForTalk(hero, bob, false);
	EXPECT_EQ(bubbles->getChatWithCharacter(anne), bob);

	bubbles->removeAllReferencesForCharacter(bob);
	EXPECT_FALSE(bubbles->characterHasBubble(bob));
	EXPECT_NE(bubbles->getBubble(a), nullptr) << "anne's bubble stays";
	EXPECT_EQ(bubbles->getChatWithCharacter(anne), nullptr) << "but no longer names bob";
	WaitingTalk* record = bubbles->getWaitingTalkWithId(talk);
	ASSERT_NE(record, nullptr) << "the record stays";
	EXPECT_EQ(record->talker, hero);
	EXPECT_EQ(record->listener, nullptr);

	// Moving to another level takes only the speaker's own bubbles.
	bubbles->removeBubblesForCharacter(anne);
	EXPECT_EQ(bubbles->getBubble(a), nullptr);
	bubbles->clear();
	EXPECT_EQ(bubbles->getWaitingTalkWithId(talk), nullptr);
}

} // namespace
