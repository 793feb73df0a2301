// A character's own combat rules: when a victim lets itself be struck without fencing back,
// the initiative values (the hero draws better against more attackers), and the player's
// fight order inside and outside a fight.
#include "fighting_testutil.h"

#include "game/characters/combatengine.h"

#include <gtest/gtest.h>

namespace {

using fighttest::FightTest;

// Who may strike whom without an exchange: two fencers fence, unless the victim is the
// player and ignores that attacker; a victim or attacker without a fencing weapon is
// always struck.
TEST_F(FightTest, WhoMayBeStruckWithoutAnExchange)
{
	CharacterElement* fencerA = fencer(0, 0);
	CharacterElement* fencerB = fencer(200, 0);
	CharacterElement* unarmed = stand(400, 0);
	CharacterElement* gun = gunman(600, 0);
	CharacterElement* hero = fencer(800, 0, true);
	struct Case {
		char const* what;
		CharacterElement* victim;
		CharacterElement* attacker;
		bool allowed;
	};
	Case const cases[] = {
		{"no attacker", fencerA, nullptr, false},
		{"two fencers", fencerA, fencerB, false},
		{"unarmed victim", unarmed, fencerA, true},
		{"victim with a gun", gun, fencerA, true},
		{"attacker with a gun", fencerA, gun, true},
		{"unarmed attacker", fencerA, unarmed, true},
		// The player standing idle on foot fences back.
		{"idle player", hero, fencerA, false},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(c.victim->allowUndefendedAttackFrom(c.attacker), c.allowed);
	}
}

// The player walking somewhere ignores blows, but not while it walks to fight that attacker
// or fights; other characters never ignore them.
TEST_F(FightTest, ThePlayerIgnoresAttackersOnlyWhileBusyElsewhere)
{
	CharacterElement* hero = fencer(0, 0, true);
	CharacterElement* foe = fencer(500, 0);
	CharacterElement* other = fencer(0, 500);
	EXPECT_FALSE(hero->ignoreAttacker(foe)); // idle on foot

	queue()->walkToPoint(hero, 300, 300);
	queue()->processMessages();
	EXPECT_TRUE(hero->ignoreAttacker(foe));
	EXPECT_TRUE(hero->allowUndefendedAttackFrom(foe));

	queue()->fightWalk(hero, foe);
	queue()->processMessages();
	EXPECT_FALSE(hero->ignoreAttacker(foe));
	EXPECT_TRUE(hero->ignoreAttacker(other));

	queue()->walkToPoint(foe, 300, 300);
	queue()->processMessages();
	EXPECT_FALSE(foe->ignoreAttacker(hero));
	idle(hero);
	idle(foe);
}

// Initiative values lie in 0..989; the hero's average grows with the number of attackers
// (one draw against one, about 1.5 against two, two against three), others always draw once.
TEST_F(FightTest, TheHeroDrawsBetterInitiativeAgainstMoreAttackers)
{
	CharacterElement* hero = fencer(1000, 1000, true);
	hero->setName("corvellin");
	CharacterElement* attackers[3] = {fencer(1100, 1000), fencer(900, 1000), fencer(1000, 1055)};
	auto average = [](CharacterElement* c) {
		OvGUI::Random::instance()->seed(11);
		double sum = 0;
		int low = 1000, high = -1;
		for (int i = 0; i < 4000; ++i) {
			int v = c->generateRandAttackValue();
			EXPECT_EQ(c->getRandAttackValue(), v);
			low = std::min(low, v);
			high = std::max(high, v);
			sum += v;
		}
		EXPECT_GE(low, 0);
		EXPECT_LE(high, 989);
		return sum / 4000;
	};
	// Expected means: one draw 494.5; the best of two about 659; in between for 1.5 draws.
	struct Stage {
		int attackers;
		double low, high;
	};
	Stage const stages[] = {{0, 480, 510}, {1, 480, 510}, {2, 560, 600}, {3, 645, 675}};
	int const slots[3] = {0, 4, 2};
	for (Stage const& s : stages) {
		SCOPED_TRACE(s.attackers);
		if (s.attackers > 0) {
			if (s.attackers == 1)
				fightEachOther(attackers[0], hero, slots[0]);
			else
				join(attackers[s.attackers - 1], hero, slots[s.attackers - 1]);
			ASSERT_EQ(fighting(hero)->getNumberOfAttackers(), s.attackers);
		}
		double const mean = average(hero);
		EXPECT_GT(mean, s.low);
		EXPECT_LT(mean, s.high);
	}
	// Anyone else draws once, however many attack it.
	hero->setName("vastro");
	double const mean = average(hero);
	EXPECT_GT(mean, 480);
	EXPECT_LT(mean, 510);
}

// The player's click on an enemy in its fight slots changes its target inside the fight
// and answers the lapse; a click on anyone else starts a fight walk.
TEST_F(FightTest, ThePlayersFightOrderInsideAndOutsideAFight)
{
	CharacterElement* hero = fencer(1000, 1000, true);
	CharacterElement* a = fencer(1200, 1000);
	CharacterElement* b = fencer(800, 1000);
	CharacterElement* far = fencer(2000, 2000);
	fightEachOther(a, hero, 0);
	join(b, hero, 4);
	ASSERT_EQ(fighting(hero)->getTarget(), a);
	CombatEngine* combat = CombatEngine::instance();
	combat->setOverrideTimeUntilConcentrationLapse(true, 3.5);

	hero->playerSetFightTarget(b);
	EXPECT_TRUE(queue()->getMessages().empty());
	ASSERT_TRUE(fighting(hero));
	EXPECT_EQ(fighting(hero)->getTarget(), b);
	// A click with no lapse running restarts the countdown.
	EXPECT_DOUBLE_EQ(combat->getTimeUntilConcentrationLapse(), 3.5);

	hero->playerSetFightTarget(far);
	queue()->processMessages();
	ASSERT_TRUE(hero->getStateWalking());
	EXPECT_TRUE(hero->getStateWalking()->isFightWalk());
	EXPECT_EQ(hero->getStateWalking()->getFightCharacter(), far);
	EXPECT_FALSE(fighting(a)->isInCombatSlot(hero));
}

} // namespace
