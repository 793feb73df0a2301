// The loot rules: the countdowns a reset starts with, the jackpot draw, the level
// multiplier, and the countdowns' attributes in the progress XML (golden, round trip, absent
// attributes).
#include "economy_testutil.h"

#include <gtest/gtest.h>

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

} // namespace
