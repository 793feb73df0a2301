// Bubbles in a session over the demo data, driven as a player drives them: framework mouse
// events through the toolkit's manager on the fake clock. A click anywhere on the game screen
// closes a clickable bubble (and, while one is in the table, never moves the player); an
// answer is chosen by clicking its option.
#include "game/session/session_testutil.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/levels/level.h"
#include "game/characters/camera.h"
#include "game/story/bubble.h"
#include "game/story/bubblemanager.h"
#include "game/story/missionmanager.h"
#include "game/story/scriptmanager.h"
#include "game/story/tutorialmanager.h"
#include "render/renderer.h"
#include "toolkit/widgets/textlink.h"

#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kFrameMs = 25;

class SessionBubblesTest : public sessiontest::DemoSessionTest {
protected:
	void SetUp() override
	{
		DemoSessionTest::SetUp();
		SoundEffectSystem::setPlayListener([this](str const& effect, int, float v, float) {
			plays.emplace_back(effect.c_str(), v);
		});
		france = StartStillInFrance();
		player = game->getPlayerCharacter();
		ASSERT_NE(france, nullptr);
		speaker = new CharacterElement(game);
		speaker->setName("listener");
		speaker->setGameWindow(game);
		speaker->setHasAIScript(false);
		game->getCharacterManager()->addCharacter(speaker);
		game->getCharacterManager()->placeCharacter(speaker, france, 150, 0);
		Layout();
		plays.clear();
	}
	void TearDown() override
	{
		DemoSessionTest::TearDown();
		SoundEffectSystem::setPlayListener({});
	}

	int say(std::string const& args)
	{
		lua_State* L = ScriptManager::instance()->getState();
		std::string const code = "__id = characterSay('listener', " + args + ")";
		EXPECT_EQ(luaL_dostring(L, code.c_str()), LUA_OK);
		lua_getglobal(L, "__id");
		int id = int(lua_tointeger(L, -1));
		lua_pop(L, 1);
		return id;
	}
	// A frame updated and drawn (drawing places the options where the bubble shows them).
	void Step()
	{
		Frame(kFrameMs);
		TRenderer::GetInstance()->BeginDraw(false);
		TRenderer::GetInstance()->Begin2d();
		game->draw();
		TRenderer::GetInstance()->End2d();
		TRenderer::GetInstance()->EndDraw(true);
	}
	void ClickAt(int x, int y)
	{
		LeftClick(x, y, [this] { Step(); });
	}
	// Walks to a point the player was ordered so far (told to the tutorial).
	int Walks() { return TutorialManager::instance()->getWalksTold(); }

	Level* france = nullptr;
	CharacterElement* player = nullptr;
	CharacterElement* speaker = nullptr;
	std::vector<std::pair<std::string, float>> plays;
};

TEST_F(SessionBubblesTest, AClickAnywhereClosesAClickableBubbleAndNeverMovesThePlayer)
{
	BubbleManager* bubbles = game->getBubbleManager();
	int const id = say("true, 0, 0, true, 'Good day.'");
	Bubble* b = bubbles->getBubble(id);
	ASSERT_NE(b, nullptr);
	for (int f = 0; f < 6; ++f)
		Step();
	ASSERT_TRUE(b->isHighlightable());
	int const groundX = game->spriteToScreenX(-200.0), groundY = game->spriteToScreenY(150.0);
	int const walks = Walks();
	ClickAt(groundX, groundY);
	EXPECT_TRUE(b->isDone());
	ASSERT_EQ(plays.size(), 1u);
	EXPECT_EQ(plays[0], std::make_pair(std::string("bubbleout"), 0.15f));
	EXPECT_EQ(Walks(), walks);
	for (int f = 0; f < 6; ++f)
		Step();
	EXPECT_FALSE(b->isOpen()) << "closed after its fade-out";
	ClickAt(groundX, groundY);
	EXPECT_EQ(Walks(), walks) << "a closed clickable bubble still takes the click";
	bubbles->deleteBubbleWithIndex(id);
	ClickAt(groundX, groundY);
	EXPECT_EQ(Walks(), walks + 1) << "now the click is a walk order";
}

TEST_F(SessionBubblesTest, TheOptionClickedIsTheAnswer)
{
	BubbleManager* bubbles = game->getBubbleManager();
	int const id = say("true, 0, 0, true, 'Which way?', 'North', 'South'");
	Bubble* b = bubbles->getBubble(id);
	ASSERT_NE(b, nullptr);
	EXPECT_FALSE(b->isClickable());
	for (int f = 0; f < 6; ++f)
		Step();
	ASSERT_EQ(b->getOptionLinks().size(), 2u);
	OvGUI::TextLink* south = b->getOptionLinks()[1];
	int const x = south->getAbsPixPosX() + south->getPixWidth() / 2;
	int const y = south->getAbsPixPosY() + south->getPixHeight() / 2;
	double x1, y1, x2, y2;
	b->getBubbleAreaSprite(x1, y1, x2, y2);
	EXPECT_GE(x, game->spriteToScreenX(x1));
	EXPECT_LE(x, game->spriteToScreenX(x2));
	EXPECT_GE(y, game->spriteToScreenY(y1));
	EXPECT_LE(y, game->spriteToScreenY(y2));
	int const walks = Walks();
	ClickAt(x, y);
	EXPECT_EQ(b->getOptionPressed(), 1);
	EXPECT_EQ(Walks(), walks) << "the option took the click";
	EXPECT_FALSE(b->isOpen()) << "closed at the next update";
	EXPECT_EQ(plays.size(), 1u);
}

TEST_F(SessionBubblesTest, TheFirstMissionAsksTheHeroHisBusinessWhenHeWalksUpToMargaux)
{
	BubbleManager* bubbles = game->getBubbleManager();
	CharacterElement* margaux = game->getCharacterManager()->getCharacter("margaux");
	ASSERT_NE(margaux, nullptr);
	game->getCharacterManager()->placeCharacter(margaux, france, -150, 0);
	// A session without a profile starts no mission: start the first one as a new game does.
	// It waits for the talk once the title has faded.
	game->getMissionManager()->activateMission("missiontarbes1");
	for (int f = 0; f < 200 && !bubbles->isWaitingTalk(player, margaux); ++f)
		Step();
	ASSERT_TRUE(bubbles->isWaitingTalk(player, margaux));
	player->talkActivate(margaux);
	EXPECT_FALSE(bubbles->isChatScriptActive()) << "her usual greeting does not run";
	Step();
	// Her question, with the hero's two answers.
	auto question = [&]() -> Bubble* {
		for (int id = 0; id < bubbles->getNumSlots(); ++id)
			if (Bubble* b = bubbles->getBubble(id); b && b->isOpen() && b->getCharacter() == margaux)
				return b;
		return nullptr;
	};
	Bubble* b = question();
	ASSERT_NE(b, nullptr);
	ASSERT_EQ(b->getOptionLinks().size(), 2u);
	for (int f = 0; f < 6; ++f)
		Step();
	OvGUI::TextLink* work = b->getOptionLinks()[0];
	ClickAt(work->getAbsPixPosX() + work->getPixWidth() / 2,
		work->getAbsPixPosY() + work->getPixHeight() / 2);
	Step();
	Bubble* reply = question();
	ASSERT_NE(reply, nullptr);
	EXPECT_EQ(reply->getText(), "Ask at the harbour. They always need hands.");
	// It shows for its time, a click or none.
	EXPECT_TRUE(reply->isTimed());
	EXPECT_FALSE(reply->isClickable());
}

} // namespace

namespace {

TEST_F(SessionBubblesTest, AClickOnMargauxWalksUpToHerAndSheAsksTheHeroHisBusiness)
{
	BubbleManager* bubbles = game->getBubbleManager();
	CharacterElement* margaux = game->getCharacterManager()->getCharacter("margaux");
	ASSERT_NE(margaux, nullptr);
	game->getCharacterManager()->placeCharacter(margaux, france, -150, 60);
	// As in a new game, the first mission waits for the hero to walk up to her.
	game->getMissionManager()->activateMission("missiontarbes1");
	for (int f = 0; f < 200 && !bubbles->isWaitingTalk(player, margaux); ++f)
		Step();
	ASSERT_TRUE(bubbles->isWaitingTalk(player, margaux));
	ClickAt(game->spriteToScreenX(margaux->getPos().x),
		game->spriteToScreenY(margaux->getPos().y - 30));
	auto chatBubble = [&]() -> Bubble* {
		for (int id = 0; id < bubbles->getNumSlots(); ++id)
			if (Bubble* b = bubbles->getBubble(id); b && b->getCharacter() == margaux)
				return b;
		return nullptr;
	};
	for (int f = 0; f < 400 && !chatBubble(); ++f)
		Step();
	ASSERT_NE(chatBubble(), nullptr) << "hero at " << player->getPos().x << ", "
	                                 << player->getPos().y;
	EXPECT_LE(player->getDistanceToCharacter(margaux), player->getTalkDistance(margaux) + 1);
}

} // namespace
