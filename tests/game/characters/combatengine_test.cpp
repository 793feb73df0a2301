// The combat engine: the watches of its combatants, virtual damage amounts, and the
// concentration lapse cycle on the fake clock (countdown, choice of the sweating enemy,
// click window, lapse hit, cancelling).
#include "combat_testutil.h"

#include <gtest/gtest.h>

#include "game/characters/experiencesystem.h"

namespace {

using combattest::CombatTest;

class CombatEngineTest : public CombatTest {
protected:
	void SetUp() override
	{
		CombatTest::SetUp();
		engine = CombatEngine::instance();
	}
	// Frames of 40 ms of the engine for the given seconds.
	void run(double seconds)
	{
		for (double t = 0; t < seconds - 1e-9; t += 0.04) {
			frame(40);
			engine->update();
		}
	}
	// The player fighting, with a countdown of `countdown` seconds.
	CharacterElement* fightingPlayer(double countdown)
	{
		CharacterElement* p = standing(0, 0, true);
		engine->addCombatant(p);
		engine->setOverrideTimeUntilConcentrationLapse(true, 3.0);
		engine->setTimeUntilConcentrationLapse(countdown);
		return p;
	}

	CombatEngine* engine = nullptr;
};

TEST_F(CombatEngineTest, CombatantsAreWatchedWhileTheyFight)
{
	CharacterElement* a = standing(0);
	CharacterElement* b = standing(100);
	engine->addCombatant(a);
	engine->addCombatant(b);
	WatchManager* watches = game->getWatchManager();
	EXPECT_TRUE(watches->isWatched(a));
	EXPECT_TRUE(watches->isWatched(b));
	engine->removeCombatant(a);
	EXPECT_FALSE(watches->isWatched(a));
	EXPECT_TRUE(watches->isWatched(b));
	ASSERT_EQ(engine->getCombatants().size(), 1u);
	EXPECT_EQ(engine->getCombatants()[0].character, b);
}

TEST_F(CombatEngineTest, CombatantWithoutWatchManagerTakesNoWatch)
{
	CharacterElement* loose = standing(0);
	loose->setGameWindow(nullptr);
	engine->addCombatant(loose);
	ASSERT_EQ(engine->getCombatants().size(), 1u);
	EXPECT_EQ(engine->getCombatants()[0].watchId, -1);
	engine->removeCombatant(loose);
	EXPECT_TRUE(engine->getCombatants().empty());
	EXPECT_EQ(game->getWatchManager()->getNumWatched(), 0u);
}

TEST_F(CombatEngineTest, VirtualDamageAmounts)
{
	// With minRandom 1 the random factor is 1: the amount is 5 x 1.1^(attack - defence),
	// the factor clamped to 0.02..50.
	struct Case {
		int attack, defence;
		double multiplier, expect;
	};
	for (Case const& k : {Case{4, 4, 1.0, 5.0}, Case{10, 4, 1.0, 8.857805},
		     Case{10, 4, 3.0, 26.573415}, Case{46, 4, 1.0, 250.0}, Case{90, 4, 1.0, 250.0},
		     Case{4, 46, 1.0, 0.1}, Case{4, 90, 1.0, 0.1}}) {
		SCOPED_TRACE(std::to_string(k.attack) + " against " + std::to_string(k.defence));
		characters.clear();
		CharacterElement* a = standing(0);
		CharacterElement* d = standing(100);
		a->getMeleeAttack();
		d->getDefence();
		a->setMeleeAttack(k.attack);
		d->setDefence(k.defence);
		engine->doVirtualDamage(a, d, 1.0, k.multiplier);
		EXPECT_NEAR(d->getVirtualDamage(), k.expect, 1e-5);
		engine->doVirtualDamage(a, nullptr, 1.0, 1.0);
		engine->doVirtualDamage(nullptr, d, 1.0, 1.0);
		EXPECT_NEAR(d->getVirtualDamage(), k.expect, 1e-5) << "null arguments do nothing";
	}
	// Random draws never exceed the bound of minRandom 1.
	CharacterElement* a = standing(0);
	CharacterElement* d = standing(100);
	for (int i = 0; i < 200; ++i) {
		double const before = d->getVirtualDamage();
		engine->doVirtualDamage(a, d, 0.0, 1.0);
		EXPECT_LE(d->getVirtualDamage() - before, 5.0 + 1e-9);
	}
}

TEST_F(CombatEngineTest, CountdownRunsOnlyWhileThePlayerFights)
{
	engine->setOverrideTimeUntilConcentrationLapse(true, 3.0);
	engine->setTimeUntilConcentrationLapse(1.0);
	run(0.4);
	EXPECT_DOUBLE_EQ(engine->getTimeUntilConcentrationLapse(), 3.0) << "redrawn while not fighting";
	CharacterElement* p = standing(0, 0, true);
	engine->addCombatant(p);
	run(0.4);
	EXPECT_NEAR(engine->getTimeUntilConcentrationLapse(), 2.6, 1e-9);
	engine->removeCombatant(p);
	run(0.04);
	EXPECT_DOUBLE_EQ(engine->getTimeUntilConcentrationLapse(), 3.0);
}

TEST_F(CombatEngineTest, LapseCycle)
{
	fightingPlayer(0.2);
	CharacterElement* a = standing(100);
	CharacterElement* b = standing(-100);
	std::vector<CharacterElement*> const slots{a, nullptr, nullptr, nullptr, b, nullptr,
		nullptr, nullptr};

	engine->startConcentrationLapse(slots);
	EXPECT_EQ(engine->getLapseEnemy(), nullptr) << "the countdown still runs";
	// (The frames would choose among the player's own slots, which it has none of here.)
	engine->setTimeUntilConcentrationLapse(0);
	engine->startConcentrationLapse(slots);
	CharacterElement* sweating = engine->getLapseEnemy();
	ASSERT_TRUE(sweating == a || sweating == b);
	EXPECT_DOUBLE_EQ(engine->getTimeUntilConcentrationLapse(), 3.0);

	// Missed: the window of 1.5 s runs out.
	run(1.48);
	EXPECT_EQ(engine->getLapseEnemy(), sweating);
	run(0.04);
	EXPECT_EQ(engine->getLapseEnemy(), nullptr);

	// Clicked in time: the lapse hit waits at most 1 s for the player's blow.
	engine->setTimeUntilConcentrationLapse(0);
	engine->startConcentrationLapse(slots);
	sweating = engine->getLapseEnemy();
	ASSERT_NE(sweating, nullptr);
	run(1.0);
	engine->playerClickCombatant(sweating);
	EXPECT_EQ(engine->getLapseHitTarget(), sweating);
	EXPECT_EQ(engine->getLapseEnemy(), nullptr);
	engine->playerClickCombatant(sweating);
	EXPECT_EQ(engine->getLapseHitTarget(), sweating) << "clicking it again changes nothing";
	run(0.96);
	EXPECT_EQ(engine->getLapseHitTarget(), sweating);
	run(0.08);
	EXPECT_EQ(engine->getLapseHitTarget(), nullptr);

	// Cancelled: a click on the other enemy ends the lapse and draws a new countdown.
	engine->setTimeUntilConcentrationLapse(0);
	engine->startConcentrationLapse(slots);
	sweating = engine->getLapseEnemy();
	ASSERT_NE(sweating, nullptr);
	run(0.4);
	engine->playerClickCombatant(sweating == a ? b : a);
	EXPECT_EQ(engine->getLapseEnemy(), nullptr);
	EXPECT_EQ(engine->getLapseHitTarget(), nullptr);
	EXPECT_DOUBLE_EQ(engine->getTimeUntilConcentrationLapse(), 3.0);

	// A click while no lapse runs restarts the countdown too.
	run(1.0);
	engine->playerClickCombatant(a);
	EXPECT_DOUBLE_EQ(engine->getTimeUntilConcentrationLapse(), 3.0);
}

TEST_F(CombatEngineTest, LapseEnemyChoice)
{
	fightingPlayer(0);
	CharacterElement* a = standing(100);
	CharacterElement* b = standing(-100);
	CharacterElement* c = standing(0, 55);
	a->setName("a");
	b->setName("twin");
	c->setName("twin");
	CharacterElement* outside = standing(500);
	outside->setName("outside");

	// Worn-out enemies never lapse; with none left only a new countdown is drawn.
	a->setHitPointsRatioFull(0.15);
	engine->startConcentrationLapse({a});
	EXPECT_EQ(engine->getLapseEnemy(), nullptr);
	EXPECT_DOUBLE_EQ(engine->getTimeUntilConcentrationLapse(), 3.0);
	a->setHitPointsRatioFull(1.0);

	// The override names the last match among the candidates.
	engine->setOverrideLapseEnemy("twin");
	engine->setTimeUntilConcentrationLapse(0);
	engine->startConcentrationLapse({a, b, c});
	EXPECT_EQ(engine->getLapseEnemy(), c);

	// An override not among the candidates leaves the random choice; over many draws both
	// candidates lapse.
	engine->setOverrideLapseEnemy("outside");
	bool seenA = false, seenB = false;
	for (int i = 0; i < 40; ++i) {
		engine->setTimeUntilConcentrationLapse(0);
		engine->startConcentrationLapse({a, b});
		seenA |= engine->getLapseEnemy() == a;
		seenB |= engine->getLapseEnemy() == b;
		ASSERT_NE(engine->getLapseEnemy(), outside);
	}
	EXPECT_TRUE(seenA && seenB);
}

TEST_F(CombatEngineTest, ExchangeTypesFollowTheThresholds)
{
	using E = CombatEngine;
	struct Case {
		double r;
		bool lapseHit, overThreshold;
		E::ExchangeType expect;
	};
	for (Case const& k : {Case{0.0, false, false, E::kPause}, Case{0.099, false, true, E::kPause},
		     Case{0.05, true, false, E::kLungeHit}, Case{0.1, false, false, E::kLungeMiss},
		     Case{0.199, false, false, E::kLungeMiss}, Case{0.2, false, false, E::kExtend},
		     Case{0.99, false, false, E::kExtend}, Case{0.15, false, true, E::kLungeHit},
		     Case{0.9, false, true, E::kLungeHit}}) {
		SCOPED_TRACE(std::to_string(k.r) + (k.lapseHit ? " lapse" : "")
		             + (k.overThreshold ? " over" : ""));
		EXPECT_EQ(E::chooseExchangeType(k.r, k.lapseHit, k.overThreshold), k.expect);
	}
}

TEST_F(CombatEngineTest, PendingLapseHitDecidesWhoStrikes)
{
	listen({"lapsehit"});
	CharacterElement* p = fightingPlayer(0);
	CharacterElement* clicked = standing(100);
	CharacterElement* other = standing(-100);
	engine->startConcentrationLapse({clicked});
	engine->playerClickCombatant(clicked);
	ASSERT_EQ(engine->getLapseHitTarget(), clicked);

	bool lapseHit = true;
	EXPECT_FALSE(engine->mayStrike(other, p, lapseHit)) << "nobody strikes the player";
	EXPECT_FALSE(engine->mayStrike(other, clicked, lapseHit)) << "only the player strikes it";
	EXPECT_FALSE(engine->mayStrike(clicked, p, lapseHit));
	EXPECT_TRUE(engine->mayStrike(clicked, other, lapseHit));
	EXPECT_FALSE(lapseHit);
	EXPECT_TRUE(plays.empty());

	EXPECT_TRUE(engine->mayStrike(p, clicked, lapseHit));
	EXPECT_TRUE(lapseHit);
	EXPECT_EQ(engine->getLapseHitTarget(), nullptr) << "used up";
	ASSERT_EQ(plays.size(), 1u);
	EXPECT_EQ(plays[0].effect, "lapsehit");
	EXPECT_TRUE(engine->mayStrike(other, p, lapseHit));

	// The lapse hit's damage: minRandom 0.5 and the multiplier, counted by the session.
	p->getMeleeAttack();
	clicked->getDefence();
	p->setMeleeAttack(4);
	clicked->setDefence(4);
	engine->setLapseDamageMultiplier(10.0);
	engine->exchangeDamage(p, clicked, true);
	EXPECT_GE(clicked->getVirtualDamage(), 10.0 * 5.0 * 0.5);
	EXPECT_LE(clicked->getVirtualDamage(), 10.0 * 5.0);
	EXPECT_EQ(GameWindowTestAccess::lapseHits(*game), 1);
	engine->exchangeDamage(p, other, false);
	EXPECT_LE(other->getVirtualDamage(), 5.0);
	EXPECT_EQ(GameWindowTestAccess::lapseHits(*game), 1);
}

TEST_F(CombatEngineTest, RemovedCombatantIsNoLongerTheLapseEnemy)
{
	fightingPlayer(0);
	CharacterElement* a = standing(100);
	engine->addCombatant(a);
	engine->startConcentrationLapse({a});
	ASSERT_EQ(engine->getLapseEnemy(), a);
	engine->removeCombatant(a);
	EXPECT_EQ(engine->getLapseEnemy(), nullptr);
}

} // namespace
