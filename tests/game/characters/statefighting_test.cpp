// The fighting state and the fight slots: the symmetric slot pairs, what happens to the
// partners when a fighter leaves or is pushed out of a slot, the target-gone delay, turning
// to a real attacker, leaving a fight without a fencing weapon, the slot search around a
// fighter, the exchange facing, and the fight requests that start fights.
#include "fighting_testutil.h"

#include "game/characters/combatengine.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using fighttest::FightTest;
using OvGUI::Vector2d;

bool registeredWith(CharacterElement* target, CharacterElement* by)
{
	auto const& refs = target->getReferencedByStateCharacters();
	return std::find(refs.begin(), refs.end(), by) != refs.end();
}

bool isCombatant(CharacterElement* c)
{
	for (auto const& cc : CombatEngine::instance()->getCombatants())
		if (cc.character == c)
			return true;
	return false;
}

TEST(StateFightingStatics, OppositeSlotsAndDebugNames)
{
	struct Case {
		int slot, opposite;
		char const* name;
	};
	Case const cases[] = {{0, 4, "Right"}, {1, 5, "Right Bottom"}, {2, 6, "Bottom"},
		{3, 7, "Left Bottom"}, {4, 0, "Left"}, {5, 1, "Left Top"}, {6, 2, "Top"},
		{7, 3, "Right Top"}, {-1, 3, "None"}, {8, 3, "None"}};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.slot);
		EXPECT_EQ(StateFighting::oppositeSlot(c.slot), c.opposite);
		EXPECT_EQ(std::string(StateFighting::slotNumToString(c.slot).c_str()), c.name);
	}
}

// For every slot: the request puts each fighter in the other's opposite slot, on the slot
// point, targeting the other, facing it and registered with the combat engine; when one of
// them leaves, the other loses it from its slot and its target.
TEST_F(FightTest, SlotPairsAreSymmetricForEverySlot)
{
	for (int slot = 0; slot < 8; ++slot) {
		SCOPED_TRACE(slot);
		CharacterElement* o = fencer(500, 500);
		CharacterElement* x = fencer(800, 800);
		fightEachOther(x, o, slot);
		ASSERT_TRUE(fighting(x) && fighting(o));
		int const opposite = StateFighting::oppositeSlot(slot);
		EXPECT_EQ(fighting(o)->getCombatSlot(slot), x);
		EXPECT_EQ(fighting(x)->getCombatSlot(opposite), o);
		EXPECT_EQ(fighting(o)->getCombatSlotForCharacter(x), slot);
		EXPECT_EQ(x->getPos().x, o->getSlotPos(slot).x);
		EXPECT_EQ(x->getPos().y, o->getSlotPos(slot).y);
		EXPECT_EQ(fighting(x)->getTarget(), o);
		EXPECT_EQ(fighting(o)->getTarget(), x);
		EXPECT_EQ(o->getFacingDirection(), slot);
		EXPECT_EQ(x->getFacingDirection(), opposite);
		EXPECT_EQ(o->getFacingSlot(), slot);
		EXPECT_TRUE(registeredWith(o, x));
		EXPECT_TRUE(isCombatant(x) && isCombatant(o));
		EXPECT_EQ(fighting(o)->getNumberOfAttackers(), 1);

		// Emptying one side empties both.
		fighting(x)->setCombatSlot(opposite, nullptr);
		EXPECT_FALSE(fighting(o)->aCombatSlotFilled());
		EXPECT_FALSE(fighting(x)->aCombatSlotFilled());
		fighting(x)->setCombatSlot(opposite, o);
		EXPECT_EQ(fighting(o)->getCombatSlot(slot), x);

		// Leaving the fight releases the partner and the engine.
		idle(x);
		EXPECT_FALSE(fighting(o)->isInCombatSlot(x));
		EXPECT_EQ(fighting(o)->getTarget(), nullptr);
		EXPECT_TRUE(fighting(o)->isTargetGone());
		EXPECT_FALSE(isCombatant(x));
		EXPECT_FALSE(registeredWith(x, o));
		EXPECT_FALSE(registeredWith(o, x));
		idle(o);
		EXPECT_TRUE(CombatEngine::instance()->getCombatants().empty());
	}
}

// A newcomer taking a held slot pushes the holder out: the holder loses its opposite slot,
// and since it targeted the owner it looks for a new target 0.3..0.6 s later; with nobody in
// its slots it goes idle then.
TEST_F(FightTest, APushedOutFighterGoesIdleAfterItsTargetGoneDelay)
{
	CharacterElement* o = fencer(500, 500);
	CharacterElement* x = fencer(700, 700);
	CharacterElement* y = fencer(300, 700);
	fightEachOther(x, o, 2);
	join(y, o, 2);
	ASSERT_TRUE(fighting(y));
	EXPECT_EQ(fighting(o)->getCombatSlot(2), y);
	EXPECT_EQ(fighting(y)->getCombatSlot(6), o);
	ASSERT_TRUE(fighting(x));
	EXPECT_FALSE(fighting(x)->aCombatSlotFilled());
	EXPECT_TRUE(fighting(x)->isTargetGone());
	double const delay = fighting(x)->getTargetGoneTime();
	EXPECT_GE(delay, 0.3);
	EXPECT_LE(delay, 0.6);

	// Frames of 20 ms: still fighting until the delay has run out, idle in that frame.
	int frames = 0;
	while (fighting(x) && frames < 100) {
		step(20, {x});
		++frames;
	}
	EXPECT_EQ(x->getStateType(), kStateIdle);
	EXPECT_GE(frames * 0.02, delay - 1e-9);
	EXPECT_LT(frames * 0.02, delay + 0.02 - 1e-9);
	// o keeps fighting y, which still targets it.
	EXPECT_EQ(fighting(o)->getCombatSlot(2), y);
	EXPECT_EQ(fighting(o)->getNumberOfAttackers(), 1);
}

// A fighter whose target gone delay ends with another occupant in its slots takes it.
TEST_F(FightTest, ATargetGoneFighterTakesTheFirstOccupant)
{
	CharacterElement* o = fencer(500, 500);
	CharacterElement* x = fencer(700, 700);
	CharacterElement* y = fencer(300, 700);
	fightEachOther(x, o, 0);
	join(y, o, 4);
	fighting(o)->setTargetGone();
	for (int i = 0; i < 35; ++i)
		step(20, {o});
	ASSERT_TRUE(fighting(o));
	EXPECT_EQ(fighting(o)->getTarget(), x); // slot 0 comes before slot 4
	EXPECT_FALSE(fighting(o)->isTargetGone());
}

// A non-player fighter whose target fights someone else turns to the slot occupants that
// attack it, ending on the last one in slot order; the player never retargets by itself.
TEST_F(FightTest, OnlyNonPlayersTurnToTheirRealAttackers)
{
	for (bool player : {false, true}) {
		SCOPED_TRACE(player);
		CharacterElement* o = fencer(1000, 1000, player);
		CharacterElement* t = fencer(2000, 2000);
		CharacterElement* z = fencer(2400, 2000);
		CharacterElement* a1 = fencer(1000, 1500);
		CharacterElement* a2 = fencer(1000, 1800);
		fightEachOther(t, o, 0); // t in o's slot 0
		join(z, t, 2);
		fighting(t)->setTarget(z); // t fights z now
		ASSERT_TRUE(fighting(o)->isInCombatSlot(t));
		join(a1, o, 2);
		join(a2, o, 6);
		ASSERT_EQ(fighting(a1)->getTarget(), o);
		fighting(o)->setTarget(t);
		step(10, {o});
		ASSERT_TRUE(fighting(o));
		if (player) {
			EXPECT_EQ(fighting(o)->getTarget(), t);
			EXPECT_TRUE(fighting(o)->isInCombatSlot(t));
		} else {
			// Each turn empties the slot of the target turned from: t's, then a1's.
			EXPECT_EQ(fighting(o)->getTarget(), a2);
			EXPECT_FALSE(fighting(o)->isInCombatSlot(t));
			EXPECT_FALSE(fighting(o)->isInCombatSlot(a1));
			EXPECT_TRUE(fighting(a1)->isTargetGone());
			EXPECT_EQ(fighting(o)->getNumberOfAttackers(), 1);
		}
		for (CharacterElement* c : {o, t, z, a1, a2})
			idle(c);
	}
}

// Without a fencing weapon a fighter leaves at once: for an undefended attack when the
// target allows it and is close enough, else idle.
TEST_F(FightTest, AFighterWithoutAFencingWeaponLeavesTheFight)
{
	struct Case {
		char const* what;
		bool gun;
		double targetX; // the fighter stands at x 600; the target moves to this x
		bool undefended;
	};
	Case const cases[] = {{"unarmed", false, 500, false}, {"gun, target near", true, 500, true},
		{"gun, target beyond reach", true, 340, false}};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		CharacterElement* o = fencer(500, 500);
		CharacterElement* x = fencer(700, 700);
		fightEachOther(x, o, 0);
		x->removeMeleeWeapon();
		if (c.gun)
			x->takeRangedWeapon(new Weapon(x, pistol.get(), Weapon::kRangedKind));
		x->setRangedAttackDist(250);
		o->setPos(Vector2d(c.targetX, 500));
		frame(10);
		fighting(x)->update();
		auto const& waiting = queue()->getMessages();
		ASSERT_EQ(waiting.size(), 1u);
		bool const isUndefended =
			dynamic_cast<StateMessageUndefendedAttack*>(waiting.front().get()) != nullptr;
		EXPECT_EQ(isUndefended, c.undefended);
		queue()->processMessages();
		idle(x);
		idle(o);
	}
}

// Around a fighter the held slots are skipped by the search but stay free for a seeker
// heading for them; a fighter's best target is its first slot occupant.
TEST_F(FightTest, SlotSearchAroundAFighter)
{
	CharacterElement* o = fencer(500, 500);
	CharacterElement* x = fencer(700, 700);
	CharacterElement* seeker = fencer(700, 500); // nearest to slot 0
	fightEachOther(x, o, 0);
	EXPECT_NE(o->getClosestFreeSlot(seeker), 0);
	EXPECT_EQ(o->getClosestFreeSlot(seeker), 1);
	EXPECT_TRUE(o->isSlotFree(0, seeker));
	EXPECT_FALSE(o->isSlotFree(-1, seeker));

	o->addEnemyCharacter(seeker);
	CharacterElement* target = nullptr;
	int slot = -1;
	o->findBestTargetSlot(target, slot);
	EXPECT_EQ(target, x);
	EXPECT_EQ(slot, 0);
}

// A fight request whose opponent has stopped fighting leaves the attacker idle on the slot.
TEST_F(FightTest, JoiningAFinishedFightLeavesTheAttackerIdleOnTheSlot)
{
	CharacterElement* o = fencer(500, 500);
	CharacterElement* x = fencer(900, 900);
	join(x, o, 2);
	EXPECT_EQ(x->getStateType(), kStateIdle);
	EXPECT_EQ(x->getPos().y, o->getSlotPos(2).y);
	EXPECT_TRUE(CombatEngine::instance()->getCombatants().empty());
}

// A character removed from play while fighting leaves no pointer behind.
TEST_F(FightTest, RemovingAFighterReleasesItsPartners)
{
	CharacterElement* o = fencer(500, 500);
	CharacterElement* x = fencer(700, 700);
	fightEachOther(x, o, 3);
	x->removeAllReferencesToSelf();
	ASSERT_TRUE(fighting(o));
	EXPECT_FALSE(fighting(o)->aCombatSlotFilled());
	EXPECT_EQ(fighting(o)->getTarget(), nullptr);
}

} // namespace
