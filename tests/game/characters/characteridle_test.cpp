// The idle state's target search and contain walk, and the combat and movement rules it
// rests on: the choice of an enemy with a free fight slot, the slot points and the tests that
// make a slot free, the contain zone, the line of sight, the undefended-attack distance, the
// flight from a point, and the combat engine's nearest fighter, nearest fight and the test
// whether the line to a slot crosses another fight.
#include "characters_testutil.h"

#include "game/characters/characterstate.h"
#include "game/characters/stateidle.h"
#include "game/characters/weapon.h"
#include "game/levels/testelement_testutil.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/files/utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using chartest::CharactersTest;
using OvGUI::Vector2d;

// A state of any number with an optional target, for the states whose classes do not exist
// yet (a fighter's target is its state's target).
class FixedState : public CharacterState {
public:
	FixedState(CharacterElement* owner, int num, Element* target = nullptr)
		: CharacterState(owner), num(num), target(target)
	{
	}
	void initSelf() override {}
	bool canRunAIScript() override { return false; }
	str getDebugInfo() override { return "Fixed"; }
	int getStateNum() override { return num; }
	Element* getGenericTarget() override { return target; }

	int num;
	Element* target;
};

void switchState(CharacterElement* c, CharacterState* s)
{
	c->eraseActiveStateBeforeTransitionToOther();
	s->init();
	c->setActiveState(s);
}

class CharacterIdleTest : public CharactersTest {
protected:
	// Declared after the characters of a scope: takes every character placed so far out of
	// its level before the characters go, so that no level deletes one.
	struct Leaving {
		explicit Leaving(CharacterIdleTest* t) : test(t) {}
		~Leaving()
		{
			for (CharacterElement* c : test->placed)
				c->setLevel(nullptr, Vector2d(0, 0));
			test->placed.clear();
		}
		CharacterIdleTest* test;
	};

	// Stands the character in the level (see Leaving).
	void place(CharacterElement* c, Level* l, double x, double y)
	{
		c->setLevel(l, Vector2d(x, y));
		placed.push_back(c);
	}
	// A static square wall of half side h at (x, y), owned by the level.
	lvtest::TestElement* wall(Level* l, int x, int y, int h, bool seeThrough = false)
	{
		walls.push_back(std::make_unique<OvGUI::ConvexPolygons>());
		auto* p = new OvGUI::ConvexPolygon();
		p->createRect(-h, -h, h, h);
		walls.back()->add(p);
		auto* e = lvtest::TestElement::square(int(walls.size()), x, y, h);
		e->polys = walls.back().get();
		e->radius = h * 1.5;
		e->seeThrough = seeThrough;
		e->intersectionType = kIntersectStatic;
		EXPECT_TRUE(l->getElementEngine()->addElement(e, 0));
		return e;
	}
	static void makeEnemies(CharacterElement* a, CharacterElement* b)
	{
		a->addEnemyCharacter(b);
		b->addEnemyCharacter(a);
	}
	static void giveSword(CharacterElement* c)
	{
		c->takeMeleeWeapon(new Weapon(c, nullptr, Weapon::kMeleeKind));
	}
	static void givePistol(CharacterElement* c)
	{
		c->takeRangedWeapon(new Weapon(c, nullptr, Weapon::kRangedKind));
	}
	// The requests queued for c, by kind: "fightWalk", "containWalk", "walkToPoint",
	// "undefended" or "other".
	static std::vector<std::string> queuedFor(CharacterElement* c)
	{
		std::vector<std::string> out;
		for (auto const& m : StateMessages::instance()->getMessages()) {
			if (auto* w = dynamic_cast<StateMessageWalk*>(m.get())) {
				if (w->character != c)
					continue;
				out.push_back(w->kind == kFightWalk     ? "fightWalk"
				              : w->kind == kContainWalk ? "containWalk"
				              : w->kind == kWalkToPoint ? "walkToPoint"
				                                        : "other");
			} else if (auto* u = dynamic_cast<StateMessageUndefendedAttack*>(m.get())) {
				if (u->attacker == c)
					out.push_back("undefended");
			} else if (m->containsCharacter(c)) {
				out.push_back("other");
			}
		}
		return out;
	}
	static std::string joined(std::vector<std::string> const& v)
	{
		std::string s;
		for (auto const& k : v)
			s += (s.empty() ? "" : " ") + k;
		return s;
	}
	// One idle frame of 40 ms; the queue is left as the state left it.
	void idleFrame(CharacterElement* c)
	{
		frame(40);
		ASSERT_NE(c->getStateIdle(), nullptr);
		c->getStateIdle()->update();
	}

	std::vector<CharacterElement*> placed;
	std::vector<std::unique_ptr<OvGUI::ConvexPolygons>> walls; // outlive the levels
};

// ---- idle ----

TEST_F(CharacterIdleTest, IdleTargetSearchByWeaponLockAndContainZone)
{
	struct Case {
		char const* what;
		std::function<void(CharacterElement&)> setUp;
		double enemyX;
		char const* queued; // after the first idle frame
		bool usingMelee;
	};
	Case const cases[] = {
		{"no weapon", [](CharacterElement&) {}, 300, "", true},
		{"a sword", [](CharacterElement& c) { giveSword(&c); }, 300, "fightWalk", true},
		{"the player never looks", [](CharacterElement& c) {
			 giveSword(&c);
			 c.setPlayer(true);
		 }, 300, "", true},
		{"ignoring everything", [](CharacterElement& c) {
			 giveSword(&c);
			 c.setIgnoreAll(true);
		 }, 300, "", true},
		{"target outside the contain zone", [](CharacterElement& c) {
			 giveSword(&c);
			 c.setContainZone(true, 0, 0, 250);
		 }, 300, "", true},
		{"locked to the firearm, out of reach", [](CharacterElement& c) {
			 giveSword(&c);
			 givePistol(&c);
			 c.setUsingMeleeWeapon(true);
			 c.setLockRangedStill(true);
		 }, 300, "", false},
		{"locked to the firearm, in reach", [](CharacterElement& c) {
			 giveSword(&c);
			 givePistol(&c);
			 c.setUsingMeleeWeapon(true);
			 c.setLockRangedStill(true);
		 }, 250, "undefended", false},
	};
	for (Case const& k : cases) {
		SCOPED_TRACE(k.what);
		auto town = level();
		CharacterElement c(nullptr), enemy(nullptr);
		Leaving leaving(this);
		place(&c, town.get(), 0, 0);
		place(&enemy, town.get(), k.enemyX, 0);
		makeEnemies(&c, &enemy);
		k.setUp(c);
		idleFrame(&c);
		EXPECT_EQ(joined(queuedFor(&c)), k.queued);
		EXPECT_EQ(c.isUsingMeleeWeapon(), k.usingMelee);
		EXPECT_NE(c.getStateIdle(), nullptr);
		// Whoever could look waits a whole period before looking again.
		bool looked = c.activelyLookForTarget() && (c.getMeleeWeapon() || c.getRangedWeapon());
		if (looked) {
			EXPECT_DOUBLE_EQ(c.getStateIdle()->getLookTimer(), StateIdle::kLookPeriod);
		}
		StateMessages::deleteInstance();
		// Nothing ever comes of a character that cannot look.
		if (!looked) {
			for (int i = 0; i < 60; ++i)
				idleFrame(&c);
			EXPECT_TRUE(queuedFor(&c).empty());
		}
	}
}

TEST_F(CharacterIdleTest, ATargetOutsideTheZoneStillMakesTheNextLookWaitAWholePeriod)
{
	auto town = level();
	CharacterElement c(nullptr), enemy(nullptr);
	Leaving leaving(this);
	place(&c, town.get(), 0, 0);
	place(&enemy, town.get(), 300, 0);
	makeEnemies(&c, &enemy);
	giveSword(&c);
	c.setContainZone(true, 0, 0, 250);
	idleFrame(&c);
	EXPECT_TRUE(queuedFor(&c).empty());
	// Now inside the zone, but the next look comes only after 2 s.
	enemy.setPos(Vector2d(200, 0));
	for (int i = 0; i < 49; ++i)
		idleFrame(&c);
	EXPECT_TRUE(queuedFor(&c).empty()) << "1.96 s";
	idleFrame(&c);
	idleFrame(&c);
	EXPECT_EQ(joined(queuedFor(&c)), "fightWalk");
}

TEST_F(CharacterIdleTest, TheContainWalkComesAfterOneSecondAndNeverWithAFightWalk)
{
	auto town = level();
	CharacterElement c(nullptr), enemy(nullptr);
	Leaving leaving(this);
	// Outside the inner zone (140) but inside the zone (200); the enemy outside it.
	place(&c, town.get(), 150, 0);
	place(&enemy, town.get(), 300, 0);
	makeEnemies(&c, &enemy);
	giveSword(&c);
	c.setContainZone(true, 0, 0, 200);
	std::vector<std::string> perFrame;
	for (int i = 1; i <= 70; ++i) {
		if (i == 45) // inside the zone, found at the next look (about frame 51)
			enemy.setPos(Vector2d(190, 50));
		idleFrame(&c);
		perFrame.push_back(joined(queuedFor(&c)));
		StateMessages::deleteInstance();
	}
	for (int i = 0; i < 24; ++i)
		EXPECT_EQ(perFrame[i], "") << "frame " << i + 1 << ": idle 1 s or less";
	int fightWalks = 0;
	for (int i = 26; i < 70; ++i) {
		if (perFrame[i] == "fightWalk")
			++fightWalks;
		else
			EXPECT_EQ(perFrame[i], "containWalk") << "frame " << i + 1;
	}
	EXPECT_EQ(fightWalks, 1);

	// Inside the inner zone: never.
	c.setPos(Vector2d(100, 0));
	c.removeEnemyCharacter(&enemy);
	for (int i = 0; i < 40; ++i)
		idleFrame(&c);
	EXPECT_TRUE(queuedFor(&c).empty());
}

// ---- targets and fight slots ----

TEST_F(CharacterIdleTest, BestTargetPassesOverANearEnemyWhoseSlotsAreAllBlocked)
{
	struct Case {
		char const* what;
		bool wallNear, wallFar;
		char const* target;
		int slot;
	};
	Case const cases[] = {
		{"all open: the nearest live enemy", false, false, "near", 0},
		{"near one walled in: the next nearest", true, false, "far", 4},
		{"both walled in: none", true, true, "", -1},
	};
	for (Case const& k : cases) {
		SCOPED_TRACE(k.what);
		auto town = level();
		CharacterElement seeker(nullptr), near(nullptr), far(nullptr), dead(nullptr);
		Leaving leaving(this);
		near.setName("near");
		far.setName("far");
		place(&seeker, town.get(), 300, 0);
		place(&near, town.get(), 0, 0);
		place(&far, town.get(), 1000, 0);
		place(&dead, town.get(), 310, 0);
		for (CharacterElement* e : {&near, &far, &dead})
			makeEnemies(&seeker, e);
		switchState(&dead, new FixedState(&dead, kStateDead));
		if (k.wallNear)
			wall(town.get(), 0, 0, 130);
		if (k.wallFar)
			wall(town.get(), 1000, 0, 130);
		CharacterElement* target = &seeker;
		int slot = 99;
		seeker.findBestTargetSlot(target, slot);
		EXPECT_STREQ(target ? target->getName().c_str() : "", k.target);
		EXPECT_EQ(slot, k.slot);
	}
}

TEST_F(CharacterIdleTest, SlotPointsAndWhenASlotIsFree)
{
	CharacterElement o(nullptr);
	Leaving leaving(this);
	o.setPos(Vector2d(10, 20));
	struct Slot {
		int slot;
		double dx, dy;
	};
	Slot const slots[] = {
		{0, 100, 0}, {1, 65, 38}, {2, 0, 55}, {3, -65, 38}, {4, -100, 0}, {5, -65, -38},
		{6, 0, -55}, {7, 65, -38}, {8, 65, -38}, {9, 65, -38}, {-1, 65, -38},
	};
	for (Slot const& s : slots) {
		Vector2d p = o.getSlotPos(s.slot);
		EXPECT_DOUBLE_EQ(p.x, 10 + s.dx) << s.slot;
		EXPECT_DOUBLE_EQ(p.y, 20 + s.dy) << s.slot;
	}

	auto town = level();
	auto field = level();
	CharacterElement seeker(nullptr);
	Leaving leavingToo(this);
	EXPECT_EQ(o.getClosestFreeSlot(&seeker), -1) << "in no level";
	place(&o, town.get(), 0, 0);
	place(&seeker, field.get(), 0, 300);
	EXPECT_EQ(o.getClosestFreeSlot(&seeker), -1) << "in another level";
	seeker.setLevel(town.get(), Vector2d(0, 300));
	EXPECT_EQ(o.getClosestFreeSlot(&seeker), 2);
	// A wall over the lower slots: the seeker goes round to a side.
	wall(town.get(), 0, 60, 20);
	EXPECT_FALSE(o.isSlotFree(2, &seeker));
	EXPECT_TRUE(o.isSlotFree(1, &seeker));
	EXPECT_FALSE(o.isSlotFree(-1, &seeker));
	EXPECT_EQ(o.getClosestFreeSlot(&seeker), 1);
	// A wall across the line from a slot to the opponent blocks that slot too.
	wall(town.get(), 80, 0, 5);
	EXPECT_FALSE(o.isSlotFree(0, &seeker));
	EXPECT_EQ(o.getClosestFreeSlot(&seeker), 1);
}

// ---- contain zone, sight, distances ----

TEST_F(CharacterIdleTest, ContainZoneInnerFromSeventyPercentOuterBeyondTheRadius)
{
	CharacterElement c(nullptr);
	Leaving leaving(this);
	EXPECT_FALSE(c.isOutsideContainZone(Vector2d(1e6, 0))) << "off";
	c.setContainZone(true, 100, 100, 200);
	EXPECT_TRUE(c.getContainZoneOn());
	EXPECT_DOUBLE_EQ(c.getContainZoneRadius(), 200);
	struct Case {
		double distance;
		bool outsideInner, outside;
	};
	Case const cases[] = {
		{0, false, false}, {139, false, false}, {141, true, false}, {200, true, false},
		{201, true, true},
	};
	for (Case const& k : cases) {
		Vector2d p(100, 100 + k.distance);
		EXPECT_EQ(c.isOutsideInnerContainZone(p), k.outsideInner) << k.distance;
		EXPECT_EQ(c.isOutsideContainZone(p), k.outside) << k.distance;
	}
	c.setContainZone(false, 100, 100, 200);
	EXPECT_FALSE(c.isOutsideInnerContainZone(Vector2d(1e6, 0)));
}

TEST_F(CharacterIdleTest, LineOfSightIsBlockedOnlyBySolidStaticObstaclesInTheSameLevel)
{
	auto town = level();
	auto field = level();
	CharacterElement a(nullptr), b(nullptr);
	Leaving leaving(this);
	EXPECT_FALSE(a.lineOfSightTo(&b)) << "in no level";
	place(&a, town.get(), 0, 0);
	place(&b, town.get(), 300, 0);
	EXPECT_TRUE(a.lineOfSightTo(&b));
	wall(town.get(), 150, 100, 20, true); // see-through, off the line
	wall(town.get(), 150, 0, 20, true);   // see-through, on the line
	EXPECT_TRUE(a.lineOfSightTo(&b));
	wall(town.get(), 150, -100, 20);
	EXPECT_TRUE(a.lineOfSightTo(&b));
	wall(town.get(), 200, 0, 20);
	EXPECT_FALSE(a.lineOfSightTo(&b));
	b.setLevel(field.get(), Vector2d(300, 0));
	EXPECT_FALSE(a.lineOfSightTo(&b));
}

TEST_F(CharacterIdleTest, UndefendedDistanceByWeaponAndFightingStates)
{
	auto town = level();
	CharacterElement c(nullptr), other(nullptr);
	Leaving leaving(this);
	place(&c, town.get(), 0, 0);
	place(&other, town.get(), 70, 0);
	EXPECT_DOUBLE_EQ(c.getUndefendedAttackDistance(), 150);
	giveSword(&c);
	EXPECT_DOUBLE_EQ(c.getUndefendedAttackDistance(), 70);
	EXPECT_TRUE(c.withinUndefendedAttackDistance(&other));
	other.setPos(Vector2d(70.5, 0));
	EXPECT_FALSE(c.withinUndefendedAttackDistance(&other));
	EXPECT_FALSE(c.withinUndefendedAttackDistance(nullptr));
	givePistol(&c);
	c.setUsingMeleeWeapon(false);
	c.setRangedAttackDist(320);
	EXPECT_DOUBLE_EQ(c.getUndefendedAttackDistance(), 320);
	EXPECT_TRUE(c.withinUndefendedAttackDistance(&other));

	EXPECT_FALSE(c.getAfterUndefendedAttackDelay());
	c.resetAfterUndefendedAttackDelay();
	EXPECT_TRUE(c.getAfterUndefendedAttackDelay());
	for (int i = 0; i < 50; ++i) {
		double p = c.calcPeriodReactToCombat();
		EXPECT_GE(p, 0.5);
		EXPECT_LE(p, 1.5);
	}

	struct State {
		int num;
		bool fighting, pathfinding;
	};
	State const states[] = {
		{kStateIdle, false, false}, {kStateSitting, false, false},
		{kStateFighting, true, false}, {kStateWalking, false, true},
		{kStateUndefendedAttack, true, false}, {kStateDead, false, false},
		{kStateWalkThroughDoor, false, false},
	};
	for (State const& s : states) {
		switchState(&c, new FixedState(&c, s.num));
		EXPECT_EQ(c.isFighting(), s.fighting) << s.num;
		EXPECT_EQ(c.isPathfinding(), s.pathfinding) << s.num;
	}
}

TEST_F(CharacterIdleTest, GettingAwayWalksToAFreeSpotAwayFromNearPointsOnly)
{
	struct Case {
		char const* what;
		double distance; // of the point, west of the character
		bool walled;     // a wall over everything around
		bool walks;
	};
	Case const cases[] = {
		{"at the point", 0, false, true},
		{"100 away", 100, false, true},
		{"149.9 away", 149.9, false, true},
		{"150 away", 150, false, false},
		{"200 away", 200, false, false},
		{"no free spot", 50, true, false},
	};
	for (Case const& k : cases) {
		SCOPED_TRACE(k.what);
		auto town = level();
		CharacterElement c(nullptr);
		Leaving leaving(this);
		place(&c, town.get(), 1000, 1000);
		if (k.walled)
			wall(town.get(), 1000, 1000, 600);
		double minR = std::max(0.0, 150 - k.distance);
		double maxR = std::max(minR + 1, 250 - k.distance);
		for (int i = 0; i < 20; ++i) {
			c.getAwayFromPoint(1000 - k.distance, 1000);
			auto const& messages = StateMessages::instance()->getMessages();
			ASSERT_EQ(messages.size(), k.walks ? 1u : 0u);
			if (!k.walks)
				continue;
			auto* w = dynamic_cast<StateMessageWalk*>(messages.front().get());
			ASSERT_NE(w, nullptr);
			EXPECT_EQ(w->kind, kWalkToPoint);
			Vector2d step = Vector2d(w->x, w->y) - c.getPos();
			EXPECT_GE(step.getR(), minR - 1e-9);
			EXPECT_LE(step.getR(), maxR + 1e-9);
			// Straight away from the point is east (0 degrees).
			EXPECT_LE(std::fabs(OvGUI::angleDifference(step.getTheta(), 0)), 15 + 1e-9);
			StateMessages::deleteInstance();
		}
	}
}

// ---- the combat engine's queries ----

TEST_F(CharacterIdleTest, NearestCombatantAndFightAndTheLinesOfOtherFights)
{
	auto town = level();
	auto field = level();
	CharacterElement f1(nullptr), f2(nullptr), lone(nullptr), o(nullptr), seeker(nullptr);
	Leaving leaving(this);
	place(&f1, town.get(), 0, 0);
	place(&f2, town.get(), 100, 0);
	place(&lone, field.get(), 0, 0);
	switchState(&f1, new FixedState(&f1, kStateFighting, &f2));
	switchState(&f2, new FixedState(&f2, kStateFighting, &f1));
	switchState(&lone, new FixedState(&lone, kStateFighting));
	CombatEngine* combat = CombatEngine::instance();
	for (CharacterElement* c : {&f1, &f2, &lone})
		combat->addCombatant(c);

	struct Nearest {
		double x;
		Level* level;
		CharacterElement* combatant;
	};
	Nearest const nearest[] = {
		{10, town.get(), &f1},
		{90, town.get(), &f2},
		{50, town.get(), &f2}, // equally near: the later one
		{50, field.get(), &lone},
		{50, nullptr, nullptr},
	};
	for (Nearest const& n : nearest)
		EXPECT_EQ(combat->getClosestCombatant(Vector2d(n.x, 0), n.level), n.combatant) << n.x;

	Vector2d at(-1, -1);
	ASSERT_TRUE(combat->getClosestFight(Vector2d(0, 0), town.get(), at));
	EXPECT_DOUBLE_EQ(at.x, 50);
	EXPECT_DOUBLE_EQ(at.y, 0);
	// A fighter without a target, and no marker of its level: no fight.
	EXPECT_FALSE(combat->getClosestFight(Vector2d(0, 0), field.get(), at));
	combat->addFightMarker(Vector2d(400, 400), field.get());
	combat->addFightMarker(Vector2d(30, 30), town.get());
	ASSERT_TRUE(combat->getClosestFight(Vector2d(0, 0), field.get(), at));
	EXPECT_DOUBLE_EQ(at.x, 400);

	// The fight f1-f2 lies along y = 0 from x 0 to 100; o stands below it.
	place(&o, town.get(), 50, 62);
	place(&seeker, town.get(), 50, 300);
	struct Line {
		char const* what;
		int slot;
		CharacterElement* seeker;
		bool crosses;
	};
	Line const lines[] = {
		{"up: reaches it with the 10 beyond the slot", 6, &seeker, true},
		{"down", 2, &seeker, false},
		{"sideways", 0, &seeker, false},
		{"a fight of the seeker's own does not count", 6, &f1, false},
	};
	for (Line const& l : lines)
		EXPECT_EQ(combat->slotLineIntersectWithCombatLines(l.slot, &o, l.seeker), l.crosses)
			<< l.what;
	o.setPos(Vector2d(50, 66));
	EXPECT_FALSE(combat->slotLineIntersectWithCombatLines(6, &o, &seeker)) << "1 short";
	o.setPos(Vector2d(50, 62));
	// The slot search leaves the slot behind the fight for the nearest other one.
	seeker.setPos(Vector2d(50, -200));
	EXPECT_EQ(o.getClosestFreeSlot(&seeker), 5);
	// A target that no longer fights leaves no line.
	switchState(&f2, new FixedState(&f2, kStateIdle));
	EXPECT_FALSE(combat->slotLineIntersectWithCombatLines(6, &o, &seeker));
	EXPECT_EQ(o.getClosestFreeSlot(&seeker), 6);
	for (CharacterElement* c : {&f1, &f2, &lone})
		combat->removeCombatant(c);
}

} // namespace
