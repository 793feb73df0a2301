// The state-request queue and the dead state on the fake clock, the stats of characters
// (calculators, equipment, the persistent record across sessions, recalculation when the
// player reaches a new best combat level), the virtual-damage amount and the experience
// system's script functions.
#include "characters_testutil.h"

#include "game/characters/charactermanager.h"
#include "game/characters/persistentstats.h"
#include "game/characters/statedead.h"
#include "game/characters/stateidle.h"
#include "game/characters/statewalkthroughdoor.h"
#include "game/characters/statscalculator.h"
#include "game/economy/itemtype.h"
#include "game/objects/doorelement.h"
#include "game/objects/doortype.h"
#include "game/session/gamewindow.h"
#include "toolkit/pictures/animationdefs.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/xmlelement.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <lua.hpp>

// The parts of a session that the stats use, without the rest of a session.
namespace {
// Declared but never defined, since it only serves as a template argument. Being local to this
// file, it makes the specialization below a type of its own, so another test file can specialize
// the same template for its own tag without a clash.
struct TestFileTag;
} // namespace
template <>
struct GameWindowTestAccessFor<TestFileTag> {
	static void start(GameWindow& g)
	{
		g.characterManager = std::make_unique<CharacterManager>(&g);
		g.persistentStats = std::make_unique<PersistentStats>();
	}
	// The characters go before the levels they stand in.
	static void stop(GameWindow& g)
	{
		g.characterManager.reset();
		g.persistentStats.reset();
	}
	// Destroys the old record, so a pointer taken from getPersistentStats() before this call
	// dangles afterwards. Whatever is still needed from it must be written out first.
	static void newPersistentStats(GameWindow& g)
	{
		g.persistentStats = std::make_unique<PersistentStats>();
	}
};
using GameWindowTestAccess = GameWindowTestAccessFor<TestFileTag>;

namespace {

using chartest::CharactersTest;
using OvGUI::Vector2d;

// Fixed stats, counting its runs.
class CountingCalculator : public StatsCalculatorStatic {
public:
	// The counter belongs to the test, not to the calculator, so that one count can span several
	// calculators (three share it in the persistent stats test). It must outlive each calculator
	// that points to it.
	CountingCalculator(CharacterElement* owner, int* runs, int melee, int defence, int honour,
		int ranged)
		: StatsCalculatorStatic(owner, melee, defence, honour, ranged), runs(runs)
	{
	}
	void run() override
	{
		++*runs;
		StatsCalculatorStatic::run();
	}

private:
	int* runs;
};

// A state that queues a request for its owner when a transition ends it.
class QueueOnLeave : public StateIdle {
public:
	explicit QueueOnLeave(CharacterElement* owner) : StateIdle(owner) {}
	void finishTransitionToOther() override { StateMessages::instance()->die(owner); }
};

class StateStatsTest : public CharactersTest {
protected:
	void TearDown() override
	{
		OvGUI::ImageMaps::deleteInstance();
		CharactersTest::TearDown();
	}

	StateMessages* queue() { return StateMessages::instance(); }

	// The four current stats.
	static std::vector<int> stats(CharacterElement& c)
	{
		// Reading a stat carries out a calculation that is still pending, so this call may run the
		// calculator. The order is that of the expected tables below: melee, defence, honour,
		// ranged.
		return {c.getMeleeAttack(), c.getDefence(), c.getHonour(), c.getRangedAttack()};
	}
	// A fresh experience system whose player has reached the combat level.
	static void bestCombatLevel(int c)
	{
		// The best level only goes up, so it has to start from a new system. Otherwise the
		// calculator table, which goes from 30 down to 6 and then 0, would keep 30 for every later
		// row.
		ExperienceSystem::deleteInstance();
		ExperienceSystem::instance()->messageNewPlayerCombatLevel(c);
	}
	// Each item gets the type "boots", the sabre and the hat included. The faster walk in the
	// equipment test can therefore not come from the type, because the sabre and the hat leave the
	// speed at 108.
	static std::unique_ptr<ItemType> item(char const* name, int melee, int defence, int honour,
		int ranged)
	{
		OvGUI::XmlElement xml("itemtype");
		xml.setAttribute("name", name);
		xml.setAttribute("type", "boots");
		xml.setAttribute("meleeattack", melee);
		xml.setAttribute("defence", defence);
		xml.setAttribute("honour", honour);
		xml.setAttribute("rangedattack", ranged);
		auto type = std::make_unique<ItemType>();
		type->readXML(xml);
		return type;
	}
	static std::unique_ptr<DoorType> doorType(char const* kind)
	{
		OvGUI::XmlElement xml("doortype");
		xml.setAttribute("type", kind);
		auto type = std::make_unique<DoorType>();
		type->readXML(xml);
		return type;
	}
};

// ---- the queue ----

TEST_F(StateStatsTest, RequestsNameTheirCharactersAndStartEmpty)
{
	CharacterElement a(nullptr);
	CharacterElement b(nullptr);
	CharacterElement other(nullptr);
	auto* pickUp = reinterpret_cast<PickUpElement*>(&other); // compared only, never followed
	StateMessageWalk fresh(&a);
	EXPECT_EQ(fresh.kind, 0);
	EXPECT_EQ(fresh.x + fresh.y, 0.0);
	EXPECT_EQ(fresh.targetCharacter, nullptr);
	EXPECT_EQ(fresh.pickUp, nullptr);
	EXPECT_EQ(fresh.door, nullptr);
	EXPECT_EQ(fresh.clickObject, nullptr);
	EXPECT_EQ(fresh.vehicle, nullptr);
	EXPECT_EQ(fresh.chair, nullptr);

	struct Case {
		char const* kind;
		std::function<void()> queue;
		bool namesB;
		bool namesPickUp;
	};
	Case const cases[] = {
		{"idle", [&] { queue()->idle(&a); }, false, false},
		{"revive", [&] { queue()->revive(&a); }, false, false},
		{"die", [&] { queue()->die(&a); }, false, false},
		{"fight", [&] { queue()->fight(&a, &b, 3); }, true, false},
		{"fightEachOther", [&] { queue()->fightEachOther(&a, 1, &b, 5); }, true, false},
		{"undefendedAttack", [&] { queue()->undefendedAttack(&a, &b); }, true, false},
		{"sit", [&] { queue()->sit(&a, nullptr); }, false, false},
		{"walkThroughDoor", [&] { queue()->walkThroughDoor(&a, true); }, false, false},
		{"walkToPoint", [&] { queue()->walkToPoint(&a, 3, 4); }, false, false},
		{"fightWalk", [&] { queue()->fightWalk(&a, &b); }, true, false},
		{"talkWalk", [&] { queue()->talkWalk(&a, &b); }, true, false},
		{"pickUpWalk", [&] { queue()->pickUpWalk(&a, pickUp); }, false, true},
		{"containWalk", [&] { queue()->containWalk(&a); }, false, false},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.kind);
		c.queue();
		// Nothing in this loop processes the queue, so the removal at the end of each case is also
		// what lets the next case find exactly one message.
		ASSERT_EQ(queue()->getMessages().size(), 1u);
		StateMessage* m = queue()->getMessages().front().get();
		EXPECT_TRUE(m->containsCharacter(&a));
		EXPECT_EQ(m->containsCharacter(&b), c.namesB);
		EXPECT_FALSE(m->containsCharacter(&other));
		EXPECT_EQ(m->containsPickUpElement(pickUp), c.namesPickUp);
		// The target's (or the pick-up's) removal drops the request as surely as the
		// subject's.
		if (c.namesPickUp)
			queue()->removeAllReferencesForPickUp(pickUp);
		else
			queue()->removeAllReferencesForCharacter(c.namesB ? &b : &a);
		EXPECT_TRUE(queue()->getMessages().empty());
	}
	fresh.setWalkToPoint(3.5, -2);
	EXPECT_EQ(fresh.kind, kWalkToPoint);
	EXPECT_EQ(fresh.x, 3.5);
	EXPECT_EQ(fresh.y, -2);
}

TEST_F(StateStatsTest, TheQueueRunsInOrderAndTakesWhatProcessingAdds)
{
	CharacterElement c(nullptr);
	CharacterElement b(nullptr);
	c.setAllowPermanentDeath(false);
	// Two requests of one frame: both run, in order; the later wins.
	queue()->die(&c);
	queue()->revive(&c);
	queue()->processMessages();
	EXPECT_NE(c.getStateIdle(), nullptr);
	queue()->revive(&c);
	queue()->die(&c);
	queue()->processMessages();
	EXPECT_TRUE(c.isDead());

	// Removing a character drops the walks aimed at it and its own requests, nothing else.
	queue()->talkWalk(&b, &c);
	queue()->idle(&b);
	queue()->fightWalk(&b, &c);
	queue()->revive(&c);
	// Four requests wait here: two walks of b aimed at c, c's own revive, and b's idle. The first
	// three name c and go, which leaves the idle one although it lies between the two walks.
	queue()->removeAllReferencesForCharacter(&c);
	ASSERT_EQ(queue()->getMessages().size(), 1u);
	EXPECT_NE(dynamic_cast<StateMessageIdle*>(queue()->getMessages().front().get()), nullptr);
	queue()->processMessages();

	// A request queued while another is processed (here by the state that the transition
	// ends) runs in the same call.
	queue()->revive(&c);
	queue()->processMessages();
	// c was dead until the revive just processed, and without it the idle request below would be
	// dropped before it could end any state. The test state is then put in by hand, which takes
	// both steps: the old state goes first, then the new one is set.
	c.eraseActiveStateBeforeTransitionToOther();
	c.setActiveState(new QueueOnLeave(&c));
	queue()->idle(&c);
	// The idle request ends QueueOnLeave, whose finishTransitionToOther queues a die, and the same
	// call goes on to run that too. If only the messages present at the start were taken, c would
	// be idle here with one request still waiting.
	queue()->processMessages();
	EXPECT_TRUE(c.isDead());
	EXPECT_TRUE(queue()->getMessages().empty());
}

TEST_F(StateStatsTest, RequestsForTheDeadAreDroppedAndReviveKeepsTheHitPoints)
{
	CharacterElement c(nullptr);
	CharacterElement b(nullptr);
	c.setAllowPermanentDeath(false);
	queue()->die(&c);
	queue()->processMessages();
	StateDead* dead = c.getStateDead();
	ASSERT_NE(dead, nullptr);
	EXPECT_EQ(c.getHitPoints(), 0);
	// The position serves as a marker. A fight that went through would move c to one of its
	// opponent's slots, as the next test shows for a living attacker, and x would no longer be 7.
	c.setPos(Vector2d(7, 8));
	struct Case {
		char const* kind;
		std::function<void()> queue;
	};
	Case const cases[] = {
		{"idle", [&] { queue()->idle(&c); }},
		{"die", [&] { queue()->die(&c); }},
		{"fight", [&] { queue()->fight(&c, &b, 2); }},
		{"fightEachOther (first)", [&] { queue()->fightEachOther(&c, 0, &b, 4); }},
		{"fightEachOther (second)", [&] { queue()->fightEachOther(&b, 0, &c, 4); }},
		{"undefendedAttack", [&] { queue()->undefendedAttack(&c, &b); }},
		{"sit", [&] { queue()->sit(&c, nullptr); }},
		{"walkThroughDoor", [&] { queue()->walkThroughDoor(&c, false); }},
		{"fightWalk", [&] { queue()->fightWalk(&c, &b); }},
	};
	for (Case const& k : cases) {
		SCOPED_TRACE(k.kind);
		k.queue();
		queue()->processMessages();
		// Comparing the pointer and not just the kind of state also covers the die case, where a
		// newly made dead state would have the right kind but a fresh time of death.
		EXPECT_EQ(c.getStateDead(), dead) << "the same state, untouched";
		EXPECT_EQ(c.getPos().x, 7);
	}
	// b is alive and is named in both fightEachOther cases. One dead party is enough to drop the
	// whole request, so b must not have been drawn into a fight alone.
	EXPECT_EQ(b.getStateType(), kStateIdle);

	// Dying brought the hit points to 0. Giving c 30 while it is still dead shows that revive
	// takes over the value it finds and neither refills nor clears it.
	c.setHitPoints(30);
	queue()->revive(&c);
	queue()->processMessages();
	EXPECT_NE(c.getStateIdle(), nullptr);
	EXPECT_EQ(c.getHitPoints(), 30);
}

TEST_F(StateStatsTest, AFightWithAnOpponentThatIsNotFightingLeavesTheAttackerIdleAtTheSlot)
{
	auto town = level();
	CharacterElement attacker(nullptr);
	CharacterElement opponent(nullptr);
	attacker.setLevel(town.get(), Vector2d(0, 0));
	opponent.setLevel(town.get(), Vector2d(400, 300));
	queue()->fight(&attacker, &opponent, 2);
	queue()->processMessages();
	EXPECT_EQ(attacker.getStateType(), kStateIdle);
	// The attacker started at (0, 0), so it was moved to the slot even though no fight came about.
	// Only the fighting state is missing, not the step towards the opponent.
	EXPECT_EQ(attacker.getPos(), opponent.getSlotPos(2));
	EXPECT_EQ(opponent.getStateType(), kStateIdle);
	// Locals are destroyed in reverse order, so both characters go before town does. Taking them
	// out first means that the level holds neither of them by then.
	attacker.setLevel(nullptr, Vector2d(0, 0));
	opponent.setLevel(nullptr, Vector2d(0, 0));
}

// ---- the dead ----

TEST_F(StateStatsTest, TheDeadLieFiveSecondsFadeForTwoAndAreThenDeleted)
{
	struct Row {
		double at; // seconds since death
		double opacity;
		bool deleted;
	};
	// 10 ms frames: a value may be one frame late, so the opacity is checked within 0.011.
	Row const rows[] = {{0.0, 1.0, false}, {5.0, 1.0, false}, {6.0, 0.5, false},
		{6.98, 0.01, false}, {7.03, 0.0, true}};
	for (bool permanent : {true, false}) {
		SCOPED_TRACE(permanent ? "may die for good" : "may not die for good");
		CharacterElement c(nullptr);
		c.setAllowPermanentDeath(permanent);
		queue()->die(&c);
		queue()->processMessages();
		StateDead* dead = c.getStateDead();
		ASSERT_NE(dead, nullptr);
		EXPECT_EQ(dead->getTimeSinceDie(), 0.0);
		EXPECT_EQ(dead->getCharOpacity(), 1.0);
		int frames = 0;
		for (Row const& row : rows) {
			SCOPED_TRACE(row.at);
			// The frame count runs on from row to row: 0, 500, 600, 698, 703. Rounding is needed
			// because a product such as 6.98 * 100 need not be exactly 698, and a comparison with
			// the raw double could run a frame too many.
			for (; frames < std::lround(row.at * 100); ++frames) {
				frame(10);
				dead->update();
			}
			EXPECT_NEAR(dead->getTimeSinceDie(), row.at, 1e-9);
			// From 5 s to 7 s the opacity falls evenly from 1 to 0, so 6 s gives 1/2 and 6.98 s
			// gives 0.02 / 2 = 0.01. A body that may not die for good stays at 1 however long it
			// lies there.
			EXPECT_NEAR(dead->getCharOpacity(), permanent ? row.opacity : 1.0, 0.011);
			// This is only a mark on the character. c is a local here, so nothing acts on the mark
			// and c can still be read after it is set.
			EXPECT_EQ(c.getDeleteMe(), permanent && row.deleted);
		}
		EXPECT_FALSE(dead->getOwnerHasIntersectionPolys());
		EXPECT_FALSE(dead->canRunAIScript());
	}
}

TEST_F(StateStatsTest, OnlyThoseWhoMayDieForGoodLoseTheirEnemiesBothWays)
{
	for (bool permanent : {true, false}) {
		SCOPED_TRACE(permanent);
		CharacterElement c(nullptr);
		CharacterElement foe(nullptr);
		c.setAllowPermanentDeath(permanent);
		c.addEnemyCharacter(&foe);
		foe.addEnemyCharacter(&c);
		queue()->die(&c);
		queue()->processMessages();
		EXPECT_EQ(c.getEnemyCharacters().empty(), permanent);
		EXPECT_EQ(foe.getEnemyCharacters().empty(), permanent);
		// When death is not for good, c still lists foe at this point. foe is the later local and
		// is destroyed first, so c's list is emptied before it can name a character that is gone.
		c.clearEnemyCharacters();
	}
}

TEST_F(StateStatsTest, DoorsTakeTheLivingAndLetTheDeadFallAtTheirExit)
{
	auto town = level();
	auto type = doorType("doorbottom");
	DoorElement door(type.get(), nullptr);
	door.setPos(Vector2d(1000, 1000));
	door.setLevel(town.get());
	CharacterManager manager(nullptr);
	CharacterElement* walker = new CharacterElement(nullptr);
	walker->setName("walker");
	manager.addCharacter(walker);

	// Going in it starts at the outer access point, coming out at the inner one (deeper for
	// others than for the player); either way a walk through the door is queued.
	struct Case {
		bool goingIn;
		bool player;
		Vector2d start;
	};
	// The door stands at (1000, 1000). The outer access point is 30 less in y, giving 970. The
	// inner one is 97 more for others, giving 1097, but only 30 more for the player, giving 1030.
	for (Case c : {Case{true, false, {1000, 970}}, Case{false, false, {1000, 1097}},
		     Case{false, true, {1000, 1030}}}) {
		SCOPED_TRACE(std::to_string(c.goingIn) + std::to_string(c.player));
		walker->setPlayer(c.player);
		manager.placeCharacterInDoor(walker, &door, c.goingIn);
		EXPECT_EQ(walker->getInDoor(), &door);
		// While in a door the character belongs to no level. The door alone ties it to one, which
		// is why the body below has to get its level from the door.
		EXPECT_EQ(walker->getLevel(), nullptr);
		EXPECT_EQ(walker->getPos(), c.start);
		queue()->processMessages();
		ASSERT_NE(walker->getStateWalkThroughDoor(), nullptr);
		EXPECT_EQ(walker->getStateWalkThroughDoor()->getGoingIn(), c.goingIn);
	}
	walker->setPlayer(false);

	// Dying in the doorway: the body falls at the door's exit in the door's level.
	queue()->die(walker);
	queue()->processMessages();
	walker->getActiveState()->update();
	EXPECT_EQ(walker->getInDoor(), nullptr);
	EXPECT_EQ(walker->getLevel(), town.get());
	// This is the outer access point of the first case, although the last walk began at the inner
	// one. The place of the fall depends on the door and not on the direction of the walk.
	EXPECT_EQ(walker->getPos(), Vector2d(1000, 970));
	EXPECT_TRUE(standsIn(town.get(), CharacterElement::kCharacterLayer, walker));

	// The dead are not put into doors; neither is anyone into no door.
	manager.placeCharacterInDoor(walker, &door, true);
	manager.placeCharacterInDoor(nullptr, &door, true);
	EXPECT_EQ(walker->getInDoor(), nullptr);
	EXPECT_TRUE(queue()->getMessages().empty());
	queue()->revive(walker);
	queue()->processMessages();
	manager.placeCharacterInDoor(walker, nullptr, true);
	EXPECT_EQ(walker->getLevel(), town.get());
	// Out of every level, so that the manager deletes it.
	manager.placeCharacter(walker, nullptr, 0, 0);
}

// ---- stats ----

TEST_F(StateStatsTest, TheCalculatorsGiveTheirTables)
{
	using Make = std::function<StatsCalculator*(CharacterElement*)>;
	// In all but the static row the stats come from splitting one total: melee takes its share,
	// rounded, defence takes the rest, honour equals defence and ranged equals melee. A total of
	// 15 at one half gives 7.5, so melee 8 and defence 7.
	struct Row {
		char const* label;
		int best; // the player's best combat level
		Make make;
		std::vector<int> stats; // melee, defence, honour, ranged
	};
	// These factories return a maker and not a calculator, because each draw below needs a new one
	// bound to its own character. The inner lambdas capture by value, since they are called long
	// after the outer call has returned.
	auto fixed = [](int m, int d, int h, int r) -> Make {
		return [=](CharacterElement* c) { return new StatsCalculatorStatic(c, m, d, h, r); };
	};
	auto custom = [](char const* name) -> Make {
		return [=](CharacterElement* c) { return new StatsCalculatorCustom(c, name); };
	};
	// The total is the best level plus a random amount, held between minTotal and maxTotal + 1,
	// and share is melee's part. For best 10, adding 3 gives 13, which is cut to 11. Half of that
	// is 5.5, so melee is 6 and defence 5.
	auto dynamic = [](int minAdd, int maxAdd, int minTotal, int maxTotal, double share) -> Make {
		return [=](CharacterElement* c) {
			return new StatsCalculatorDynamic(c, minAdd, maxAdd, minTotal, maxTotal, share);
		};
	};
	Row const rows[] = {
		{"static", 30, fixed(7, 6, 5, 4), {7, 6, 5, 4}},
		{"custom at 6: 9, melee 4.5 rounds up", 6, custom("vastro"), {5, 4, 4, 5}},
		{"custom at 0", 0, custom("gurdane"), {3, 2, 2, 3}},
		{"custom at 14", 14, custom("selvio"), {7, 7, 7, 7}},
		{"custom from 15 on the level itself", 15, custom("x"), {8, 7, 7, 8}},
		{"custom at 40", 40, custom("x"), {20, 20, 20, 20}},
		{"dynamic up to maxTotal + 1", 10, dynamic(3, 3, 5, 10, 0.5), {6, 5, 5, 6}},
		{"dynamic at least minTotal", 0, dynamic(0, 0, 5, 10, 0.6), {3, 2, 2, 3}},
		{"dynamic with maxAdd below minAdd adds minAdd", 2, dynamic(4, 1, 0, 100, 0.5),
			{3, 3, 3, 3}},
		// The total 2^32 - 2 is cut to maxTotal + 1 = 2^31, whose melee share saturates.
		{"dynamic at the int range's end", INT_MAX, dynamic(INT_MAX, INT_MAX, INT_MIN,
			INT_MAX, 1.0), {INT_MAX, 1, 1, INT_MAX}},
	};
	OvGUI::Random::instance()->seed(29);
	for (Row const& row : rows) {
		SCOPED_TRACE(row.label);
		bestCombatLevel(row.best);
		// The dynamic calculators draw a random amount, but each row leaves only one possible
		// value. Repeating the draw catches a calculator that strays from it now and then.
		for (int draw = 0; draw < 5; ++draw) {
			CharacterElement c(nullptr);
			c.setStatsCalculator(row.make(&c));
			EXPECT_EQ(stats(c), row.stats);
		}
	}

	// The random amount reaches both ends of minAdd..maxAdd and nothing beyond.
	bestCombatLevel(10);
	// With a share of 1.0 the melee attack is the whole total, 10 plus the amount drawn. The map
	// is sorted by key, so its first and last entries are the smallest and largest totals seen,
	// and its size shows that 11 came up too.
	std::map<int, int> totals;
	for (int draw = 0; draw < 300; ++draw) {
		CharacterElement c(nullptr);
		c.setStatsCalculator(new StatsCalculatorDynamic(&c, 0, 2, 0, 100, 1.0));
		++totals[c.getMeleeAttack()];
	}
	EXPECT_EQ(totals.size(), 3u);
	EXPECT_EQ(totals.begin()->first, 10);
	EXPECT_EQ(totals.rbegin()->first, 12);

	struct Name {
		char const* name;
		int type;
	};
	// Only the type is asked for, so no owner is needed. Names are matched with their case:
	// "vastro" is type 2, while "Vastro" counts as unknown and gives -1.
	for (Name n : {Name{"gurdane", 0}, Name{"selvio", 1}, Name{"vastro", 2}, Name{"Vastro", -1},
		     Name{"", -1}})
		EXPECT_EQ(StatsCalculatorCustom(nullptr, n.name).getType(), n.type) << n.name;
}

TEST_F(StateStatsTest, EquipmentAddsToTheBaseStatsAndMovesThePlayersBestCombatLevel)
{
	auto sword = item("sabre", 3, 0, 1, 0);
	auto boots = item("boot_tennis", 0, 2, 0, -1);
	auto hat = item("hat", 0, 1, 2, 0);
	struct Row {
		char const* label;
		std::vector<ItemType*> items;
		std::vector<int> stats;
		double walk;
	};
	// Each stat is the base (5, 6, 2, 8) plus the sum over the items, and an empty slot adds
	// nothing. Sabre and boots give 5+3, 6+2, 2+1 and 8-1. An item may lower a stat, and the
	// expected 135 is 108 times 1.25.
	Row const rows[] = {
		{"nothing", {}, {5, 6, 2, 8}, 108.0},
		{"sabre and hat (and an empty slot)", {sword.get(), nullptr, hat.get()}, {8, 7, 5, 8},
			108.0},
		{"tennis boots", {sword.get(), boots.get()}, {8, 8, 3, 7}, 135.0},
	};
	for (Row const& row : rows) {
		SCOPED_TRACE(row.label);
		for (bool player : {false, true}) {
			// Without a fresh system the best level of the previous player run, 11 after the first
			// row, would still stand where the next non-player run expects 0.
			ExperienceSystem::deleteInstance();
			CharacterElement c(nullptr);
			c.setPlayer(player);
			c.setBaseMeleeAttack(5);
			c.setBaseDefence(6);
			c.setBaseHonour(2);
			c.setBaseRangedAttack(8);
			c.setCalcEquippedStats(row.items);
			EXPECT_EQ(stats(c), row.stats);
			// Only the player walks faster in tennis boots and sets a best combat level.
			EXPECT_EQ(c.getWalkSpeed(), player ? row.walk : CharacterElement::kDefaultWalkSpeed);
			// The combat level is melee plus defence with equipment included, so the sabre and hat
			// row gives 8 + 7 = 15. Honour and ranged attack play no part in it.
			EXPECT_EQ(ExperienceSystem::instance()->getHighestPlayerCombatLevel(),
				player ? row.stats[0] + row.stats[1] : 0);
		}
	}
}

TEST_F(StateStatsTest, VirtualDamageAppliesTheFactorFiveOnce)
{
	ExperienceSystem* xp = ExperienceSystem::instance();
	// With minRandom 1 the random factor is 1: the amount is 5 x f.
	struct Row {
		int attack;
		int defence;
		double amount;
	};
	// f is 1.1 to the power of attack minus defence, kept within 0.02 to 50. A lead of 41 gives
	// about 49.8 and still fits, while 42 gives about 54.8 and is cut to 50, hence 250. The last
	// two differences do not fit an int: wrapped round, INT_MAX - INT_MIN would be -1 and the
	// amount 5 / 1.1.
	Row const rows[] = {{20, 5, 5 * std::pow(1.1, 15)}, {5, 5, 5.0}, {4, 5, 5 / 1.1},
		{41, 0, 5 * std::pow(1.1, 41)}, {42, 0, 250.0}, {0, 41, 5 * std::pow(1 / 1.1, 41)},
		{0, 42, 0.1}, {INT_MAX, INT_MIN, 250.0}, {INT_MIN, INT_MAX, 0.1}};
	for (Row r : rows) {
		SCOPED_TRACE(std::to_string(r.attack) + " against " + std::to_string(r.defence));
		EXPECT_NEAR(xp->getVirtualDamageAmount(r.attack, r.defence, 1.0), r.amount,
			1e-12 * r.amount);
	}
	// A plain number to hold the first row against: 1.1 to the 15th is about 4.177. Applying the
	// factor five twice would give about 104.4.
	EXPECT_NEAR(5 * std::pow(1.1, 15), 20.886, 0.001);

	// The random factor stays within minRandom..1.
	OvGUI::Random::instance()->seed(29);
	double five = 5 * std::pow(1.1, 15);
	// Both start outside the possible range, low above it and high below it, so that the first
	// draw replaces them both.
	double low = 2;
	double high = -1;
	for (int draw = 0; draw < 500; ++draw) {
		double factor = xp->getVirtualDamageAmount(20, 5, 0.3) / five;
		low = std::min(low, factor);
		high = std::max(high, factor);
	}
	// The lower end has to be met almost exactly within the 500 draws. The upper end is only
	// bounded, since the largest draw need not come close to 1.
	EXPECT_NEAR(low, 0.3, 1e-12);
	EXPECT_LE(high, 1.0);
	EXPECT_GT(high, 0.8);
}

TEST_F(StateStatsTest, TheExperienceScriptFunctions)
{
	scripts("-- nothing\n");
	lua_State* L = ScriptManager::instance()->getState();
	auto run = [L](char const* code) {
		// An ASSERT inside a lambda returns from the lambda only, so the test goes on after a
		// failed script and the checks that follow fail as well. Mode "t" accepts source text and
		// no precompiled chunk.
		ASSERT_EQ(luaL_loadbufferx(L, code, std::strlen(code), "test", "t"), LUA_OK);
		ASSERT_EQ(lua_pcall(L, 0, 0, 0), LUA_OK) << lua_tostring(L, -1);
	};
	auto global = [L](char const* name) {
		lua_getglobal(L, name);
		// Only a Lua integer comes back as digits, anything else as its type name. A float 1.0
		// would read "number" and an unset global "nil", so "1" also proves that the function
		// returned an integer.
		std::string text = lua_isinteger(L, -1) ? std::to_string(lua_tointeger(L, -1))
		                                        : std::string(luaL_typename(L, -1));
		lua_pop(L, 1);
		return text;
	};
	// In Lua 0/0 is not a number and 1/0 is infinite, and neither raises an error. Both, and the
	// call without an argument, must leave the 12.5 alone, since a single such sum would spoil the
	// total for good.
	run("addExperience(12.5) addExperience(0/0) addExperience(1/0) addExperience() "
	    "level = getPlayerLevel() best = getHighestPlayerCombatLevel() "
	    "saved = getSavedHighestPlayerCombatLevel('act2')");
	EXPECT_DOUBLE_EQ(ExperienceSystem::instance()->getPlayerExperience(), 12.5);
	EXPECT_EQ(global("level"), "1");
	EXPECT_EQ(global("best"), "0");
	EXPECT_EQ(global("saved"), "0");
	// The snapshot keeps its first value while the best combat level rises.
	ExperienceSystem::instance()->messageNewPlayerCombatLevel(9);
	run("best = getHighestPlayerCombatLevel() saved = getSavedHighestPlayerCombatLevel('act2') "
	    "other = getSavedHighestPlayerCombatLevel('act3')");
	EXPECT_EQ(global("best"), "9");
	EXPECT_EQ(global("saved"), "0");
	EXPECT_EQ(global("other"), "9");
	// A new experience system (a new session's) is the one the functions reach.
	ExperienceSystem::deleteInstance();
	// The functions were registered while the previous system existed, so they have to look up the
	// current one at each call. A total of 3 and not 15.5 shows that nothing of the old one is
	// left.
	run("addExperience(3)");
	EXPECT_DOUBLE_EQ(ExperienceSystem::instance()->getPlayerExperience(), 3.0);
}

// ---- stats in a session ----

class SessionStatsTest : public StateStatsTest {
protected:
	void SetUp() override
	{
		StateStatsTest::SetUp();
		game = std::make_unique<GameWindow>();
		GameWindowTestAccess::start(*game);
		// This link belongs to the current ExperienceSystem instance. The bestCombatLevel helper
		// replaces that instance, so a session test that used it would have to set the window
		// again.
		ExperienceSystem::instance()->setGameWindow(game.get());
		town = level();
		other = level();
	}
	void TearDown() override
	{
		// The order matters: the characters go with the manager while the levels they stand in
		// still exist, and the experience system goes before the window it was given.
		GameWindowTestAccess::stop(*game);
		ExperienceSystem::deleteInstance();
		town.reset();
		other.reset();
		game.reset();
		OvGUI::AnimationDefs::deleteInstance();
		StateStatsTest::TearDown();
	}

	// A character of the session.
	CharacterElement* make(char const* name)
	{
		// The manager takes the character over, so a test must not delete it, and it lives until
		// stop() drops the manager. The name matters too, because the persistent record is kept
		// under it.
		auto* c = new CharacterElement(nullptr);
		c->setGameWindow(game.get());
		c->setName(name);
		game->getCharacterManager()->addCharacter(c);
		return c;
	}

	std::unique_ptr<GameWindow> game;
	std::unique_ptr<Level> town;
	std::unique_ptr<Level> other;
};

TEST_F(SessionStatsTest, PersistentStatsRunTheCalculatorOnceAndAreKeptInLaterSessions)
{
	int runs = 0;
	CharacterElement* guard = make("guard");
	guard->setHasPersistentStats(true);
	guard->setStatsCalculator(new CountingCalculator(guard, &runs, 7, 6, 5, 4));
	EXPECT_EQ(stats(*guard), (std::vector<int>{7, 6, 5, 4}));
	EXPECT_EQ(runs, 1);
	PersistentStats* kept = game->getPersistentStats();
	ASSERT_TRUE(kept->exists("guard"));
	// A later calculation (a recalculation) loads the record; the calculator rests.
	guard->setStatsCalculator(new CountingCalculator(guard, &runs, 1, 1, 1, 1));
	// Asks outright for a second calculation. The new calculator would set all four stats to 1, so
	// unchanged values show that the record was used in its place.
	guard->calcStats();
	EXPECT_EQ(stats(*guard), (std::vector<int>{7, 6, 5, 4}));
	EXPECT_EQ(runs, 1);

	// The next session reads the record that this one wrote.
	OvGUI::XmlElement record("persistentstats");
	kept->writeXML(record);
	GameWindowTestAccess::newPersistentStats(*game);
	game->getPersistentStats()->readXML(record);
	// Stands for the same guard in the next session. Only the shared name connects it with the
	// record, and the 9s of its calculator would show up if the record were not found.
	CharacterElement later(nullptr);
	later.setGameWindow(game.get());
	later.setName("guard");
	later.setHasPersistentStats(true);
	later.setStatsCalculator(new CountingCalculator(&later, &runs, 9, 9, 9, 9));
	EXPECT_EQ(stats(later), (std::vector<int>{7, 6, 5, 4}));
	EXPECT_EQ(runs, 1);

	// Without a calculator nothing is saved; without a session nothing is kept; without
	// persistent stats the calculator runs at every calculation; the player never runs it.
	struct Case {
		char const* name;
		bool inSession;
		bool persistent;
		bool calculator;
		bool player;
		int runs; // after two calculations
		bool saved;
	};
	for (Case c : {Case{"bare", true, true, false, false, 0, false},
		     Case{"outside", false, true, true, false, 2, false},
		     Case{"plain", true, false, true, false, 2, false},
		     Case{"hero", true, true, true, true, 0, false}}) {
		SCOPED_TRACE(c.name);
		int count = 0;
		CharacterElement ch(nullptr);
		ch.setName(c.name);
		ch.setGameWindow(c.inSession ? game.get() : nullptr);
		ch.setHasPersistentStats(c.persistent);
		ch.setPlayer(c.player);
		if (c.calculator)
			ch.setStatsCalculator(new CountingCalculator(&ch, &count, 3, 3, 3, 3));
		ch.calcStats();
		ch.calcStats();
		EXPECT_EQ(count, c.runs);
		// The calculator gives 3 for each stat. Where it never ran, the melee attack must still be
		// the default, so a skipped run cannot have changed the stat in some other way.
		EXPECT_EQ(ch.getMeleeAttack(), c.runs ? 3 : CharacterElement::kDefaultMeleeAttack);
		EXPECT_EQ(game->getPersistentStats()->exists(c.name), c.saved);
	}
}

TEST_F(SessionStatsTest, ANewBestCombatLevelRecalculatesTheCharactersAwayFromThePlayer)
{
	CharacterElement* hero = make("hero");
	hero->setPlayer(true);
	game->getCharacterManager()->setPlayerCharacter(hero);
	hero->setLevel(town.get(), Vector2d(0, 0));
	struct Row {
		char const* name;
		Level* where;
		double x;
		bool calculated;
		bool always;
		bool never;
		int runs; // after the player's level-up
	};
	// The player stands at (0, 0), so x is the distance. Below 500 counts as near and is left
	// alone, while 500 itself is already away, as is another level or none. The always flag
	// overrides nearness, the never flag overrides distance, and stats not yet calculated stay so.
	Row const rows[] = {
		{"near", town.get(), 499.9, true, false, false, 1},
		{"edge", town.get(), 500, true, false, false, 2},
		{"always", town.get(), 10, true, true, false, 2},
		{"never", town.get(), 900, true, false, true, 1},
		{"uncalculated", town.get(), 900, false, false, false, 0},
		{"elsewhere", other.get(), 0, true, false, false, 2},
		{"nowhere", nullptr, 0, true, false, false, 2},
	};
	// Sized once and never grown, because each calculator keeps a pointer to its own element and a
	// reallocation would leave those pointers dangling.
	std::vector<int> runs(std::size(rows), 0);
	for (size_t i = 0; i < std::size(rows); ++i) {
		Row const& row = rows[i];
		CharacterElement* c = make(row.name);
		c->setLevel(row.where, Vector2d(row.x, 0));
		c->setStatsAlwaysRecalc(row.always);
		c->setStatsNeverRecalc(row.never);
		c->setStatsCalculator(new CountingCalculator(c, &runs[i], 1, 1, 1, 1));
		if (row.calculated)
			c->getMeleeAttack();
	}
	// Equipping the player gives it combat level 8 + 3, its best so far.
	auto sword = item("sabre", 3, 0, 0, 0);
	hero->setCalcEquippedStats({sword.get()});
	EXPECT_EQ(ExperienceSystem::instance()->getHighestPlayerCombatLevel(), 11);
	// The same level again is no new best: nothing more.
	hero->setCalcEquippedStats({sword.get()});
	for (size_t i = 0; i < std::size(rows); ++i)
		EXPECT_EQ(runs[i], rows[i].runs) << rows[i].name;

	// Without a player nothing is recalculated.
	game->getCharacterManager()->setPlayerCharacter(nullptr);
	game->getCharacterManager()->recalculateCharactersStats();
	// Index 1 is "edge", which the level-up above did recalculate. It would stand at 3 if the
	// manager went ahead without a player to measure the distance from.
	EXPECT_EQ(runs[1], 2);
}

} // namespace
