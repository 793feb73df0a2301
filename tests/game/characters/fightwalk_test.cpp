// The walk into a fight: two fencers walking at each other meet in opposite slots, a fencer
// joins a running fight in a slot of its own, an armed walker strikes an opponent who cannot
// fence back from where it can reach it, and a walk with nothing to fight with or nobody to
// fight ends at once.
#include "fighting_testutil.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using fighttest::FightTest;
using OvGUI::Vector2d;

class FightWalkTest : public FightTest {
protected:
	// Frames of 40 ms for everyone until done() holds (at most 16 s of game time). The
	// fighters stand closer than the path searcher's straight-walk reach, so no path nodes
	// are needed.
	int runUntil(std::vector<CharacterElement*> const& who, std::function<bool()> const& done)
	{
		int frames = 0;
		while (!done() && frames < 400) {
			step(40, who);
			++frames;
		}
		return frames;
	}
};

TEST_F(FightWalkTest, TwoFencersWalkingAtEachOtherMeetInOppositeSlots)
{
	CharacterElement* a = fencer(0, 0);
	CharacterElement* b = fencer(350, 40);
	queue()->fightWalk(a, b);
	queue()->fightWalk(b, a);
	queue()->processMessages();
	int const frames = runUntil({a, b}, [&] { return fighting(a) && fighting(b); });
	ASSERT_LT(frames, 400);
	int const slot = fighting(b)->getCombatSlotForCharacter(a);
	ASSERT_GE(slot, 0);
	EXPECT_EQ(fighting(a)->getCombatSlot(StateFighting::oppositeSlot(slot)), b);
	EXPECT_EQ(fighting(a)->getTarget(), b);
	EXPECT_EQ(fighting(b)->getTarget(), a);
	// One of them stands on a slot point of the other.
	Vector2d const pa = b->getSlotPos(slot);
	Vector2d const pb = a->getSlotPos(StateFighting::oppositeSlot(slot));
	bool const aOnSlot = a->getPos().x == pa.x && a->getPos().y == pa.y;
	bool const bOnSlot = b->getPos().x == pb.x && b->getPos().y == pb.y;
	EXPECT_TRUE(aOnSlot || bOnSlot);
}

TEST_F(FightWalkTest, AFencerJoinsARunningFightInASlotOfItsOwn)
{
	CharacterElement* o = fencer(500, 500);
	CharacterElement* x = fencer(700, 700);
	CharacterElement* newcomer = fencer(500, 800);
	fightEachOther(x, o, 0);
	queue()->fightWalk(newcomer, o);
	queue()->processMessages();
	int const frames = runUntil({newcomer, o, x}, [&] { return fighting(newcomer) != nullptr; });
	ASSERT_LT(frames, 400);
	int const slot = fighting(o)->getCombatSlotForCharacter(newcomer);
	EXPECT_NE(slot, 0); // x keeps its slot
	EXPECT_EQ(fighting(o)->getCombatSlot(0), x);
	EXPECT_EQ(fighting(newcomer)->getTarget(), o);
	EXPECT_EQ(fighting(newcomer)->getCombatSlot(StateFighting::oppositeSlot(slot)), o);
	EXPECT_EQ(fighting(o)->getTarget(), x);
}

// An opponent without a fencing weapon is struck without an exchange: the walker asks for
// the undefended attack as soon as it is within its reach (70 with a melee weapon), without
// going to a slot.
TEST_F(FightWalkTest, AnOpponentWhoCannotFenceIsStruckFromReach)
{
	CharacterElement* a = fencer(0, 0);
	CharacterElement* victim = stand(300, 0);
	queue()->fightWalk(a, victim);
	queue()->processMessages();
	ASSERT_TRUE(a->getStateWalking());
	bool asked = false;
	int frames = 0;
	while (!asked && frames < 400) {
		frame(40);
		a->getActiveState()->update();
		for (auto const& m : queue()->getMessages())
			asked = asked || dynamic_cast<StateMessageUndefendedAttack*>(m.get());
		++frames;
	}
	ASSERT_TRUE(asked);
	double const d = a->getDistanceToCharacter(victim);
	EXPECT_LE(d, 70.0);
	EXPECT_GT(d, 50.0); // not walked on to the victim's centre
	queue()->processMessages();
}

TEST_F(FightWalkTest, AWalkWithNothingToFightWithEndsAtOnce)
{
	CharacterElement* unarmed = stand(0, 0);
	CharacterElement* foe = fencer(300, 0);
	queue()->fightWalk(unarmed, foe);
	queue()->processMessages();
	step(50, {unarmed});
	EXPECT_EQ(unarmed->getStateType(), kStateIdle);
	EXPECT_EQ(unarmed->getPos().x, 0);

	CharacterElement* armed = fencer(0, 300);
	queue()->fightWalk(armed, foe);
	queue()->processMessages();
	armed->getStateWalking()->setFightCharacter(nullptr);
	step(50, {armed});
	EXPECT_EQ(armed->getStateType(), kStateIdle);
}

} // namespace
