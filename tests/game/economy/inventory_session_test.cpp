// The player's inventory in a running session with the test's own item types: what the
// equipped flags do to the hero (one item per kind, weapons, worn pieces, stats, boots),
// items put away into a full inventory (back on the ground with the "inventoryfull" tag and
// the selling tutorial once, or room made by evicting the cheapest stack, or back on the
// ground when nothing can go), evicted stacks falling near the hero, ointments, the rifle
// rule, the 24 inventory script functions and the 8 loot script functions.
#include "game/economy/inventory_testutil.h"
#include "qmlib/script/script_testutil.h"

#include "game/characters/characterelement.h"
#include "game/characters/weapon.h"
#include "game/economy/inventory.h"
#include "game/economy/inventoryitems.h"
#include "game/economy/inventorymatrix.h"
#include "game/screens/inventorywindow.h"
#include "game/economy/itemelement.h"
#include "game/economy/itemtype.h"
#include "game/economy/pickupmanager.h"
#include "game/levels/elementengine.h"
#include "game/story/mouseovertag.h"
#include "game/session/ointmentbutton.h"
#include "game/story/scriptbindingtable.h"
#include "toolkit/files/binaryfile.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/random.h"
#include "toolkit/files/stringtable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Hats, boots and weapons with pieces of the demo's piece definitions and ground looks of the
// demo's; apples stack by 3, pebbles by 200; the letter is a mission item that cannot be
// dropped.
char const kItemTypes[] = R"(<itemtypes>
  <itemtype name="ointment" value="20" maxstackable="10" ground="jar"/>
  <itemtype name="sword_1" type="weaponmelee" value="120" meleeattack="4" honour="5"
            ground="sword"/>
  <itemtype name="sword_2" type="weaponmelee" value="120" loot="false" ground="sword"/>
  <itemtype name="sword_broken" type="weaponmelee" value="1" ground="sword"/>
  <itemtype name="pistol_1" type="weaponranged" value="300" weapondistancetype="pistolranged"
            ground="pistol"/>
  <itemtype name="musket_snaplock_2" type="weaponranged" value="500"
            weapondistancetype="rifleranged" meleeattack="2" ground="musket"/>
  <itemtype name="hat_a" type="hat" value="35" honour="2" ground="hat">
    <charpiece name="hat_tricorne"/>
  </itemtype>
  <itemtype name="hat_b" type="hat" value="50" honour="3" ground="hat">
    <charpiece name="hat_plain"/>
  </itemtype>
  <itemtype name="boots_1" type="boots" value="40" ground="boots">
    <charpiece name="boots_brown"/>
  </itemtype>
  <itemtype name="apple" value="5" maxstackable="3" ground="ring"/>
  <itemtype name="pebble" value="1" maxstackable="200" ground="ring"/>
  <itemtype name="letter" value="0" dropable="false" mission="true" loot="false"
            ground="letter"/>
</itemtypes>
)";

// An item that fell to the ground.
struct Dropped {
	std::string type;
	std::string level;
	int x;
	int y;
	bool operator==(Dropped const&) const = default;
};

class InventorySessionTest : public econtest::InventorySessionFixture {
protected:
	void SetUp() override
	{
		InventorySessionFixture::SetUp();
		useItemTypes({kItemTypes, sizeof kItemTypes - 1});
		OvGUI::Random::instance()->seed(4141);
		game->init(kProfile, "");
		ASSERT_NE(player(), nullptr);
		ASSERT_NE(type("letter"), nullptr) << "the test's item types are read";
		emptyHanded();
	}

	Level* level() { return player()->getFunctionalLevel(); }
	std::string levelName() { return level()->getFilename().c_str(); }

	// Fills every empty slot with full stacks of the type.
	void fill(char const* name)
	{
		ItemType* t = type(name);
		while (matrix().getNumSlotsWithAtLeastOne() < 56)
			for (int i = 0; i < t->getMaxStackable(); ++i)
				matrix().addItem(t);
	}
	// The items lying in the hero's level within 1000 of (x, y) that were not there before
	// (none when before is not given), each just dropped and so falling.
	std::vector<Dropped> ground(int x, int y, std::set<Element*>* before = nullptr)
	{
		std::vector<Element*> near;
		level()->getElementEngine()->getElementsAt(
			OvGUI::Vector2d(x, y), PickUpManager::kPickUpLayer, 1000.0, false, near);
		std::vector<Dropped> out;
		for (Element* e : near) {
			auto* item = dynamic_cast<ItemElement*>(e);
			if (!item || (before && before->count(e)))
				continue;
			EXPECT_TRUE(item->isFalling());
			out.push_back({item->getItemType()->getName().c_str(),
				item->getLevel()->getFilename().c_str(), int(std::lround(item->getPos().x)),
				int(std::lround(item->getPos().y))});
			if (before)
				before->insert(e);
		}
		std::sort(out.begin(), out.end(),
			[](Dropped const& a, Dropped const& b) { return a.type < b.type; });
		return out;
	}
	// Every pick-up in the hero's level now.
	std::set<Element*> lying()
	{
		std::vector<Element*> all;
		level()->getElementEngine()->getElementsAt(
			OvGUI::Vector2d(0, 0), PickUpManager::kPickUpLayer, 100000.0, false, all);
		return std::set<Element*>(all.begin(), all.end());
	}
	bool wears(char const* piece) { return player()->hasCharacterPiece(piece); }

	void Run(std::string const& text)
	{
		ScriptManager::instance()->getCharacterScript()->DoLuaString(text.c_str());
	}
	std::string Eval(std::string const& expression)
	{
		Run("gEval = table.concat({tostring(" + expression + ")}, ',')");
		return LuaGlobalText(ScriptManager::instance()->getState(), "gEval");
	}
	// All results of a call, joined by commas.
	std::string EvalAll(std::string const& call)
	{
		Run("do local r = table.pack(" + call +
		    ") for i = 1, r.n do r[i] = tostring(r[i]) end gEval = table.concat(r, ',') end");
		return LuaGlobalText(ScriptManager::instance()->getState(), "gEval");
	}
};

TEST_F(InventorySessionTest, EquippingAKindTakesTheEarlierItemOfThatKindOffTheHero)
{
	put(0, 0, "hat_a", 1);
	put(1, 0, "hat_b", 1);
	put(2, 0, "sword_1", 1);
	put(3, 0, "sword_broken", 1);
	put(4, 0, "boots_1", 1);
	int const baseHonour = player()->getHonour();

	inv()->equipItem(at(0, 0));
	EXPECT_TRUE(wears("hat_tricorne"));
	EXPECT_EQ(player()->getHonour(), baseHonour + 2);

	// The second hat: the first comes off before the second goes on.
	inv()->equipItem(at(1, 0));
	EXPECT_FALSE(at(0, 0)->getEquipped());
	EXPECT_TRUE(at(1, 0)->getEquipped());
	EXPECT_FALSE(wears("hat_tricorne"));
	EXPECT_TRUE(wears("hat_plain"));
	EXPECT_EQ(player()->getHonour(), baseHonour + 3);
	// Again: nothing changes, no second layer.
	size_t const layers = player()->getCharacterPieces().size();
	inv()->equipItem(at(1, 0));
	EXPECT_EQ(player()->getCharacterPieces().size(), layers);

	// Weapons become the hero's; a melee weapon of another type is not taken off by
	// unequipping a stack that was not wielded.
	inv()->equipItem(at(2, 0));
	ASSERT_NE(player()->getMeleeWeapon(), nullptr);
	EXPECT_EQ(player()->getMeleeWeapon()->getItemType(), type("sword_1"));
	at(3, 0)->setEquipped(true);
	inv()->unequipItem(at(3, 0));
	ASSERT_NE(player()->getMeleeWeapon(), nullptr);
	EXPECT_EQ(player()->getMeleeWeapon()->getItemType(), type("sword_1"));
	inv()->unequipItem(at(2, 0));
	EXPECT_EQ(player()->getMeleeWeapon(), nullptr);

	// Boots make the hero count as shod.
	inv()->setPlayerHasShoes();
	EXPECT_FALSE(player()->getHasShoes());
	inv()->equipItemType("boots_1");
	inv()->setPlayerHasShoes();
	EXPECT_TRUE(player()->getHasShoes());
	EXPECT_TRUE(wears("boots_brown"));

	// A normal item cannot be equipped.
	put(5, 0, "apple", 2);
	inv()->equipItem(at(5, 0));
	EXPECT_FALSE(at(5, 0)->getEquipped());
}

TEST_F(InventorySessionTest, AfterLoadingTheEquippedStacksAreOnTheHeroWithTheFirearmLoaded)
{
	put(0, 0, "pistol_1", 1, true);
	put(3, 1, "hat_b", 1, true);
	put(4, 1, "hat_a", 1, false);
	ASSERT_EQ(player()->getRangedWeapon(), nullptr);
	inv()->initCharacterEquipped(player());
	ASSERT_NE(player()->getRangedWeapon(), nullptr);
	EXPECT_EQ(player()->getRangedWeapon()->getItemType(), type("pistol_1"));
	EXPECT_TRUE(player()->getRangedWeapon()->isLoaded());
	EXPECT_TRUE(wears("hat_plain"));
	EXPECT_FALSE(wears("hat_tricorne"));
}

TEST_F(InventorySessionTest, AnItemIntoAFullInventory)
{
	struct Case {
		char const* what;
		char const* filler;  // every slot holds full stacks of it
		char const* cheap;   // then (5, 2) holds 2 of it, when given
		char const* incoming;
		bool taken;
		std::vector<char const*> fallen; // what lies on the ground afterwards
	};
	Case const cases[] = {
		{"a dropable item goes back where it lay", "apple", nullptr, "sword_1", false,
			{"sword_1"}},
		{"a mission item takes the place of the cheapest stack", "apple", "pebble", "letter",
			true, {"pebble", "pebble"}},
		{"ointments are spared while anything else can go", "hat_b", "ointment", "letter", true,
			{"hat_b"}},
		{"ointments go when nothing else can", "letter", "ointment", "letter", true,
			{"ointment", "ointment"}},
		{"nothing can go: the mission item stays on the ground", "letter", nullptr, "letter",
			false, {"letter"}},
	};
	int const px = int(std::lround(player()->getPos().x));
	int const py = int(std::lround(player()->getPos().y));
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		for (int y = 0; y < 7; ++y)
			for (int x = 0; x < 8; ++x)
				matrix().setInventoryItem(matrix().getItemType(x, y), 0);
		std::set<Element*> before = lying();
		fill(c.filler);
		if (c.cheap)
			put(5, 2, c.cheap, 2);
		int const held = matrix().numOfItemType(type(c.incoming));

		bool const taken = inv()->addItem(type(c.incoming), level(), px, py);

		EXPECT_EQ(taken, c.taken);
		EXPECT_EQ(matrix().numOfItemType(type(c.incoming)), held + (c.taken ? 1 : 0));
		std::vector<Dropped> fallen = ground(px, py, &before);
		ASSERT_EQ(fallen.size(), c.fallen.size());
		for (size_t i = 0; i < fallen.size(); ++i) {
			EXPECT_EQ(fallen[i].type, c.fallen[i]);
			EXPECT_EQ(fallen[i].level, levelName());
			// An item put back lies where it lay; evicted ones fall within 60 x 45 round it.
			EXPECT_LE(std::abs(fallen[i].x - px), 30);
			EXPECT_LE(std::abs(fallen[i].y - py), 23);
		}
		if (!c.taken && c.fallen.size() == 1) {
			EXPECT_EQ(fallen[0].x, px);
			EXPECT_EQ(fallen[0].y, py);
		}
	}
}

TEST_F(InventorySessionTest, TheHeroTakesPickUpsIntoTheInventory)
{
	int const px = int(std::lround(player()->getPos().x));
	int const py = int(std::lround(player()->getPos().y));
	PickUpManager* pickUps = game->getPickUpManager();
	str const here = level()->getFilename();

	PickUpElement* coins = pickUps->createReturnMoney(1250, here, px + 10, py, false);
	PickUpElement* hat = pickUps->createReturnItem("hat_a", here, px - 10, py, false);
	ASSERT_NE(coins, nullptr);
	ASSERT_NE(hat, nullptr);
	player()->groundToInventory(coins);
	player()->groundToInventory(hat);
	EXPECT_EQ(inv()->getMoney(), 1250);
	EXPECT_EQ(inv()->numOfItemType("hat_a"), 1);
	EXPECT_TRUE(coins->getDeleteMe());
	EXPECT_TRUE(hat->getDeleteMe());

	// Into a full inventory the item leaves the ground and a new one lies where it lay.
	fill("apple");
	std::set<Element*> before = lying();
	PickUpElement* sword = pickUps->createReturnItem("sword_1", here, px, py + 20, false);
	ASSERT_NE(sword, nullptr);
	before.insert(sword);
	player()->groundToInventory(sword);
	EXPECT_TRUE(sword->getDeleteMe());
	EXPECT_EQ(inv()->numOfItemType("sword_1"), 0);
	EXPECT_EQ(ground(px, py, &before), (std::vector<Dropped>{{"sword_1", here.c_str(), px, py + 20}}));
}

TEST_F(InventorySessionTest, AFullInventoryShowsItsTagAndStartsTheSellingTutorialOnce)
{
	fill("apple");
	std::set<Element*> before = lying();
	int const px = int(std::lround(player()->getPos().x));
	int const py = int(std::lround(player()->getPos().y));
	str const full = OvGUI::StringTable::instance()->getString("inventoryfull");
	EXPECT_NE(std::string(full.c_str()), "") << "the text is in the string table";
	auto tutorials = [] { return TutorialManager::instance()->getDialogueScripts().size(); };
	ScriptManager* scripts = ScriptManager::instance();

	// While the player is in danger the tutorial waits.
	scripts->setLuaBooleanVariable("stillneedselltutorial", true);
	game->setPlayerInDanger(true);
	size_t const start = tutorials();
	EXPECT_FALSE(inv()->addItem(type("sword_1"), level(), px, py));
	EXPECT_EQ(tutorials(), start);
	EXPECT_TRUE(game->getMouseOverTag()->isVisible());
	EXPECT_EQ(game->getMouseOverTag()->getText(), full);

	game->setPlayerInDanger(false);
	EXPECT_FALSE(inv()->addItem(type("sword_1"), level(), px, py));
	ASSERT_EQ(tutorials(), start + 1);
	EXPECT_EQ(TutorialManager::instance()->getDialogueScripts().back(),
		std::make_pair(str("fullinventoryingame"), 0));
	EXPECT_FALSE(scripts->getLuaBooleanVariable("stillneedselltutorial"));
	EXPECT_FALSE(inv()->addItem(type("sword_1"), level(), px, py));
	EXPECT_EQ(tutorials(), start + 1);
	std::vector<Dropped> const swords = ground(px, py, &before);
	EXPECT_EQ(swords.size(), 3u);
	for (Dropped const& d : swords)
		EXPECT_EQ(d, (Dropped{"sword_1", levelName(), px, py}));
}

TEST_F(InventorySessionTest, EvictedStacksFallNearTheHeroAtMostAHundredItems)
{
	// A stack of 150 pebbles: 100 fall, the other 50 go.
	int const px = int(std::lround(player()->getPos().x));
	int const py = int(std::lround(player()->getPos().y));
	std::set<Element*> before = lying();
	put(0, 0, "pebble", 150);
	matrix().removeLeastDesirableSlot(game, level(), px + 50, py, type("letter"));
	EXPECT_EQ(at(0, 0), nullptr);
	std::vector<Dropped> const pebbles = ground(px, py, &before);
	EXPECT_EQ(pebbles.size(), 100u);
	for (Dropped const& d : pebbles) {
		EXPECT_LE(std::abs(d.x - (px + 50)), 30);
		EXPECT_LE(std::abs(d.y - py), 23);
	}

	// setInventoryItem makes room around the hero.
	fill("apple");
	put(7, 6, "pebble", 1);
	inv()->setInventoryItem(type("letter"), 1);
	EXPECT_EQ(inv()->numOfItemType("letter"), 1);
	std::vector<Dropped> const last = ground(px, py, &before);
	ASSERT_EQ(last.size(), 1u);
	EXPECT_EQ(last[0].type, "pebble");
	EXPECT_EQ(last[0].level, levelName());
	EXPECT_LE(std::abs(last[0].x - px), 31);
	EXPECT_LE(std::abs(last[0].y - py), 24);
	EXPECT_EQ(game->getUseOintmentButton()->getNumOintments(), 0);
}

TEST_F(InventorySessionTest, AnOintmentHealsOnlyAHeroWhoNeedsIt)
{
	inv()->setInventoryItem(type("ointment"), 3);
	EXPECT_EQ(game->getUseOintmentButton()->getNumOintments(), 3);
	ASSERT_FALSE(player()->needHealth());
	EXPECT_FALSE(inv()->useOintment(player()));
	EXPECT_EQ(inv()->getNumOintments(), 3);

	player()->setHitPoints(player()->getMaxHitPoints() - 150);
	EXPECT_TRUE(inv()->useOintment(player()));
	EXPECT_EQ(player()->getHitPoints(), player()->getMaxHitPoints() - 50);
	EXPECT_EQ(inv()->getNumOintments(), 2);
	EXPECT_EQ(game->getUseOintmentButton()->getNumOintments(), 2);
}

TEST_F(InventorySessionTest, TheRifleRuleAddsAMusketAndWieldsItInPlaceOfThePistol)
{
	put(0, 0, "pistol_1", 1);
	inv()->equipItem(at(0, 0));
	Run("forceHasEquipMusket()");
	EXPECT_EQ(inv()->numOfItemType("musket_snaplock_2"), 1);
	EXPECT_FALSE(at(0, 0)->getEquipped());
	ASSERT_NE(player()->getRangedWeapon(), nullptr);
	EXPECT_EQ(player()->getRangedWeapon()->getItemType(), type("musket_snaplock_2"));
	// Held and wielded: nothing more.
	Run("forceHasEquipMusket()");
	EXPECT_EQ(inv()->numOfItemType("musket_snaplock_2"), 1);
}

TEST_F(InventorySessionTest, TheInventoryScriptFunctions)
{
	Run(R"(
setInventoryItem("apple", 4)
setInventoryItem("sword_1", 1)
setInventoryItem("sword_broken", 1)
setInventoryItem("sword_2", 1)
setInventoryItem("hat_a", 1)
setInventoryItem("hat_b", 1.9)
setInventoryItem("pistol_1", 1)
setInventoryItem("nothing", 3)
equipItem("sword_1")
equipItem("hat_a")
equipItem("hat_b")
addMoney(200.9)
addMoney(-3)
removeMoney(-5)
)");
	struct Case {
		char const* call;
		char const* answer;
	};
	Case const questions[] = {
		{"numOfItemType('apple')", "4"},
		{"numOfItemType('nothing')", "0"},
		{"getIndexOfItemType('apple')", "1,0"},
		{"getIndexOfItemType('nothing')", "-1,-1"},
		{"getInventoryItemPos(0, 0)", "0,0"},
		{"getMoney()", "200"},
		{"isItemEquipped('hat_a')", "false"},
		{"isItemEquipped('hat_b')", "true"},
		{"hasEquippedItemType('sword_1')", "true"},
		{"hasUnequippedItemType('hat_a')", "true"},
		{"hasUnequippedItemType('nothing')", "false"},
		{"hasEquippedType('hat')", "true"},
		{"hasEquippedType('boots')", "false"},
		{"hasEquippedType('Hat')", "false"},
		{"hasUnbrokenMeleeWeapon()", "true"},
		{"hasRangedWeapon()", "true"},
		{"getAEquippedItem()", "hat_b"},
		{"getEquippedItem('weaponmelee')", "sword_1"},
		{"getEquippedItem('boots')", ""},
		{"getBestItem('weaponmelee')", "sword_1"}, // sword_2 is worth as much, but later
		{"getBestItem('hat')", "hat_b"},
		{"getBestItem('boots')", ""},
		{"getPlayerClothingHonour()", "3"},
	};
	for (Case const& c : questions)
		EXPECT_EQ(EvalAll(c.call), c.answer) << c.call;

	Run(R"(
removeItemFromInventory("apple")
unequipItem("hat_b")
removeUnequippedItemType("hat_a")
removeUnequippedItemType("sword_1")
forceKeepRangedWeapon(true)
ensureRangedIsEquipped()
removeMoney(500)
)");
	Case const afterwards[] = {
		{"numOfItemType('apple')", "2"},
		{"isItemEquipped('hat_b')", "false"},
		{"numOfItemType('hat_a')", "0"},
		{"numOfItemType('sword_1')", "1"},
		{"getEquippedItem('weaponranged')", "pistol_1"},
		{"getMoney()", "0"},
		{"getPlayerClothingHonour()", "0"},
	};
	for (Case const& c : afterwards)
		EXPECT_EQ(EvalAll(c.call), c.answer) << c.call;
	EXPECT_TRUE(inv()->getForceKeepRangedWeapon());
	ASSERT_NE(player()->getRangedWeapon(), nullptr);
	EXPECT_EQ(player()->getRangedWeapon()->getItemType(), type("pistol_1"));

	// Without swords, a broken one is no melee weapon to fight with.
	Run("setInventoryItem('sword_1', 0) setInventoryItem('sword_2', 0)");
	EXPECT_EQ(EvalAll("hasUnbrokenMeleeWeapon()"), "false");

	// The slot's centre in the inventory window, once it shows this inventory.
	auto* window = Add(std::make_unique<InventoryWindow>());
	window->init(inv()->getInventoryMatrix(), InventoryWindow::kModeInventory);
	int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
	ASSERT_TRUE(window->getInvItemBounds(2, 1, x1, y1, x2, y2));
	EXPECT_EQ(EvalAll("getInventoryItemPos(1.6, 0.5)"),
		std::to_string((x1 + x2) / 2) + "," + std::to_string((y1 + y2) / 2));
}

TEST_F(InventorySessionTest, TheLootScriptFunctions)
{
	// No weapon is loot until the scripts allow them; the letter never is.
	std::set<std::string> const loot = {"ointment", "hat_a", "hat_b", "boots_1", "apple",
		"pebble"};
	for (char const* source : {"getBarrelListOfStuff", "getCrateListOfStuff",
		     "getChestListOfStuff"}) {
		SCOPED_TRACE(source);
		for (int i = 0; i < 60; ++i) {
			Run(std::string("gList = ") + source + "()");
			Run("gText = {} for i, v in ipairs(gList) do gText[i] = type(v) .. ':' .. tostring(v) end "
			    "gEval = table.concat(gText, ' ')");
			std::string list = LuaGlobalText(ScriptManager::instance()->getState(), "gEval");
			std::istringstream words(list);
			std::vector<std::string> entries;
			for (std::string w; words >> w;)
				entries.push_back(w);
			EXPECT_LE(entries.size(), 4u) << list;
			for (size_t k = 0; k < entries.size(); ++k) {
				if (entries[k].rfind("number:", 0) == 0) {
					EXPECT_EQ(k, entries.size() - 1) << "money comes last: " << list;
					EXPECT_GE(std::stoi(entries[k].substr(7)), 1) << list;
				} else {
					ASSERT_EQ(entries[k].rfind("string:", 0), 0u) << list;
					EXPECT_EQ(loot.count(entries[k].substr(7)), 1u) << list;
				}
			}
		}
	}

	// The flags, in order: belt, boots, collar, gloves, hat, normal, pants, sashbelt, shirt,
	// tabbard, weaponmelee, weaponranged.
	std::string const hatsOnly =
		"false, false, false, false, true, false, false, false, false, false, false, false";
	for (int i = 0; i < 20; ++i) {
		std::string hat = EvalAll("getItemTypeWorthAround(40, " + hatsOnly + ")");
		EXPECT_TRUE(hat == "hat_a" || hat == "hat_b") << hat;
		EXPECT_EQ(EvalAll("getItemTypeWorthLessThan(49.6, " + hatsOnly + ")"), "hat_b");
		EXPECT_EQ(EvalAll("getItemTypeWorthLessThan(49.4, " + hatsOnly + ")"), "hat_a");
	}
	// Nothing of the kind qualifies: the ointment.
	EXPECT_EQ(EvalAll("getItemTypeWorthAround(10, " + hatsOnly + ")"), "ointment");
	// Swords only once the story has made them available.
	std::string const swordsOnly = "120, false, false, false, false, false, false, false, false, "
	                               "false, false, true, false";
	EXPECT_EQ(EvalAll("getItemTypeWorthAround(" + swordsOnly + ")"), "ointment");
	Run("setBoolean('swordDropAvailable', true)");
	EXPECT_EQ(EvalAll("getItemTypeWorthAround(" + swordsOnly + ")"), "sword_1");
	EXPECT_EQ(EvalAll("getSideQuestBaseLootValue()"), "3");
	for (int i = 0; i < 20; ++i) {
		int reward = std::stoi(EvalAll("getRewardLootValue(99)"));
		EXPECT_GE(reward, 2);
		EXPECT_LE(reward, 5);
		int jackpot = std::stoi(EvalAll("getRewardLootValueForceJackpot(0)"));
		EXPECT_GE(jackpot, 21);
		EXPECT_LE(jackpot, 90);
	}
}

TEST_F(InventorySessionTest, EveryInventoryAndLootFunctionTakesMissingAndMistypedArguments)
{
	std::string names;
	for (char const* name : ScriptBindingTable::kInventoryNames)
		names += std::string("'") + name + "', ";
	for (char const* name : ScriptBindingTable::kLootCalculatorNames)
		names += std::string("'") + name + "', ";
	Run("gNames = {" + names + "}");
	Run(R"(
local wrong = {{}, true, print, {}, false, {}, true, 0/0, -1e300, 1e300, 'x', {}, true}
gFailed = ""
for _, name in ipairs(gNames) do
  local f = _G[name]
  if type(f) ~= "function" then
    gFailed = gFailed .. name .. " missing; "
  else
    for _, args in ipairs({{}, wrong}) do
      local ok, err = pcall(f, table.unpack(args))
      if not ok then gFailed = gFailed .. name .. ": " .. tostring(err) .. "; " end
    end
  end
end
)");
	EXPECT_EQ(LuaGlobalText(ScriptManager::instance()->getState(), "gFailed"), "");
	EXPECT_EQ(inv()->getMoney(), 0);
	// Only the rifle rule adds anything without arguments.
	EXPECT_EQ(matrix().getNumSlotsWithAtLeastOne(), 1);
	EXPECT_EQ(inv()->numOfItemType("musket_snaplock_2"), 1);
}

} // namespace
