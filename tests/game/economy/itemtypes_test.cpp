// Item types: what "itemtypes.xml" gives (kinds, defaults, texts, later records), the
// prices at an honour, and a damaged file.
#include "pickups_testutil.h"

#include "game/economy/itemtype.h"
#include "support/logexpect.h"

#include <gtest/gtest.h>

namespace {

using econtest::EconomyTest;
using econtest::PickUpTest;

// Reads one small XML text through the item table and checks each record's kind, flags and
// numbers. A record that leaves an attribute out shows the default for it.
TEST_F(EconomyTest, ItemTypesAreReadWithTheirKindsAndDefaults)
{
	// The root element's name does not matter, and a child with another tag than itemtype is
	// passed over. The name "plain" is given twice on purpose.
	setItemTypes(R"(<anyroot>
  <itemtype name="plain"/>
  <itemtype name="boots" type="boots" weapondistancetype="longbow"/>
  <itemtype name="Hat" type="Hat" maxstackable="4" dropable="false" loot="false"/>
  <itemtype name="rifle" type="weaponranged" weapondistancetype="rifleranged"
            weaponloadtime="2.5" value="300">
    <charpiece name="coat" r="0.5"/>
    <charpiece name="cuffs"/>
  </itemtype>
  <notanitemtype name="ignored"/>
  <itemtype name="plain" value="9"/>
</anyroot>)");
	ItemTypes* types = ItemTypes::instance();
	// Five itemtype records, but "plain" occurs twice and fills one entry, so 4 remain.
	EXPECT_EQ(types->getAll().size(), 4u);
	EXPECT_EQ(types->getItemTypeFromString("ignored"), nullptr);

	ItemType* plain = types->getItemTypeFromString("plain");
	ASSERT_NE(plain, nullptr);
	EXPECT_EQ(plain->getValue(), 9); // the later record
	EXPECT_EQ(plain->getType(), kItemNormal);
	EXPECT_FALSE(plain->isEquipable());
	EXPECT_TRUE(plain->isDropable() && plain->isLoot());
	EXPECT_FALSE(plain->isMission());
	EXPECT_EQ(plain->getMaxStackable(), 1);

	ItemType* boots = types->getItemTypeFromString("boots");
	EXPECT_EQ(boots->getType(), kItemBoots);
	// The record does give a weapondistancetype, "longbow", yet the boots read as 0, while
	// "rifleranged" on the rifle below reads as 1.
	EXPECT_EQ(boots->getWeaponDistanceType(), 0);

	// Kind texts are case-sensitive.
	ItemType* hat = types->getItemTypeFromString("Hat");
	EXPECT_EQ(hat->getType(), kItemNormal);
	EXPECT_FALSE(hat->isDropable() || hat->isLoot());
	EXPECT_EQ(hat->getMaxStackable(), 4);

	ItemType* rifle = types->getItemTypeFromString("rifle");
	EXPECT_EQ(rifle->getType(), kItemWeaponRanged);
	EXPECT_EQ(rifle->getWeaponDistanceType(), 1);
	EXPECT_EQ(rifle->getWeaponLoadTime(), 2.5);
	// Pieces keep their order in the file: index 0 is the coat, 1 the cuffs. An index past the
	// end, here 2, gives null. A colour part left out, such as the cuffs' g, is 1.
	ASSERT_EQ(rifle->getNumEquippableCharPieces(), 2);
	EXPECT_STREQ(rifle->getEquipableCharPiece(0)->name.c_str(), "coat");
	EXPECT_EQ(rifle->getEquipableCharPiece(0)->r, 0.5f);
	EXPECT_EQ(rifle->getEquipableCharPiece(1)->g, 1.0f);
	EXPECT_EQ(rifle->getEquipableCharPiece(2), nullptr);
	// Iteration is in byte order of the names.
	EXPECT_STREQ(types->getAll().begin()->first.c_str(), "Hat");
}

TEST_F(EconomyTest, PricesCarryTheHonourMarkupAndStayWithinBounds)
{
	struct Case {
		int value;
		int honour;
		int buy;
		int sell;
	};
	// At honour 1 a value of 100 is bought at 140 and sold at 60; at honour 60 the gap narrows to
	// 120 and 80. Honour outside 1 to 60 counts as the nearer end, so -7 prices like 1 and 500
	// like 60. Neither price falls below 1, even for a value of -50, and 9000000 * 1.4 = 12600000
	// is cut to 10000000.
	Case const cases[] = {
		{100, 1, 140, 60}, {100, 60, 120, 80}, {100, 0, 140, 60}, {100, -7, 140, 60},
		{100, 500, 120, 80}, {0, 1, 1, 1}, {7, 30, 9, 5}, {9000000, 1, 10000000, 5400000},
		{-50, 1, 1, 1},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(testing::Message() << c.value << " at " << c.honour);
		EXPECT_EQ(ItemType::valueToBuyPrice(c.value, c.honour), c.buy);
		EXPECT_EQ(ItemType::valueToSellPrice(c.value, c.honour), c.sell);
	}
}

TEST_F(EconomyTest, ADamagedItemFileIsLoggedOnceAndLeavesTheTableEmpty)
{
	setItemTypes("itemtypes, but not XML");
	// Has to stand before the call to instance(), which reads the damaged text, so that the one
	// error logged there is counted.
	TExpectLogErrors expected("itemtypes.xml", 1);
	EXPECT_EQ(ItemTypes::instance()->getAll().size(), 0u);
}

TEST_F(EconomyTest, AMissingItemFileLeavesTheTableEmpty)
{
	setItemTypes("");
	// A null buffer of size 0 withdraws the memory file, so the table is built with no file to
	// read, not with a damaged one.
	TFile::AddMemoryFile("itemtypes.xml", nullptr, 0);
	EXPECT_EQ(ItemTypes::instance()->getAll().size(), 0u);
}

TEST_F(PickUpTest, AnItemsNameAndDescriptionComeFromTheKeysItNames)
{
	// There is no "ladle_display" or "spoon" key here, so a lookup under the wrong key cannot give
	// the expected text by chance.
	strings({{"spoon_display", "Spoon"}, {"spoon_description", "For soup."},
		{"cutlery_display", "Cutlery"}, {"cutlery_description", "Knives and forks."},
		{"special", "Silver spoon"}, {"specialtext", "Very shiny."},
		{"ladle_description", "A deep spoon."}});
	setItemTypes(R"(<itemtypes>
  <itemtype name="spoon"/>
  <itemtype name="fork" disdesc="cutlery"/>
  <itemtype name="ladle" disover="special"/>
  <itemtype name="knife" disdesc="cutlery" disover="special" descover="specialtext"/>
  <itemtype name="saber" type="weaponmelee" weaponsheathed="nosuchpiece"/>
</itemtypes>)");
	// The key base is the item's name, or disdesc where given: the fork looks up "cutlery_display"
	// and "cutlery_description". disover and descover are whole keys without a suffix, and win
	// over the base, as the knife shows by setting all three.
	struct Case {
		char const* item;
		char const* display;
		char const* description;
	} const cases[] = {
		{"spoon", "Spoon", "For soup."},
		{"fork", "Cutlery", "Knives and forks."},
		// The override names the display text only; the description keeps the key base.
		{"ladle", "Silver spoon", "A deep spoon."},
		{"knife", "Silver spoon", "Very shiny."},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.item);
		EXPECT_STREQ(type(c.item)->getDisplayName().c_str(), c.display);
		EXPECT_STREQ(type(c.item)->getDescription().c_str(), c.description);
	}
	// A piece name that matches no piece gives null, and so does a piece the record never names.
	EXPECT_EQ(type("saber")->getSheathedPieceDef(), nullptr);
	EXPECT_EQ(type("saber")->getDrawnPieceDef(), nullptr);
}

TEST_F(PickUpTest, OnlyTheOintmentHealsAndOnlyALivingCharacterThatNeedsIt)
{
	struct Case {
		char const* what;
		char const* item;
		int hitPoints;
		bool dead;
		bool used;
		int after; // when used; otherwise nothing changes
	} const cases[] = {
		{"a wounded character", "ointment", 30, false, true, 130},
		{"healing stops at the maximum", "ointment", 150, false, true, 200},
		{"a character at full health", "ointment", 200, false, false, 0},
		{"a dead character", "ointment", 30, true, false, 0},
		{"anything but the ointment", "spoon", 30, false, false, 0},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		// A new character for each case, so neither death nor healing carries over to the next.
		CharacterElement someone(nullptr);
		someone.setMaxHitPoints(200);
		someone.setHitPoints(c.hitPoints);
		if (c.dead) {
			someone.setDead();
			// The death is checked after the state messages have been processed; the ASSERT keeps
			// the dead case from passing with a living character.
			StateMessages::instance()->processMessages();
			ASSERT_TRUE(someone.isDead());
		}
		int const before = someone.getHitPoints();
		// Being usable belongs to the item type alone: the ointment stays usable even where use()
		// then refuses the character.
		EXPECT_EQ(type(c.item)->isUsable(), std::string(c.item) == "ointment");
		EXPECT_EQ(type(c.item)->use(&someone), c.used);
		// The ointment gives 100 points up to the maximum of 200: 30 becomes 130, but 150 becomes
		// 200. A refused use must leave the points as they were.
		EXPECT_EQ(someone.getHitPoints(), c.used ? c.after : before);
	}
	EXPECT_FALSE(type("ointment")->use(nullptr));
}

} // namespace
