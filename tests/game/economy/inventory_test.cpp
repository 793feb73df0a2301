// The inventory: its matrix's stacking, scan order and eviction, the progress record byte
// for byte (golden, round trip, skipped and damaged records), the ointment count and the
// popup timer.
#include "economy_testutil.h"

#include "game/economy/inventory.h"
#include "game/economy/inventoryitems.h"
#include "game/economy/inventorymatrix.h"
#include "game/economy/itemtype.h"
#include "toolkit/files/binaryfile.h"

#include <gtest/gtest.h>

namespace {

using objtest::Int;
using objtest::String;

// One occupied slot of the progress record.
std::string Slot(int x, int y, std::string const& name, int amount, bool equipped)
{
	return Int(x) + Int(y) + String(name) + Int(amount) + Int(equipped ? 1 : 0);
}

class InventoryTest : public econtest::EconomyTest {
protected:
	int amountAt(InventoryMatrix& m, int x, int y)
	{
		InventoryItems* items = m.getInventoryItems(x, y);
		return items ? items->getAmount() : 0;
	}
};

TEST_F(InventoryTest, ItemsStackUpToTheirSizeInScanOrder)
{
	InventoryMatrix m(8, 7, 56);
	for (int i = 0; i < 5; ++i)
		ASSERT_TRUE(m.addItem(type("arrow")));
	EXPECT_EQ(amountAt(m, 0, 0), 3);
	EXPECT_EQ(amountAt(m, 1, 0), 2);

	// A full stack before a partial one: the partial one takes the item, not an empty slot.
	InventoryMatrix n(8, 7, 56);
	for (int i = 0; i < 3; ++i)
		n.addItem(type("apple"));
	n.swapInventoryItems(0, 0, 2, 0);
	n.addItem(type("apple"));
	n.swapInventoryItems(0, 0, 5, 3);
	ASSERT_TRUE(n.addItem(type("apple")));
	EXPECT_EQ(amountAt(n, 2, 0), 3);
	EXPECT_EQ(amountAt(n, 5, 3), 2);
	EXPECT_EQ(n.getInventoryItems(0, 0), nullptr);

	// The last stack of a type in scan order.
	int x = 7;
	int y = 7;
	n.getIndexOfItemType(type("apple"), x, y);
	EXPECT_EQ(x, 5);
	EXPECT_EQ(y, 3);
	n.getIndexOfItemType(nullptr, x, y);
	EXPECT_EQ(x, -1);
	EXPECT_FALSE(n.addItem(nullptr));
	EXPECT_EQ(n.numOfItemType(type("apple")), 5);
}

TEST_F(InventoryTest, AShopShowsOnlyAsManySlotsAsGoods)
{
	InventoryMatrix shop(8, 7, 3);
	for (char const* name : {"sword_1", "pistol_1", "boots_1", "apple"})
		shop.addItem(type(name));
	EXPECT_EQ(shop.getItemType(2, 0), type("boots_1"));
	EXPECT_FALSE(shop.validIndex(3, 0));
	EXPECT_FALSE(shop.validIndex(0, 1));
	EXPECT_EQ(shop.numOfItemType(type("apple")), 0);
	EXPECT_FALSE(shop.canAddItem(type("apple")));
}

TEST_F(InventoryTest, EvictionTakesTheCheapestFreeStackAndSparesOintments)
{
	struct Case {
		char const* what;
		std::string slots;
		char const* incoming;
		int goneX; // -1: nothing goes
	};
	// Apples are worth 5, ointments 20; the letter is not dropable.
	std::string const apples2 = Slot(0, 0, "apple", 2, false) + Slot(1, 0, "apple", 2, false);
	Case const cases[] = {
		{"equal worth: the first in scan order", Int(3) + apples2 + Slot(2, 0, "ointment", 1, false),
			"letter", 0},
		{"an equipped stack is never taken",
			Int(3) + Slot(0, 0, "apple", 2, true) + Slot(1, 0, "apple", 2, false) +
				Slot(2, 0, "ointment", 1, false),
			"letter", 1},
		{"the incoming type is never taken", Int(3) + apples2 + Slot(2, 0, "ointment", 1, false),
			"apple", 2},
		{"the ointment only when nothing else qualifies",
			Int(2) + Slot(0, 0, "ointment", 1, false) + Slot(1, 0, "letter", 1, false), "apple", 0},
		{"never a stack that is not dropable", Int(1) + Slot(1, 0, "letter", 1, false), "apple",
			-1},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		InventoryMatrix m(4, 1, 4);
		OvGUI::BinaryFile in;
		openBytes(in, c.slots);
		m.readBinary(in, 0);
		ASSERT_FALSE(in.isDamaged());
		int const before = m.getNumSlotsWithAtLeastOne();
		m.removeLeastDesirableSlot(nullptr, nullptr, 0, 0, type(c.incoming));
		EXPECT_EQ(m.getNumSlotsWithAtLeastOne(), c.goneX < 0 ? before : before - 1);
		if (c.goneX >= 0) {
			EXPECT_EQ(m.getInventoryItems(c.goneX, 0), nullptr);
		}
	}
}

TEST_F(InventoryTest, ForcingACountEvictsOnlyWhileEvictionFreesSomething)
{
	// Counts far beyond what fits: the evictions stop once nothing more can go, instead of
	// searching the full inventory once per missing item (which never returned).
	struct Case {
		char const* what;
		std::string slots;
		int n;
		bool result;
		char const* left[3]; // the types in the three slots afterwards
	};
	Case const cases[] = {
		{"nothing can be evicted",
			Int(3) + Slot(0, 0, "letter", 1, false) + Slot(1, 0, "sword_1", 1, true) +
				Slot(2, 0, "letter", 1, false),
			2000000000, false, {"letter", "sword_1", "letter"}},
		{"the boots go, then nothing more",
			Int(3) + Slot(0, 0, "letter", 1, false) + Slot(1, 0, "boots_1", 1, false) +
				Slot(2, 0, "sword_1", 1, true),
			2147483647, false, {"letter", "apple", "sword_1"}},
		{"what fits after one eviction",
			Int(3) + Slot(0, 0, "letter", 1, false) + Slot(1, 0, "boots_1", 1, false) +
				Slot(2, 0, "sword_1", 1, true),
			3, true, {"letter", "apple", "sword_1"}},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		InventoryMatrix m(3, 1, 3);
		OvGUI::BinaryFile in;
		openBytes(in, c.slots);
		m.readBinary(in, 0);
		ASSERT_FALSE(in.isDamaged());
		EXPECT_EQ(m.forceSetInventoryItem(type("apple"), c.n, nullptr, nullptr, 0, 0), c.result);
		for (int x = 0; x < 3; ++x)
			EXPECT_EQ(m.getItemType(x, 0), type(c.left[x])) << "slot " << x;
	}
}

TEST_F(InventoryTest, StoredStacksOfTheLargestIntCountAndEmptyWithoutOverflow)
{
	std::string const stored = Int(0) + Int(3) + Slot(0, 0, "ointment", 2147483647, false) +
	                           Slot(1, 0, "ointment", 2147483647, false) +
	                           Slot(2, 0, "apple", 2147483647, false);
	Inventory inventory(nullptr);
	OvGUI::BinaryFile in;
	openBytes(in, stored);
	inventory.readBinary(in, 0);
	ASSERT_FALSE(in.isDamaged());
	std::shared_ptr<InventoryMatrix> m = inventory.getInventoryMatrix();
	EXPECT_EQ(inventory.getNumOintments(), 2147483647);
	EXPECT_EQ(inventory.numOfItemType("ointment"), 2147483647);
	EXPECT_EQ(inventory.numOfItemType("apple"), 2147483647);

	// Down to a few, off the first stack first, and every one of them away at 0.
	inventory.setInventoryItem(type("ointment"), 5);
	EXPECT_EQ(inventory.getNumOintments(), 5);
	EXPECT_EQ(m->getInventoryItems(0, 0), nullptr);
	EXPECT_EQ(amountAt(*m, 1, 0), 5);
	inventory.setInventoryItem(type("apple"), 0);
	EXPECT_EQ(inventory.numOfItemType("apple"), 0);
	EXPECT_EQ(m->getNumSlotsWithAtLeastOne(), 1);
}

TEST_F(InventoryTest, TheProgressRecordReadsAndWritesBackByteForByte)
{
	std::string const golden = Int(1250) + Int(3) + Slot(2, 0, "sword_1", 1, true) +
	                           Slot(0, 1, "ointment", 7, false) + Slot(7, 6, "boots_1", 1, true);
	Inventory inventory(nullptr);
	OvGUI::BinaryFile in;
	openBytes(in, golden);
	inventory.readBinary(in, 0);
	EXPECT_FALSE(in.isDamaged());
	EXPECT_EQ(in.bytesLeft(), 0);
	EXPECT_EQ(inventory.getMoney(), 1250);
	EXPECT_EQ(inventory.getNumOintments(), 7);
	EXPECT_TRUE(inventory.hasEquippedBoots());
	std::shared_ptr<InventoryMatrix> m = inventory.getInventoryMatrix();
	ASSERT_NE(m->getInventoryItems(2, 0), nullptr);
	EXPECT_TRUE(m->getInventoryItems(2, 0)->getEquipped());
	EXPECT_EQ(written([&](OvGUI::BinaryFile& f) { inventory.writeBinary(f, 0); }), golden);
}

TEST_F(InventoryTest, RecordsOfUnknownTypesOutsideTheGridOrEmptyAreSkipped)
{
	std::string const stored = Int(5) + Int(6) + Slot(9, 9, "sword_1", 1, false) +
	                           Slot(-1, 0, "sword_1", 1, false) + Slot(1, 0, "no_such", 2, false) +
	                           Slot(0, 0, "ointment", 0, false) + Slot(2, 0, "apple", -4, true) +
	                           Slot(3, 2, "apple", 2, false);
	Inventory inventory(nullptr);
	OvGUI::BinaryFile in;
	openBytes(in, stored);
	inventory.readBinary(in, 0);
	EXPECT_FALSE(in.isDamaged());
	EXPECT_EQ(written([&](OvGUI::BinaryFile& f) { inventory.writeBinary(f, 0); }),
		Int(5) + Int(1) + Slot(3, 2, "apple", 2, false));
}

TEST_F(InventoryTest, ADamagedRecordIsReportedAndAddsNothingPastTheDamage)
{
	struct Case {
		char const* what;
		std::string bytes;
		int ointments;
	};
	Case const cases[] = {
		{"a count larger than the file", Int(10) + Int(1000000) + Slot(0, 0, "ointment", 3, false),
			0},
		{"a negative count", Int(10) + Int(-1), 0},
		{"a record cut short", Int(10) + Int(2) + Slot(0, 0, "ointment", 3, false) +
			Int(1) + Int(0) + String("ointment").substr(0, 6), 3},
		{"no matrix at all", Int(10), 0},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		Inventory inventory(nullptr);
		OvGUI::BinaryFile in;
		openBytes(in, c.bytes);
		inventory.readBinary(in, 0);
		EXPECT_TRUE(in.isDamaged());
		EXPECT_EQ(inventory.getNumOintments(), c.ointments);
	}
}

TEST_F(InventoryTest, MoneyAndOintments)
{
	Inventory inventory(nullptr);
	inventory.addMoney(200);
	inventory.addMoney(-5);
	EXPECT_EQ(inventory.getMoney(), 200);
	inventory.removeMoney(500);
	EXPECT_EQ(inventory.getMoney(), 0);
	inventory.removeMoney(-5);
	EXPECT_EQ(inventory.getMoney(), 0);

	// Twelve ointments make two stacks; both count.
	inventory.setInventoryItem(type("ointment"), 12);
	EXPECT_EQ(inventory.getNumOintments(), 12);
	EXPECT_EQ(inventory.numOfItemType("ointment"), 12);
	EXPECT_EQ(inventory.numOfItemType("no_such"), 0);
	// No one to heal: the ointments stay.
	EXPECT_FALSE(inventory.useOintment(nullptr));
	EXPECT_EQ(inventory.getNumOintments(), 12);
	inventory.setInventoryItem(type("ointment"), 0);
	EXPECT_EQ(inventory.getNumOintments(), 0);

	// Adding stops at the largest int; a negative stored amount is damage and reads as 0.
	inventory.addMoney(2147483000);
	inventory.addMoney(5000);
	EXPECT_EQ(inventory.getMoney(), 2147483647);
	OvGUI::BinaryFile in;
	openBytes(in, Int(-7) + Int(0));
	inventory.readBinary(in, 0);
	EXPECT_EQ(inventory.getMoney(), 0);
}

TEST_F(InventoryTest, APopupHidesAfterThreeSeconds)
{
	Inventory inventory(nullptr);
	inventory.showPopupMessage("full");
	for (int i = 0; i < 5; ++i) {
		advance(0.5);
		inventory.update();
	}
	EXPECT_TRUE(inventory.isPopupShown());
	advance(0.5);
	inventory.update();
	EXPECT_FALSE(inventory.isPopupShown());
}

TEST_F(InventoryTest, LikelySalesAndWhatNoTypeLeavesAlone)
{
	InventoryMatrix m(8, 7, 56);
	OvGUI::BinaryFile in;
	openBytes(in, Int(5) + Slot(0, 0, "apple", 2, false) + Slot(1, 0, "sword_1", 1, true) +
		Slot(2, 0, "ointment", 4, false) + Slot(3, 0, "letter", 1, false) +
		Slot(4, 0, "boots_1", 1, false));
	m.readBinary(in, 0);
	// The apples and the boots: not the equipped sword, the ointments or the letter.
	EXPECT_EQ(m.getNumLikelySellingItems(), 2);

	// No type is never added, so nothing is evicted to make room for it.
	EXPECT_FALSE(m.forceSetInventoryItem(nullptr, 3, nullptr, nullptr, 0, 0));
	EXPECT_EQ(m.getNumSlotsWithAtLeastOne(), 5);
	Inventory inventory(nullptr);
	inventory.getInventoryMatrix()->addItem(type("apple"));
	inventory.setInventoryItem(nullptr, 2);
	EXPECT_EQ(inventory.getInventoryMatrix()->getNumSlotsWithAtLeastOne(), 1);

	// Without a level nothing leaves the slot.
	m.dropItem(0, 0, nullptr, nullptr, 10, 10);
	EXPECT_EQ(amountAt(m, 0, 0), 2);
	// Fewer: one item at a time off the first stack in scan order. Apples at (6, 6) fill up
	// to 3, the fourth starts (0, 0); two off: (0, 0) empties first.
	m.swapInventoryItems(0, 0, 6, 6);
	m.addItem(type("apple"));
	m.addItem(type("apple"));
	ASSERT_EQ(amountAt(m, 0, 0), 1);
	EXPECT_TRUE(m.setInventoryItem(type("apple"), 2));
	EXPECT_EQ(amountAt(m, 0, 0), 0);
	EXPECT_EQ(amountAt(m, 6, 6), 2);
}

TEST_F(InventoryTest, AStackDrawsItsPictureLayersFromTheSlotCorner)
{
	// The fixture's image maps have no "equipped_icon": an equipped stack draws only its
	// picture. A layer that names no cell is skipped.
	setItemTypes(R"(<itemtypes>
  <itemtype name="gem" invpair1="grass" invpair2="nothing" invpair3="tall" inv3r="0.5"/>
  <itemtype name="bare"/>
</itemtypes>)");
	InventoryMatrix m(8, 7, 56);
	m.addItem(type("gem"));
	m.addItem(type("bare"));
	m.getInventoryItems(0, 0)->setEquipped(true);
	recording->rec->Clear();
	m.getInventoryItems(0, 0)->drawInInventory(100, 200, 155, 256);
	m.getInventoryItems(1, 0)->drawInInventory(155, 200, 210, 256);
	std::vector<spritetest::Quad> drawn = quads();
	ASSERT_EQ(drawn.size(), 2u);
	EXPECT_DOUBLE_EQ(drawn[0].left, 100);
	EXPECT_DOUBLE_EQ(drawn[0].top, 200);
	EXPECT_DOUBLE_EQ(drawn[0].width, 40);
	EXPECT_DOUBLE_EQ(drawn[1].left, 100);
	EXPECT_DOUBLE_EQ(drawn[1].height, 60);
	EXPECT_NEAR(drawn[1].colour.Red(), 127, 1) << "the third layer's colour";
	EXPECT_EQ(drawn[1].colour.Green(), 255);
}

} // namespace
