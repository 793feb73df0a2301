// The pick-up directory and the drop-position finder, and the inventory screen's modes and
// slot rectangles.
#include "economy_testutil.h"

#include "game/economy/inventorymatrix.h"
#include "game/economy/inventorywindow.h"
#include "game/economy/pickupmanager.h"
#include "game/levels/level.h"

#include <gtest/gtest.h>

namespace {

using econtest::EconomyTest;

TEST_F(EconomyTest, ADropPositionLiesInTheBoxOrIsThePointItself)
{
	PickUpManager pickUps(nullptr);
	Level level(window.get(), nullptr);
	struct Case {
		Level* level;
		double w, h;
	};
	Case const cases[] = {{&level, 60, 45}, {&level, 0, 0}, {nullptr, 60, 45}};
	for (Case const& c : cases) {
		SCOPED_TRACE(testing::Message() << (c.level ? "level " : "no level ") << c.w);
		for (int i = 0; i < 20; ++i) {
			int x = -1;
			int y = -1;
			pickUps.getGoodDropPos(c.level, 100, 200, c.w, c.h, x, y);
			if (!c.level || c.w == 0) {
				EXPECT_EQ(x, 100);
				EXPECT_EQ(y, 200);
			} else {
				EXPECT_LE(std::abs(x - 100), 30);
				EXPECT_LE(std::abs(y - 200), 23);
			}
		}
	}
}

TEST_F(EconomyTest, NamedPickUpsAreLookedUpWithoutAddingNames)
{
	PickUpManager pickUps(nullptr);
	int a = 0;
	int b = 0;
	auto* first = reinterpret_cast<PickUpElement*>(&a);
	auto* second = reinterpret_cast<PickUpElement*>(&b);
	pickUps.setNamed("key", first);
	pickUps.setNamed("key", second);
	pickUps.setNamed("gate", second);
	EXPECT_EQ(pickUps.get("key"), second);
	EXPECT_EQ(pickUps.get("nothing"), nullptr);
	EXPECT_FALSE(pickUps.elementExists("nothing"));
	EXPECT_EQ(pickUps.getNumNamed(), 2u);
	// The first entry in name order goes: "gate" before "key".
	pickUps.removeElement(second);
	EXPECT_FALSE(pickUps.elementExists("gate"));
	EXPECT_TRUE(pickUps.elementExists("key"));
	pickUps.removeElement(first);
	EXPECT_EQ(pickUps.getNumNamed(), 1u);
}

TEST_F(EconomyTest, TheInventoryScreenOpensOnAMatrixInAMode)
{
	InventoryWindow screen;
	EXPECT_STREQ(screen.getName().c_str(), "inventory");
	auto shop = std::make_shared<InventoryMatrix>(8, 7, 3);
	screen.setSelected(2, 1);
	screen.init(shop, InventoryWindow::kModeBuy);
	EXPECT_EQ(screen.getInvType(), 1);
	EXPECT_EQ(screen.getMatrix(), shop);
	EXPECT_EQ(screen.getSelectedX(), -1);
	EXPECT_EQ(screen.getSelectedY(), -1);
	int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
	ASSERT_TRUE(screen.getInvItemBounds(7, 6, x1, y1, x2, y2));
	EXPECT_EQ(x1 - screen.getLeft(), 403);
	EXPECT_EQ(y1 - screen.getTop(), 402);
	EXPECT_EQ(x2 - x1, 55);
	EXPECT_EQ(y2 - y1, 56);
	EXPECT_FALSE(screen.getInvItemBounds(-1, 0, x1, y1, x2, y2));
	EXPECT_FALSE(screen.getInvItemBounds(8, 0, x1, y1, x2, y2));
	EXPECT_EQ(x2 - x1, 55);
}

} // namespace
