// The walking state: walk requests becoming walks of their kind, following the route frame by
// frame without ever passing the next point, hesitation, the ranged lock, the look for a
// better fight target, the contain walk and the talk walk. Walks are kept short and clear
// (under 400, nothing between), so that they go straight to their end whatever the path
// search finds.
#include "walking_testutil.h"

#include "game/characters/pathfinder.h"
#include "toolkit/files/utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <random>
#include <string>

namespace {

using OvGUI::Vector2d;
using walktest::TestVehicle;

class StateWalkingTest : public walktest::WalkingTest {};

TEST_F(StateWalkingTest, WalkRequestsBecomeWalksOfTheirKindAndLetGoOfTheirTargets)
{
	CharacterElement* c = stand(0, 0);
	CharacterElement* foe = stand(200, 0);
	foe->setDisplayName("Brigand");
	TestVehicle horse;
	struct Case {
		char const* debugText;
		std::function<void()> request;
		Element* target;
		bool runsAI;
	};
	Case const cases[] = {
		{"Walk to point - (10, -20)", [&] { queue()->walkToPoint(c, 10.7, -20.9); }, nullptr, true},
		{"Walk to fight - target: Brigand slot: None", [&] { queue()->fightWalk(c, foe); }, foe,
			false},
		{"Talk walk", [&] { queue()->talkWalk(c, foe); }, foe, false},
		{"Mount vehicle walk", [&] { queue()->mountVehicleWalk(c, &horse); }, &horse, false},
		{"Contain walk", [&] { queue()->containWalk(c); }, nullptr, false},
		{"Pick up walk", [&] { queue()->pickUpWalk(c, nullptr); }, nullptr, false},
		{"Open door walk", [&] { queue()->openDoorWalk(c, nullptr); }, nullptr, false},
		{"Click object walk", [&] { queue()->clickObjectWalk(c, nullptr); }, nullptr, false},
		{"Sit walk", [&] { queue()->sitWalk(c, nullptr); }, nullptr, false},
	};
	for (Case const& k : cases) {
		SCOPED_TRACE(k.debugText);
		k.request();
		queue()->processMessages();
		StateWalking* w = c->getStateWalking();
		ASSERT_NE(w, nullptr);
		EXPECT_EQ(w->getDebugInfo(), str(k.debugText));
		EXPECT_EQ(w->getGenericTarget(), k.target);
		EXPECT_EQ(w->canRunAIScript(), k.runsAI);
		EXPECT_EQ(foe->getReferencedByStateCharacters().size(), k.target == foe ? 1u : 0u);
		EXPECT_EQ(horse.getNumReferencingCharacters(), k.target == &horse ? 1u : 0u);
		w->hesitatePathfinding(0.5);
		EXPECT_EQ(w->getDebugInfo(), str(k.debugText) + "\nHesitate: 0.500000");
		queue()->idle(c);
		queue()->processMessages();
		// The ended walk let go of its targets.
		EXPECT_TRUE(foe->getReferencedByStateCharacters().empty());
		EXPECT_EQ(horse.getNumReferencingCharacters(), 0u);
	}

	// A partner that leaves play is dropped; the walk then ends.
	queue()->talkWalk(c, foe);
	queue()->processMessages();
	foe->releaseStateAndFaceReferences();
	EXPECT_EQ(c->getStateWalking()->getTalkCharacter(), nullptr);
	step(20, {c});
	EXPECT_EQ(c->getStateType(), kStateIdle);

	// The dead walk nowhere.
	queue()->die(c);
	queue()->processMessages();
	queue()->walkToPoint(c, 50, 50);
	queue()->processMessages();
	EXPECT_EQ(c->getStateType(), kStateDead);
}

TEST_F(StateWalkingTest, AWalkNeverPassesItsPointWhateverTheFrameTimes)
{
	struct Case {
		char const* what;
		double speed;
		Vector2d from;
		Vector2d to;
	};
	Case const cases[] = {
		{"default speed, down and right", 70, {0, 0}, {300, 100}},
		{"a horse's speed, up and left", 260, {100, 100}, {-200, -150}},
		{"slow, straight up", 20, {50, 50}, {50, 20}},
		{"very fast, along x", 2000, {0, 0}, {-390, 0}},
	};
	std::mt19937 random(35);
	std::uniform_int_distribution<int> frameMs(1, 40);
	for (Case const& k : cases) {
		SCOPED_TRACE(k.what);
		CharacterElement* c = stand(k.from.x, k.from.y);
		c->setWalkSpeed(k.speed);
		ASSERT_NE(walkTo(c, k.to.x, k.to.y), nullptr);
		bool arrived = false;
		for (int i = 0; i < 20000 && !arrived; ++i) {
			Vector2d const before = c->getPos();
			step(uint32_t(frameMs(random)), {c});
			Vector2d const after = c->getPos();
			// Within the box of the walk on both axes, and no farther than a frame's walk.
			EXPECT_GE(after.x, std::min(k.from.x, k.to.x) - 1e-9);
			EXPECT_LE(after.x, std::max(k.from.x, k.to.x) + 1e-9);
			EXPECT_GE(after.y, std::min(k.from.y, k.to.y) - 1e-9);
			EXPECT_LE(after.y, std::max(k.from.y, k.to.y) + 1e-9);
			EXPECT_LE((after - before).getR(), k.speed * dt() + 1e-9);
			arrived = c->getStateType() == kStateIdle;
			if (!arrived) {
				Vector2d const moved = c->getEffectiveVel() * dt();
				EXPECT_NEAR(moved.x, after.x - before.x, 1e-9);
				EXPECT_NEAR(moved.y, after.y - before.y, 1e-9);
			}
		}
		ASSERT_TRUE(arrived);
		EXPECT_TRUE(c->getPos().roughlyEqual(k.to, 0.5));
	}

	// A walk to where the walker stands ends in its first frame.
	CharacterElement* c = stand(7, 7);
	walkTo(c, 7, 7);
	step(20, {c});
	EXPECT_EQ(c->getStateType(), kStateIdle);
	EXPECT_EQ(c->getPos(), Vector2d(7, 7));
}

TEST_F(StateWalkingTest, HesitationHoldsTheWalkerThenTheSameRouteGoesOn)
{
	CharacterElement* c = stand(0, 0);
	StateWalking* w = walkTo(c, 300, 0);
	for (int i = 0; i < 3; ++i)
		step(20, {c});
	Pathfinder* route = w->getPathfinder();
	ASSERT_NE(route, nullptr);
	Vector2d const held = c->getPos();
	EXPECT_GT(held.x, 0);

	c->hesitatePathfinding(0.25);
	EXPECT_TRUE(w->isHesitating());
	int still = 0;
	for (; still < 30; ++still) {
		step(20, {c});
		if (c->getPos() != held)
			break;
		EXPECT_EQ(c->getEffectiveVel(), Vector2d(0, 0));
	}
	// 12 frames (0.24 s) stand; the 13th, which reaches 0.25 s, walks on.
	EXPECT_EQ(still, 12);
	EXPECT_EQ(w->getPathfinder(), route);
	EXPECT_GT(c->getPos().x, held.x);
	for (int i = 0; i < 400 && c->getStateType() == kStateWalking; ++i)
		step(40, {c});
	EXPECT_TRUE(c->getPos().roughlyEqual(Vector2d(300, 0), 0.5));

	// Standing, a character neither hesitates nor skips anything.
	c->hesitatePathfinding(5);
	c->pathfinderSkipPos(c->getPos());
	EXPECT_EQ(c->getStateType(), kStateIdle);
}

TEST_F(StateWalkingTest, TheRangedLockEndsTheWalkOnTheVeryFrame)
{
	struct Case {
		char const* what;
		bool fightWalk;
	};
	for (Case const& k : {Case{"a walk to a point goes idle", false},
		     Case{"a fight walk attacks undefended", true}}) {
		SCOPED_TRACE(k.what);
		CharacterElement* c = stand(0, 0);
		CharacterElement* foe = stand(200, 0);
		if (k.fightWalk)
			queue()->fightWalk(c, foe);
		else
			queue()->walkToPoint(c, 300, 0);
		queue()->processMessages();
		StateWalking* w = c->getStateWalking();
		ASSERT_NE(w, nullptr);
		c->setLockRangedStill(true);
		frame(20);
		w->update();
		EXPECT_EQ(c->getPos(), Vector2d(0, 0));
		auto const& messages = queue()->getMessages();
		ASSERT_EQ(messages.size(), 1u);
		if (k.fightWalk) {
			auto* attack = dynamic_cast<StateMessageUndefendedAttack*>(messages.front().get());
			ASSERT_NE(attack, nullptr);
			EXPECT_EQ(attack->attacker, c);
			EXPECT_EQ(attack->target, foe);
		} else {
			auto* idle = dynamic_cast<StateMessageIdle*>(messages.front().get());
			ASSERT_NE(idle, nullptr);
			EXPECT_EQ(idle->character, c);
		}
		StateMessages::deleteInstance();
	}
}

TEST_F(StateWalkingTest, ABetterTargetIsLookedForEveryTwoSecondsAndOnlyInsideTheZone)
{
	// Frames of 20 ms on the state alone; what the steps queue is thrown away.
	auto run = [&](StateWalking* w, int frames, std::function<void(int)> each) {
		for (int i = 1; i <= frames; ++i) {
			frame(20);
			w->update();
			StateMessages::deleteInstance();
			each(i);
		}
	};

	// Switches: to the first enemy at once, to a nearer one only at the next look.
	CharacterElement* c = stand(0, 0);
	giveSword(c);
	CharacterElement* far = stand(300, 0);
	// Nearer than far once the walker has gone 2 s towards far (at 70 a second).
	CharacterElement* near = stand(250, 60);
	c->addEnemyCharacter(far);
	StateWalking* w = walkTo(c, -100, 0);
	std::vector<std::pair<int, CharacterElement*>> switches;
	CharacterElement* last = nullptr;
	run(w, 150, [&](int i) {
		if (i == 2)
			c->addEnemyCharacter(near);
		if (w->getFightCharacter() != last) {
			last = w->getFightCharacter();
			switches.emplace_back(i, last);
		}
	});
	ASSERT_EQ(switches.size(), 2u);
	EXPECT_EQ(switches[0], std::make_pair(1, far));
	EXPECT_EQ(switches[1].second, near);
	EXPECT_GE((switches[1].first - 1) * 0.02, 2.0 - 1e-9);
	EXPECT_LE((switches[1].first - 1) * 0.02, 2.04 + 1e-9);
	EXPECT_TRUE(w->isFightWalk());

	// Never: the player, a target outside the contain zone, a contain walk.
	struct Case {
		char const* what;
		bool player;
		bool zone;
		bool contain;
	};
	Case const cases[] = {
		{"the player", true, false, false},
		{"an enemy outside the zone", false, true, false},
		{"a contain walk", false, false, true},
	};
	for (Case const& k : cases) {
		SCOPED_TRACE(k.what);
		CharacterElement* walker = stand(1000, 1000, k.player);
		giveSword(walker);
		CharacterElement* enemy = stand(1250, 1000);
		walker->addEnemyCharacter(enemy);
		if (k.zone)
			walker->setContainZone(true, 1000, 1000, 200);
		if (k.contain) {
			walker->setContainZone(true, 1000, 1000, 20);
			walker->setPos(Vector2d(1100, 1000));
			queue()->containWalk(walker);
			queue()->processMessages();
		} else {
			walkTo(walker, 1000, 1100);
		}
		StateWalking* walk = walker->getStateWalking();
		ASSERT_NE(walk, nullptr);
		int const kind = walk->getWalkKind();
		run(walk, 250, [&](int) { EXPECT_EQ(walk->getFightCharacter(), nullptr); });
		EXPECT_EQ(walk->getWalkKind(), kind);
	}
}

TEST_F(StateWalkingTest, TheContainWalkBringsTheWalkerIntoTheInnerZone)
{
	CharacterElement* c = stand(300, 0);
	c->setContainZone(true, 0, 0, 200);
	// A walk that starts outside the zone turns into the walk back at once.
	StateWalking* w = walkTo(c, 400, 0);
	frame(20);
	w->update();
	EXPECT_EQ(w->getWalkKind(), kContainWalk);
	StateMessages::deleteInstance();

	Pathfinder* route = nullptr;
	for (int i = 0; i < 500 && c->getStateType() == kStateWalking; ++i) {
		step(20, {c});
		if (!route && c->getStateWalking())
			route = c->getStateWalking()->getPathfinder();
		if (c->getStateWalking()) { // one search for the whole walk
			EXPECT_EQ(c->getStateWalking()->getPathfinder(), route);
		}
	}
	ASSERT_EQ(c->getStateType(), kStateIdle);
	// Stopped in the first frame inside 70% of the radius.
	double const d = c->getPos().getR();
	EXPECT_LE(d, 140);
	EXPECT_GT(d, 140 - 70 * 0.02 - 1e-9);
	EXPECT_NEAR(c->getPos().y, 0, 1e-9);

	// With the zone switched off the walk back ends where it is.
	c->setPos(Vector2d(300, 0));
	queue()->containWalk(c);
	queue()->processMessages();
	c->setContainZone(false, 0, 0, 200);
	step(20, {c});
	EXPECT_EQ(c->getStateType(), kStateIdle);
	EXPECT_EQ(c->getPos(), Vector2d(300, 0));
}

TEST_F(StateWalkingTest, ATalkWalkStopsAtTalkDistanceAndTurnsBothToEachOther)
{
	CharacterElement* hero = stand(0, 0, true);
	CharacterElement* smith = stand(250, 40);
	smith->setFacingDirection(2);
	hero->playerSetTalkTarget(smith);
	queue()->processMessages();
	ASSERT_NE(hero->getStateWalking(), nullptr);
	for (int i = 0; i < 500 && hero->getStateType() != kStateIdle; ++i)
		step(20, {hero, smith});
	ASSERT_EQ(hero->getStateType(), kStateIdle);
	double const d = hero->getDistanceToCharacter(smith);
	EXPECT_LE(d, 50);
	EXPECT_GT(d, 50 - 70 * 0.02 - 1e-9);
	EXPECT_EQ(hero->getFacingDirection(), 0);
	EXPECT_EQ(smith->getFacingDirection(), 4);
	EXPECT_EQ(hero->getTalkDistance(smith), 50);
}

TEST_F(StateWalkingTest, LeadPointsAndRepathPeriods)
{
	CharacterElement* c = stand(0, 0);
	CharacterElement* target = stand(0, 0);
	StateWalking* w = walkTo(c, 0, 0);
	struct Lead {
		double distance; // of the target, east of the walker
		Vector2d vel;     // the target's effective velocity
		Vector2d expected;
	};
	Lead const leads[] = {
		{300, {0, 0}, {300, 0}},    // standing: itself
		{80, {0, 50}, {80, 0}},     // within 80: itself
		{190, {0, 50}, {190, 100}}, // (190 - 80) x 10 / 11 ahead
		{500, {-3, 0}, {300, 0}},   // at most 200 ahead
	};
	for (Lead const& k : leads) {
		SCOPED_TRACE(k.distance);
		target->setPos(Vector2d(k.distance, 0));
		target->setEffectiveVel(k.vel);
		Vector2d lead = w->getLeadPos(target);
		EXPECT_NEAR(lead.x, k.expected.x, 1e-9);
		EXPECT_NEAR(lead.y, k.expected.y, 1e-9);
	}

	// Searched just now: a target within 30 may be searched again at once, one 215 away
	// after 1 s, one 400 or more away after 2 s.
	struct Period {
		double distance;
		double seconds;
	};
	for (Period const& k : {Period{30, 0}, Period{215, 1.0}, Period{400, 2.0}, Period{900, 2.0}}) {
		SCOPED_TRACE(k.distance);
		walkTo(c, 0, 0);
		w = c->getStateWalking();
		EXPECT_TRUE(w->pathfindPeriodMet(Vector2d(std::min(k.distance, 29.0), 0)));
		bool met = false;
		double waited = 0;
		while (!met && waited < 3) {
			frame(10);
			w->update();
			StateMessages::deleteInstance();
			waited += 0.01;
			met = w->pathfindPeriodMet(Vector2d(k.distance, 0));
		}
		EXPECT_NEAR(waited, std::max(k.seconds, 0.01), 0.0101);
	}
}

} // namespace
