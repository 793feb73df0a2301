// The loot rules: the countdowns a reset starts with, the jackpot draw (also from a saved
// countdown that is already used up), the level multiplier, the countdowns' attributes in the
// progress XML (golden, round trip, absent attributes), how many things each source gives,
// the money of a draw, and the item types chosen near or below a value, on a seeded random
// source.
#include "economy_testutil.h"

#include "game/economy/itemtype.h"
#include "support/logexpect.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

namespace {

using econtest::EconomyTest;

// As the progress XML holds it.
constexpr char kGolden[] = R"(<lootcalculator
    timesuntilbarreljackpot="17"
    timesuntilcratejackpot="1"
    timesuntilchestjackpot="6"
    timesuntilenemyjackpot="-3">
</lootcalculator>
)";

TEST_F(EconomyTest, AResetStartsEachCountdownAtHalfAnIntervalOfItsSource)
{
	int const low[4] = {15, 15, 5, 8};
	int const high[4] = {20, 20, 7, 12};
	LootCalculator* loot = LootCalculator::instance();
	for (int seed = 1; seed <= 50; ++seed) {
		OvGUI::Random::instance()->seed(uint32_t(seed));
		loot->reset();
		for (int s = 0; s < 4; ++s) {
			EXPECT_GE(loot->getCountdown(s), low[s]) << "source " << s;
			EXPECT_LE(loot->getCountdown(s), high[s]) << "source " << s;
		}
		EXPECT_EQ(loot->getTimeSinceLastOintment(), 1000.0);
	}
}

TEST_F(EconomyTest, TheJackpotFallsOnTheDrawThatEndsTheCountdown)
{
	LootCalculator* loot = LootCalculator::instance();
	loot->setCountdown(LootCalculator::kChest, 3);
	EXPECT_EQ(loot->getChestJackpot(), 1.0);
	EXPECT_EQ(loot->getChestJackpot(), 1.0);
	double factor = loot->getChestJackpot();
	EXPECT_GE(factor, 14.0);
	EXPECT_LE(factor, 20.0);
	EXPECT_GE(loot->getCountdown(LootCalculator::kChest), 10);
	EXPECT_LE(loot->getCountdown(LootCalculator::kChest), 15);
	// The other sources' countdowns did not move.
	int barrel = loot->getCountdown(LootCalculator::kBarrel);
	loot->getChestJackpot();
	EXPECT_EQ(loot->getCountdown(LootCalculator::kBarrel), barrel);
}

TEST_F(EconomyTest, TheLevelMultiplierGrowsInThreeStages)
{
	struct Case {
		int level;
		double mult;
	};
	Case const cases[] = {{-3, 1.0}, {1, 1.0}, {2, 1.2}, {8, 3.5831808}, {14, 8.28812},
		{20, 16.8023}};
	for (Case const& c : cases)
		EXPECT_NEAR(LootCalculator::getValueMultAtLevel(c.level), c.mult, 1e-4) << c.level;
	EXPECT_EQ(LootCalculator::instance()->getSideQuestBaseLootValue(1), 3);
}

TEST_F(EconomyTest, TheCountdownsAreWrittenAndReadBackExactly)
{
	LootCalculator* loot = LootCalculator::instance();
	OvGUI::XmlElement in = parsedRoot(kGolden);
	loot->readXML(in);
	OvGUI::XmlElement out("lootcalculator");
	loot->writeXML(out);
	EXPECT_EQ(savedXml(out), kGolden);
}

TEST_F(EconomyTest, ACountdownFarPastAnyIntervalIsNamedAndCut)
{
	// Such a countdown would keep the jackpot away for good; an overdue one (below 0) is kept.
	LootCalculator* loot = LootCalculator::instance();
	OvGUI::XmlElement in = parsedRoot("<lootcalculator timesuntilbarreljackpot=\"2147483647\" "
	                                  "timesuntilenemyjackpot=\"-2147483648\"/>");
	{
		TExpectLogErrors expected(
			"timesuntilbarreljackpot 2147483647 is outside -2147483648 to 1000; 1000 used", 1);
		loot->readXML(in);
		parsed.reset(); // the document tells its faults when it closes
	}
	EXPECT_EQ(loot->getCountdown(LootCalculator::kBarrel), 1000);
	EXPECT_EQ(loot->getCountdown(LootCalculator::kEnemy), -2147483647 - 1);
}

TEST_F(EconomyTest, AbsentCountdownsKeepTheirResetValues)
{
	LootCalculator* loot = LootCalculator::instance();
	int const crate = loot->getCountdown(LootCalculator::kCrate);
	OvGUI::XmlElement in = parsedRoot("<lootcalculator timesuntilbarreljackpot=\"4\" "
	                                  "timesuntilcratejackpot=\"\"/>");
	loot->readXML(in);
	EXPECT_EQ(loot->getCountdown(LootCalculator::kBarrel), 4);
	EXPECT_EQ(loot->getCountdown(LootCalculator::kCrate), crate);
	OvGUI::XmlElement invalid(nullptr);
	loot->readXML(invalid);
	EXPECT_EQ(loot->getCountdown(LootCalculator::kBarrel), 4);
}

TEST_F(EconomyTest, TheTimeSinceTheLastOintmentFollowsTheFrameTime)
{
	LootCalculator* loot = LootCalculator::instance();
	advance(0.5);
	loot->update();
	advance(0.25);
	loot->update();
	EXPECT_NEAR(loot->getTimeSinceLastOintment(), 1000.75, 1e-9);
}

TEST_F(EconomyTest, ACountdownSavedAtZeroOrBelowFiresOnTheNextDraw)
{
	LootCalculator* loot = LootCalculator::instance();
	for (int saved : {0, -3, -2147483647 - 1}) {
		SCOPED_TRACE(saved);
		loot->setCountdown(LootCalculator::kEnemy, saved);
		double const factor = loot->getEnemyJackpot();
		EXPECT_GE(factor, 14.0);
		EXPECT_LE(factor, 20.0);
		EXPECT_GE(loot->getCountdown(LootCalculator::kEnemy), 16);
		EXPECT_LE(loot->getCountdown(LootCalculator::kEnemy), 24);
	}
}

TEST_F(EconomyTest, EachSourceGivesItsNumberOfThings)
{
	// Every draw gives an item name or money (the money of several draws adds up), so the
	// things found are at most the draws, and at least one when there was a draw.
	struct Case {
		int source;
		size_t fewest;
		size_t most;
	};
	Case const cases[] = {{LootCalculator::kBarrel, 0, 2}, {LootCalculator::kCrate, 0, 1},
		{LootCalculator::kChest, 1, 3}, {LootCalculator::kEnemy, 0, 2}, {7, 1, 1}};
	LootCalculator* loot = LootCalculator::instance();
	for (Case const& c : cases) {
		SCOPED_TRACE(c.source);
		std::set<size_t> seen;
		for (int i = 0; i < 300; ++i) {
			std::vector<str> names;
			int money = -1;
			loot->getListOfStuff(c.source, 3, 0, 10, names, money);
			EXPECT_GE(money, 0);
			size_t const things = names.size() + (money > 0 ? 1 : 0);
			EXPECT_GE(things, c.fewest);
			EXPECT_LE(things, c.most);
			seen.insert(things);
		}
		EXPECT_EQ(*seen.rbegin(), c.most) << "the most is reached";
	}
}

TEST_F(EconomyTest, TheMoneyOfADrawIsAFifthOfItsWorthAndAtLeastARandomOneToThree)
{
	struct Case {
		int value;
		int low;
		int high;
	};
	Case const cases[] = {{12, 1, 3}, {19, 1, 3}, {20, 4, 4}, {23, 4, 4}, {0, 1, 3},
		{-40, 1, 3}, {1000, 200, 200}, {2147483647, 10000000, 10000000}};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.value);
		std::set<int> seen;
		for (int i = 0; i < 60; ++i) {
			int money = LootCalculator::moneyForValue(c.value);
			EXPECT_GE(money, c.low);
			EXPECT_LE(money, c.high);
			seen.insert(money);
		}
		EXPECT_EQ(int(seen.size()), c.high - c.low + 1) << "every amount comes up";
	}
}

TEST_F(EconomyTest, ItemsAreChosenNearOrBelowTheirWorth)
{
	// The fixture's loot: letter 0, arrow 1, apple 5, ointment 20, boots_1 40 (no weapons
	// while the scripts have not made them available).
	LootCalculator* loot = LootCalculator::instance();
	LootCalculator::KindFlags all;
	all.fill(true);
	LootCalculator::KindFlags bootsOnly{};
	bootsOnly[1] = true;
	LootCalculator::KindFlags normalOnly{};
	normalOnly[5] = true;
	auto answers = [](std::function<ItemType*()> const& choose) {
		std::set<std::string> names;
		for (int i = 0; i < 200; ++i) {
			ItemType* t = choose();
			if (!t)
				return std::set<std::string>{"null"};
			names.insert(t->getName().c_str());
		}
		return names;
	};
	struct Case {
		char const* what;
		std::function<ItemType*()> choose;
		std::set<std::string> answers;
	};
	Case const cases[] = {
		// Farthest first: letter, arrow, apple, ointment, boots; the last 30 % are drawn.
		{"around 100", [&] { return loot->getItemWorthAround(100); }, {"ointment", "boots_1"}},
		{"boots around 30", [&] { return loot->getItemTypeWorthAround(30, bootsOnly); },
			{"boots_1"}},
		// 1.5 x 20 is below the boots' 40: nothing qualifies.
		{"boots around 20", [&] { return loot->getItemTypeWorthAround(20, bootsOnly); },
			{"ointment"}},
		// Most valuable first: boots, ointment, apple, arrow, letter; the top half is drawn.
		{"below 50", [&] { return loot->getItemTypeWorthLessThan(50, all); },
			{"boots_1", "ointment", "apple"}},
		{"boots below 39", [&] { return loot->getItemTypeWorthLessThan(39, bootsOnly); },
			{"ointment"}},
	};
	for (Case const& c : cases)
		EXPECT_EQ(answers(c.choose), c.answers) << c.what;

	// Below a value the most valuable is the likeliest.
	std::map<std::string, int> below;
	for (int i = 0; i < 300; ++i)
		++below[loot->getItemTypeWorthLessThan(50, all)->getName().c_str()];
	EXPECT_GT(below["boots_1"], below["ointment"]);
	EXPECT_GT(below["ointment"], below["apple"]);

	// Values 0, 1, 1, 2 and 9, no ointment.
	setItemTypes(R"(<itemtypes>
  <itemtype name="z0" value="0"/>
  <itemtype name="a1" value="1"/>
  <itemtype name="b1" value="1"/>
  <itemtype name="c2" value="2"/>
  <itemtype name="e9" value="9"/>
</itemtypes>)");
	// Around 2: z0, then a1 and b1 (shuffled, as equal values are), then c2; the last two
	// places are drawn, so both ones come up. Around 0 the 2.01 floor lets the ones in.
	EXPECT_EQ(answers([&] { return loot->getItemWorthAround(2); }),
		(std::set<std::string>{"a1", "b1", "c2"}));
	EXPECT_EQ(answers([&] { return loot->getItemWorthAround(0); }),
		(std::set<std::string>{"a1", "b1", "z0"}));
	// Choosing by kind shuffles nothing and has no floor.
	std::set<std::string> const byKind = answers([&] { return loot->getItemTypeWorthAround(2, normalOnly); });
	EXPECT_EQ(byKind.size(), 2u);
	EXPECT_EQ(byKind.count("c2"), 1u);
	EXPECT_EQ(answers([&] { return loot->getItemTypeWorthAround(0, normalOnly); }),
		(std::set<std::string>{"z0"}));
	// Nothing qualifies and there is no ointment to fall back on.
	EXPECT_EQ(answers([&] { return loot->getItemTypeWorthAround(0, bootsOnly); }),
		(std::set<std::string>{"null"}));
	EXPECT_EQ(answers([&] { return loot->getItemTypeWorthLessThan(5, bootsOnly); }),
		(std::set<std::string>{"null"}));
}

TEST_F(EconomyTest, AGuaranteedOintmentNeedsTenSecondsSinceTheLast)
{
	// No session: no ointments carried and no hero, whose health then counts as 0.
	LootCalculator* loot = LootCalculator::instance();
	EXPECT_TRUE(loot->shouldGiveOintment(true));
	EXPECT_EQ(loot->getTimeSinceLastOintment(), 0.0);
	advance(0.5);
	loot->update();
	int given = 0;
	for (int i = 0; i < 200; ++i) {
		if (loot->shouldGiveOintment(true)) {
			++given;
			EXPECT_LT(loot->getTimeSinceLastOintment(), 10.0);
		}
	}
	// Without the guarantee the chance is 0.1 at most.
	EXPECT_LT(given, 50);
}

} // namespace
