// The inventory screen in the demo as the player reaches it: key I opens and closes it over
// the game, and the demo's shopkeeper opens the buy and sell screens from his chat, the
// answer chosen by clicking its option in his bubble. His goods go by names the game may use.
#include "game/story/tutorialmanager.h"
#include "game/session/session_testutil.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/characters/camera.h"
#include "game/economy/inventory.h"
#include "game/economy/inventorymatrix.h"
#include "game/screens/inventorywindow.h"
#include "game/economy/itemtype.h"
#include "game/economy/itemtypes.h"
#include "game/story/bubble.h"
#include "game/story/bubblemanager.h"
#include "render/renderer.h"
#include "toolkit/widgets/textlink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DemoShopTest : public sessiontest::DemoSessionTest {
protected:
	void SetUp() override
	{
		DemoSessionTest::SetUp();
		window = Add(std::make_unique<InventoryWindow>());
		game->init("", "");
		// The demo's welcome box would hold the screens back for its first seconds.
		TutorialManager::instance()->clear();
		game->setAlwaysActive(true);
		player = game->getPlayerCharacter();
		shopkeeper = game->getCharacterManager()->getCharacter("shopkeeper");
		ASSERT_TRUE(player && shopkeeper);
		// The view rests on the shopkeeper, so that his bubble shows on the screen.
		game->getCamera()->setFollowCharacter(nullptr, true);
		game->getCamera()->setCameraTo(shopkeeper->getPos().x, shopkeeper->getPos().y);
		Layout();
	}

	// A frame updated and drawn (drawing places a bubble's options where it shows them).
	void Step()
	{
		Frame(25);
		TRenderer::GetInstance()->BeginDraw(false);
		TRenderer::GetInstance()->Begin2d();
		M()->draw();
		TRenderer::GetInstance()->End2d();
		TRenderer::GetInstance()->EndDraw(true);
	}
	void ClickAt(int x, int y)
	{
		LeftClick(x, y, [this] { Step(); });
	}
	void Key(char k)
	{
		Event(TEvent::kKeyDown, 0, 0, k);
		Step();
		Event(TEvent::kKeyUp, 0, 0, k);
		Step();
	}
	bool inventoryShown() { return window->isVisible() && window->isAlwaysActive(); }

	// Talks to the shopkeeper and clicks the answer of that index in his bubble.
	void answerShopkeeper(size_t answer)
	{
		BubbleManager* bubbles = game->getBubbleManager();
		bubbles->startChat(shopkeeper, player);
		ASSERT_TRUE(bubbles->isChatScriptActive());
		Bubble* question = nullptr;
		for (int f = 0; f < 20 && !question; ++f) {
			Step();
			for (int id = 0; id < bubbles->getNumSlots() && !question; ++id)
				if (Bubble* b = bubbles->getBubble(id); b && b->isOpen() &&
				    b->getCharacter() == shopkeeper)
					question = b;
		}
		ASSERT_NE(question, nullptr);
		ASSERT_EQ(question->getOptionLinks().size(), 3u);
		for (int f = 0; f < 6; ++f)
			Step();
		OvGUI::TextLink* link = question->getOptionLinks()[answer];
		ClickAt(link->getAbsPixPosX() + link->getPixWidth() / 2,
			link->getAbsPixPosY() + link->getPixHeight() / 2);
		// The chat deletes its bubble once answered: only what the answer did is looked at.
		for (int f = 0; f < 10 && bubbles->isChatScriptActive(); ++f)
			Step();
		EXPECT_FALSE(bubbles->isChatScriptActive());
	}

	InventoryWindow* window = nullptr;
	CharacterElement* player = nullptr;
	CharacterElement* shopkeeper = nullptr;
};

TEST_F(DemoShopTest, KeyIOpensTheInventoryOverTheGameAndClosesItAgain)
{
	Key('I');
	ASSERT_TRUE(inventoryShown());
	EXPECT_FALSE(game->isVisible());
	EXPECT_EQ(window->getInvType(), InventoryWindow::kModeInventory);
	EXPECT_EQ(window->getMatrix(), game->getMainInventory()->getInventoryMatrix());
	Key('I');
	EXPECT_FALSE(window->isVisible());
	EXPECT_TRUE(game->isVisible());
	EXPECT_TRUE(game->isAlwaysActive());
}

TEST_F(DemoShopTest, TheShopkeepersAnswersOpenTheBuyAndTheSellScreen)
{
	ASSERT_NO_FATAL_FAILURE(answerShopkeeper(0));
	ASSERT_TRUE(inventoryShown());
	EXPECT_EQ(window->getInvType(), InventoryWindow::kModeBuy);
	std::shared_ptr<InventoryMatrix> shop = window->getMatrix();
	ASSERT_NE(shop, game->getMainInventory()->getInventoryMatrix());
	EXPECT_EQ(shop->getItemType(0, 0)->getName(), str("ointment"));
	EXPECT_GE(shop->getNumSlots(), 10) << "his goods";
	EXPECT_EQ(shop->getNumSlotsWithAtLeastOne(), shop->getNumSlots()) << "every name is an item";
	window->okPressed();
	ASSERT_TRUE(game->isVisible());

	ASSERT_NO_FATAL_FAILURE(answerShopkeeper(1));
	ASSERT_TRUE(inventoryShown());
	EXPECT_EQ(window->getInvType(), InventoryWindow::kModeSell);
	EXPECT_EQ(window->getMatrix(), game->getMainInventory()->getInventoryMatrix());
	window->okPressed();

	ASSERT_NO_FATAL_FAILURE(answerShopkeeper(2));
	EXPECT_FALSE(window->isVisible()) << "nothing today";
}

// The tabard he sells is shown to the player as the blue tabard of the King's Guard.
TEST_F(DemoShopTest, HisTabardIsTheBlueTabardOfTheKingsGuard)
{
	ItemType* tabard = ItemTypes::instance()->getItemTypeFromString("tabbard_1");
	ASSERT_NE(tabard, nullptr);
	EXPECT_STREQ(tabard->getDisplayName().c_str(), "Blue tabard");
	EXPECT_STREQ(tabard->getDescription().c_str(), "The blue tabard of the King's Guard.");
}

} // namespace
