// The inventory screen in its three modes on a real window with the OpenGL back end, over the
// demo data: a new game's hero with a seeded inventory, one stack selected, the screen read
// back and compared with the pictures kept in tests/data/golden. Run with QM_UPDATE_GOLDEN=1
// to write the pictures anew (then look at them before keeping them).
#include "game/story/tutorialmanager.h"
#include "game/session/gamewindow_x11_testutil.h"

#include "game/economy/inventory.h"
#include "game/economy/inventoryitems.h"
#include "game/economy/inventorymatrix.h"
#include "game/screens/inventorywindow.h"
#include "game/economy/itemtypes.h"
#include "game/story/scriptmanager.h"
#include "script/script.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class InventoryWindowX11Test : public sessiontest::GameWindowX11Test {
protected:
	void SetUp() override
	{
		GameWindowX11Test::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		inventory = std::make_unique<InventoryWindow>();
		manager->addWindow(inventory.get());
		page->init("", "");
		// The demo's welcome box would hold the screens back for its first seconds.
		TutorialManager::instance()->clear();
		ASSERT_TRUE(page->isInitialized());
		ScriptManager::instance()->setLuaBooleanVariable("gunsAvailable", true);
		// The pictures are of the screens alone, without the tutorials of their first opening.
		for (char const* shown : {"stillneedbuytutorial", "stillneedselltutorial"})
			ScriptManager::instance()->setLuaBooleanVariable(shown, false);
		seed();
	}
	void TearDown() override
	{
		if (inventory && manager)
			manager->getRoot()->removeWindow(inventory.get());
		inventory.reset();
		GameWindowX11Test::TearDown();
	}

	// The hero's inventory: what he starts with gives way to a fixed set of stacks, some
	// worn, and a purse.
	void seed()
	{
		Inventory* inv = page->getMainInventory();
		InventoryMatrix& m = *inv->getInventoryMatrix();
		for (int y = 0; y < m.getSlotsHigh(); ++y)
			for (int x = 0; x < m.getSlotsWide(); ++x) {
				inv->unequipItem(m.getInventoryItems(x, y));
				while (m.getInventoryItems(x, y))
					m.deleteItem(x, y);
			}
		struct Stack {
			char const* type;
			int amount;
			bool equipped;
		} const stacks[] = {{"sword_1", 1, true}, {"pistol_flintlock_1", 1, true},
			{"ointment", 4, false}, {"hat_1", 1, true}, {"shirt_1", 1, false},
			{"rapier_1", 1, false}, {"ring_gold", 1, false}, {"letter", 1, false},
			{"boots_1", 1, true}, {"belt_1", 1, false}};
		for (Stack const& s : stacks) {
			ItemType* type = ItemTypes::instance()->getItemTypeFromString(s.type);
			ASSERT_NE(type, nullptr) << s.type;
			for (int i = 0; i < s.amount; ++i)
				ASSERT_TRUE(m.addItem(type));
			if (s.equipped)
				inv->equipItem(m.getAInventoryItemsForItemType(type));
		}
		inv->removeMoney(inv->getMoney());
		inv->addMoney(1250);
	}

	// The screen in the mode with the slot selected, after the frames that lay it out and let
	// the stat bars' pulse come to rest at full strength.
	void show(int mode, int x, int y)
	{
		inventory->setGameWindow(page);
		if (mode == InventoryWindow::kModeBuy) {
			auto shop = std::make_shared<InventoryMatrix>(8, 7, 5);
			for (char const* name : {"ointment", "rapier_1", "musket_1", "tabbard_1", "gloves_1"})
				shop->addItem(ItemTypes::instance()->getItemTypeFromString(name));
			inventory->init(shop, mode);
		} else {
			inventory->init(page->getMainInventory()->getInventoryMatrix(), mode);
		}
		inventory->setAlwaysActive(true);
		inventory->setVisible(true);
		page->setAlwaysActive(false);
		page->setVisible(false);
		inventory->setSelected(x, y);
		// 0.4 s rising, then held: 30 frames of 16 ms end inside the hold.
		for (int f = 0; f < 30; ++f)
			frame();
	}

	void expectPicture(char const* golden)
	{
		int const left = inventory->getLeft() - 20;
		int const top = inventory->getTop() - 25;
		int const right = inventory->getRight() + 20;
		int const bottom = inventory->getBottom() + 10;
		std::vector<TColor32> pixels;
		ASSERT_NO_FATAL_FAILURE(gametest::DrawManagerFrameRect(kWidth, kHeight,
			TColor(0.0f, 0.0f, 0.0f, 1.0f), left, top, right, bottom, &pixels));
		goldentest::ExpectMatchesGolden(golden, right - left, bottom - top, pixels, 2, 60);
	}

	void event(int32_t type, int x, int y)
	{
		TEvent e{type, 0, x, y, 0};
		manager->handleEvent(e);
		frame();
	}

	std::unique_ptr<InventoryWindow> inventory;
};

TEST_F(InventoryWindowX11Test, TheThreeModesMatchTheirPictures)
{
	struct Case {
		int mode;
		int x, y; // the selected slot
		char const* golden;
	} const cases[] = {
		// The unworn rapier: the bars show what it would change.
		{InventoryWindow::kModeInventory, 5, 0, "inventorywindow_inventory.png"},
		// The musket of the shop, its price and the count owned.
		{InventoryWindow::kModeBuy, 2, 0, "inventorywindow_buy.png"},
		// The gold ring and its sell price.
		{InventoryWindow::kModeSell, 6, 0, "inventorywindow_sell.png"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.golden);
		show(c.mode, c.x, c.y);
		expectPicture(c.golden);
	}
}

} // namespace

namespace {

// The demo shopkeeper's buy screen as a new game first shows it: his goods, and over them the
// box that tells how to buy, its whole text above its OK button.
TEST_F(InventoryWindowX11Test, TheFirstBuyScreenShowsItsTutorialBox)
{
	ScriptManager* scripts = ScriptManager::instance();
	scripts->setLuaBooleanVariable("stillneedbuytutorial", true);
	scripts->getCharacterScript()->DoLuaString("activateBuyScreen(gShopGoods)");
	ASSERT_TRUE(inventory->isVisible());
	ASSERT_EQ(inventory->getInvType(), InventoryWindow::kModeBuy);
	ASSERT_TRUE(TutorialManager::instance()->hasActiveTutorialDialogue());
	// 0.4 s rising, then held: 30 frames of 16 ms end inside the hold.
	for (int f = 0; f < 30; ++f)
		frame();
	std::vector<TColor32> pixels;
	ASSERT_NO_FATAL_FAILURE(gametest::DrawManagerFrame(kWidth, kHeight,
		TColor(0.0f, 0.0f, 0.0f, 1.0f), &pixels));
	goldentest::ExpectMatchesGolden("inventorywindow_buy_tutorial.png", kWidth, kHeight, pixels,
		2, 60);
}

// Mid-drag: the rapier's slot is empty and the rapier follows the pointer, the slot under it
// lit.
TEST_F(InventoryWindowX11Test, ADraggedStackFollowsThePointerAndLeavesItsSlotEmpty)
{
	show(InventoryWindow::kModeInventory, 0, 0);
	int x1 = 0;
	int y1 = 0;
	int x2 = 0;
	int y2 = 0;
	ASSERT_TRUE(inventory->getInvItemBounds(5, 0, x1, y1, x2, y2));
	event(TEvent::kMouseMove, x1 + 27, y1 + 28);
	event(TEvent::kMouseDown, x1 + 27, y1 + 28);
	event(TEvent::kMouseMove, x1 + 40, y1 + 90);
	event(TEvent::kMouseMove, x1 + 50, y1 + 150);
	ASSERT_TRUE(inventory->isDragging());
	expectPicture("inventorywindow_drag.png");
	event(TEvent::kMouseUp, x1 + 50, y1 + 150);
	EXPECT_FALSE(inventory->isDragging());
	EXPECT_EQ(inventory->getSelectedX(), 5);
	EXPECT_EQ(inventory->getSelectedY(), 2);
}

} // namespace
