// Things lying on the ground: the hop of a dropped pick-up and its landing sound, the
// sparkle, vanishing unseen, drawing, what items and money answer (sounds by kind, extents,
// areas, names), being taken into the inventory, and the clean-up that leaves nothing
// pointing at a pick-up that went.
#include "pickups_testutil.h"

#include "game/economy/inventory.h"
#include "game/story/missionmarker.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/pictures/sprite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using econtest::PickUpTest;
using OvGUI::Vector2d;

// The one rectangle of a shared area.
void ExpectNear(OvGUI::ConvexPolygons* polys, double x1, double y1, double x2, double y2)
{
	// A fatal check leaves only this helper, not the test that called it, but it keeps the lines
	// below from following a null pointer.
	ASSERT_NE(polys, nullptr);
	EXPECT_EQ(polys->size(), 1u);
	// Local extents are relative to the pick-up, so the same numbers hold wherever it lies.
	EXPECT_DOUBLE_EQ(polys->getLocalMinExtentX(), x1);
	EXPECT_DOUBLE_EQ(polys->getLocalMinExtentY(), y1);
	EXPECT_DOUBLE_EQ(polys->getLocalMaxExtentX(), x2);
	EXPECT_DOUBLE_EQ(polys->getLocalMaxExtentY(), y2);
}

// Money that can be lifted high, for long falls.
class HighMoney : public MoneyElement {
public:
	using MoneyElement::MoneyElement;
	// A normal hop starts at 25 to 35 units, too low to reach the speed limit; this sets the
	// height directly.
	void lift(double height) { fallHeight = height; }
};

TEST_F(PickUpTest, ADroppedPickUpHopsUnderAFixedPullAndLandsOnceWithItsSound)
{
	// Loudness falls in a straight line over 550 units once the first 50 are passed: 325 less 50
	// is 275, which leaves half. The same line reaches 0 at 600, the case that hears nothing.
	float const at325 = 1.0f - 275.0f / 550.0f;
	struct Case {
		char const* what;
		char const* level;
		char const* active;
		double x;
		bool fall;
		std::vector<Play> heard;
	} const cases[] = {
		{"beside the camera", "cellar", "cellar", 10, true, {{"dropointment", 0.49f, 0}}},
		{"325 units from the camera", "cellar", "cellar", 325, true,
			{{"dropointment", 0.49f * at325, 0}}},
		{"out of earshot", "cellar", "cellar", 600, true, {}},
		{"in a level the camera does not show", "attic", "cellar", 10, true, {}},
		{"laid down without a hop", "cellar", "cellar", 10, false, {}},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		// The active level decides whether a landing is heard at all, so it is set before the
		// pick-up is made.
		GameWindowTestAccess::setActive(*game, game->getLevel(c.active));
		plays.clear();
		PickUpElement* p = pickUps()->createReturnItem("ointment", c.level, int(c.x), 0, c.fall);
		ASSERT_NE(p, nullptr);
		EXPECT_EQ(p->isFalling(), c.fall);
		if (c.fall) {
			// Start speed and height are random within these ranges, so the checks after the first
			// step are relative to the values read here.
			double const v0 = p->getFallVelocity();
			double const h0 = p->getFallHeight();
			EXPECT_TRUE(v0 >= 150 && v0 <= 250) << v0;
			EXPECT_TRUE(h0 >= 25 && h0 <= 35) << h0;
			step(p, 0.02);
			// The speed changes first and the height then moves with the new speed. From 200 and
			// 30, a step of 0.02 seconds gives a speed of 160 and a height of 33.2; moving with
			// the old speed would give 34.
			EXPECT_DOUBLE_EQ(p->getFallVelocity(), v0 - 40);
			EXPECT_DOUBLE_EQ(p->getFallHeight(), h0 + 0.02 * (v0 - 40));
		}
		// The limit of 100 steps, two seconds, turns a hop that never lands into a failed check
		// instead of an endless loop.
		for (int i = 0; i < 100 && p->isFalling(); ++i)
			step(p, 0.02);
		EXPECT_FALSE(p->isFalling());
		EXPECT_EQ(p->getFallHeight(), 0.0);
		// Ten more steps on the ground: a landing that was reported again would add a second
		// sound.
		for (int i = 0; i < 10; ++i)
			step(p, 0.02);
		// This has to stop the test on a mismatch, because the loop below uses one index for both
		// lists.
		ASSERT_EQ(plays.size(), c.heard.size());
		for (size_t i = 0; i < plays.size(); ++i) {
			EXPECT_EQ(plays[i].effect, c.heard[i].effect);
			EXPECT_NEAR(plays[i].volume, c.heard[i].volume, 1e-5);
			EXPECT_EQ(plays[i].pan, 0.0f);
		}
	}
}

TEST_F(PickUpTest, AFallNeverGetsFasterThanAThousandUnitsASecond)
{
	HighMoney money(5, game.get());
	money.startFall();
	// Lifted after startFall, which chooses a low start height of its own.
	money.lift(3000);
	double fastest = 0;
	// The pull takes 80 off the speed in each step of 0.04 seconds, so the limit is reached after
	// some 16 steps. At 40 units a step the rest of the 3000 is covered well before 400.
	for (int i = 0; i < 400 && money.isFalling(); ++i) {
		step(&money, 0.04);
		// Downward speed is negative, so the smallest value is the fastest fall.
		fastest = std::min(fastest, money.getFallVelocity());
		EXPECT_GE(money.getFallVelocity(), -1000.0);
	}
	// Equality, not just a bound: the fall really got as far as the limit and was held there.
	EXPECT_EQ(fastest, -1000.0);
	EXPECT_FALSE(money.isFalling());
	EXPECT_TRUE(plays.empty()) << "lying in no level, it lands silently";
}

TEST_F(PickUpTest, TheSparkleFlashesFourToSevenSecondsApartForFourTenthsOfASecond)
{
	PickUpElement* p = pickUps()->createReturnMoney(7, "cellar", 30, 40, false);
	ASSERT_NE(p, nullptr);
	double const dt = 0.01;
	double t = 0;
	std::vector<double> starts;
	std::vector<double> ends;
	std::vector<double> turned; // the angle at each end
	double widest = 0;
	bool wasVisible = false;
	// Long enough for two whole flashes even with the longest pauses: twice 7 plus twice 0.4
	// seconds is 14.8.
	while (t < 16.0) {
		// Read before the step, so that it is the period the pause ran under even if the step
		// itself chooses a new one.
		double const period = p->getSparklePeriod();
		step(p, dt);
		t += dt;
		// Starts and ends are found by comparing with the step before, so each time is exact only
		// to one step; the checks allow two.
		bool const visible = p->isSparkleVisible();
		if (visible && !wasVisible) {
			starts.push_back(t);
			// The pause before it was the period then in force, counted from the last end.
			double const since = ends.empty() ? t : t - ends.back();
			EXPECT_NEAR(since, period, 2 * dt);
			EXPECT_TRUE(period >= 4 && period <= 7) << period;
		}
		if (!visible && wasVisible) {
			ends.push_back(t);
			// The angle carries on from flash to flash: 200 degrees a second for 0.4 seconds adds
			// 80 each time, so the ends are compared by their differences. The 5 degrees allowed
			// are two and a half steps of 2 degrees.
			turned.push_back(p->getSparkleAngle());
		}
		widest = std::max(widest, p->getSparkleWidth());
		OvGUI::Sprite* sprite = p->getSparkleSprite();
		// The sprite has to follow width and angle in the same step, not one frame late.
		EXPECT_EQ(sprite->getWidth(), p->getSparkleWidth());
		EXPECT_EQ(sprite->getAngle(), p->getSparkleAngle());
		EXPECT_EQ(sprite->getPos(), Vector2d(22, 35)) << "the money's offset (-8, -5)";
		wasVisible = visible;
	}
	ASSERT_GE(starts.size(), 2u);
	ASSERT_GE(ends.size(), 2u);
	// The sparkle starts hidden, so each end has its start at the same index, and there are never
	// more ends than starts.
	for (size_t i = 0; i < ends.size(); ++i)
		EXPECT_NEAR(ends[i] - starts[i], 0.4, 2 * dt);
	EXPECT_DOUBLE_EQ(widest, 23.0);
	// 200 degrees a second, only while it shows.
	for (size_t i = 0; i < turned.size(); ++i)
		EXPECT_NEAR(turned[i] - (i ? turned[i - 1] : 0.0), 80.0, 5.0);
}

TEST_F(PickUpTest, AForgottenPickUpVanishesOnlyOutOfSightOnceItsTimeIsUp)
{
	// The cases are measured from here. 579, 479 is 479 to the side and 379 below and still counts
	// as seen, while 480 to the side or 380 below alone is enough to be out of sight.
	game->getCamera()->setCameraTo(100, 100);
	struct Case {
		char const* what;
		char const* item; // null: money
		double x, y;
		bool timeIsUp;
		bool vanishes;
	} const cases[] = {
		{"on screen", "spoon", 579, 479, true, false},
		{"480 to the side", "spoon", -380, 100, true, true},
		{"380 below", "spoon", 100, 480, true, true},
		{"out of sight before its time", "spoon", 580, 100, false, false},
		{"a mission item", "letter", 580, 100, true, false},
		{"an item that cannot be dropped", "seal", 580, 100, true, false},
		{"money", nullptr, 580, 100, true, true},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		PickUpElement* p = c.item
			? pickUps()->createReturnItem(c.item, "cellar", int(c.x), int(c.y), false)
			: pickUps()->createReturnMoney(12, "cellar", int(c.x), int(c.y), false);
		ASSERT_NE(p, nullptr);
		double const due = p->getAutoDeleteTime();
		// The game time is 0 when the pick-up is made, so its due time equals the random three to
		// six minutes it is given.
		EXPECT_TRUE(due >= 180 && due <= 360) << due;
		// Exactly the due time is already late enough, a thousandth of a second less is not.
		GameWindowTestAccess::setGameTime(*game, c.timeIsUp ? due : due - 0.001);
		step(p, 0.02);
		EXPECT_EQ(p->getDeleteMe(), c.vanishes);
		// Set back before the next pick-up is made, whose due time would otherwise count from the
		// later clock and leave the checked range.
		GameWindowTestAccess::setGameTime(*game, 0);
	}
}

TEST_F(PickUpTest, TheTargetedPickUpShowsTheReticleAndAMarkedOneNothingAtAll)
{
	PickUpElement* ring = pickUps()->createReturnItem("ruby_ring", "cellar", 10, 20, false);
	ASSERT_NE(ring, nullptr);
	// Drawn once before anything aims at it, as the measure for the second drawing.
	ring->draw(game.get());
	EXPECT_EQ(quads().size(), 1u) << "the look alone";
	TargetReticle* reticle = game->getTargetReticle();
	EXPECT_NE(reticle->getNumIcons(), 7) << "untouched while not the target";

	// The second argument is the element under the pointer, the third the player's target; here
	// the ring is both.
	GameWindowTestAccess::aimAt(*game, ring, ring);
	// Without this the quad of the first drawing would be counted with the next two.
	recording->rec->Clear();
	ring->draw(game.get());
	EXPECT_EQ(quads().size(), 2u) << "the look, and once more highlighted";
	EXPECT_EQ(reticle->getNumIcons(), 7);
	EXPECT_DOUBLE_EQ(reticle->getRadius(), 22);
	EXPECT_DOUBLE_EQ(reticle->getVerticalFactor(), 0.5);
	EXPECT_DOUBLE_EQ(reticle->getTilt(), 30);

	// Marking does not destroy the ring, so it can still be asked and drawn until a sweep takes
	// it.
	ring->setDeleteMe();
	EXPECT_TRUE(ring->willBeDeletedSoon());
	recording->rec->Clear();
	// The ring is still highlighted and targeted, so an empty recording shows that the mark
	// outweighs both.
	ring->draw(game.get());
	EXPECT_TRUE(recording->draws().empty());
}

TEST_F(PickUpTest, AnItemLandsAndIsTakenWithTheSoundOfItsKindAndName)
{
	struct Case {
		char const* item;
		char const* drop;
		float dropFactor;
		char const* pickUp;
		float pickUpVolume;
	} const cases[] = {
		{"ointment", "dropointment", 0.49f, "pickupitem", 0.25f},
		{"ruby_ring", "dropgem", 0.16f, "pickupitem", 0.25f},
		{"gold_ring", "dropgem", 0.16f, "pickupitem", 0.25f},
		{"puppy", "dog", 1.0f, "dog", 1.0f},
		// The gem words are tested first; the bark on being taken is the puppy's all the same.
		{"ruby_puppy", "dropgem", 0.16f, "dog", 1.0f},
		{"spoon", "dropitem", 0.25f, "pickupitem", 0.25f},
		{"sabre", "dropsword", 0.8f, "pickupitem", 0.25f},
		{"pistol", "dropitem", 1.0f, "pickupitem", 0.25f},
		{"shirt", "dropclothes", 0.8f, "pickupitem", 0.25f},
		{"tabbard", "dropclothes", 0.8f, "pickupitem", 0.25f},
		{"pants", "dropclothes", 0.8f, "pickupitem", 0.25f},
		{"hat", "dropclothes", 0.64f, "pickupitem", 0.25f},
		{"gloves", "dropclothes", 0.64f, "pickupitem", 0.25f},
		{"sash", "dropclothes", 0.64f, "pickupitem", 0.25f},
		{"belt", "dropclothes", 0.64f, "pickupitem", 0.25f},
		{"boots", "dropitem", 1.0f, "pickupitem", 0.25f},
		{"collar", "dropclothes", 0.49f, "pickupitem", 0.25f},
		// Only plain things bark.
		{"puppy_hat", "dropclothes", 0.64f, "pickupitem", 0.25f},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.item);
		ItemElement item(type(c.item), game.get());
		// Name and factor start with values no item answers with, so a branch that forgets to set
		// one of them is caught.
		str name("preset");
		float factor = 7.0f;
		// The factor is the loudness of a landing beside the camera: the ointment's 0.49 is the
		// volume the hop test hears there.
		item.getDropSound(name, factor);
		EXPECT_STREQ(name.c_str(), c.drop);
		EXPECT_EQ(factor, c.dropFactor);
		plays.clear();
		quiet();
		// Being taken plays at once and without a level, unlike the landing sound, which stays
		// silent for a pick-up that lies in none.
		item.playPickUpSound();
		ASSERT_EQ(plays.size(), 1u);
		EXPECT_EQ(plays[0].effect, c.pickUp);
		EXPECT_FLOAT_EQ(plays[0].volume, c.pickUpVolume);
	}
	MoneyElement money(3, game.get());
	str name;
	float factor = 1.0f;
	money.getDropSound(name, factor);
	EXPECT_STREQ(name.c_str(), "dropmoney");
	EXPECT_EQ(factor, 0.25f);
	plays.clear();
	quiet();
	money.playPickUpSound();
	ASSERT_EQ(plays.size(), 1u);
	EXPECT_EQ(plays[0].effect, "pickupmoney");
	EXPECT_FLOAT_EQ(plays[0].volume, 1.0f);
}

TEST_F(PickUpTest, AnItemTakesItsSizeAreasAndNameFromItsTypeAndSortsStablyByItsJitter)
{
	PickUpElement* a = pickUps()->createReturnItem("spoon", "cellar", 10, -20, false);
	PickUpElement* b = pickUps()->createReturnItem("spoon", "cellar", 10, -20, false);
	ASSERT_TRUE(a && b);
	a->setPos(Vector2d(10.5, -20.4));
	// The plain look's extents, -39..39 by -34..34, moved and truncated toward zero.
	EXPECT_EQ(a->getExtentX1(), -28);
	// 10.5 + 39 is 49.5, cut to 49. On the negative side 10.5 - 39 is -28.5 and becomes -28, where
	// rounding down would give -29.
	EXPECT_EQ(a->getExtentX2(), 49);
	EXPECT_EQ(a->getExtentY1(), -54);
	// -20.4 + 34 is 13.6, cut to 13.
	EXPECT_EQ(a->getExtentY2(), 13);
	EXPECT_EQ(a->getWidth(), 40);
	EXPECT_EQ(a->getHeight(), 30);
	// The diagonal of the 40 by 30 spoon.
	EXPECT_EQ(a->getDiameter(), 50);
	EXPECT_EQ(a->getElementType(), kElementPickUp);
	EXPECT_EQ(a->getIntersectionType(), kIntersectNone);
	// Nothing collides with a pick-up, so there is no outline to hand out, and callers must expect
	// null.
	EXPECT_EQ(a->getIntersectionPolys(), nullptr);
	// The very same object as the type's, not a copy: all spoons share it, and no single spoon may
	// free it.
	EXPECT_EQ(a->getOuterMouseOverPolys(), type("spoon")->getGroundOuterMouseOverPolys());
	// The arrow stands 12 units above the position: -20.4 less 12.
	EXPECT_EQ(a->getMarkerArrowPos(), Vector2d(10.5, -32.4));
	EXPECT_TRUE(a->canAutoDelete());
	// Two items on one spot keep their order, frame after frame.
	double const keyA = a->getDrawPointY();
	// Only the first item was moved, so the two keys lie around different heights, each within the
	// 0.1 its jitter may add or take.
	double const keyB = b->getDrawPointY();
	EXPECT_NEAR(keyA, -20.4, 0.1);
	EXPECT_NEAR(keyB, -20.0, 0.1);
	for (int i = 0; i < 5; ++i) {
		step(a, 0.04);
		// Compared exactly: the jitter must be chosen once for each item, as a new one in each
		// frame would let neighbours swap their order and flicker.
		EXPECT_EQ(a->getDrawPointY(), keyA);
		EXPECT_EQ(b->getDrawPointY(), keyB);
	}
}

TEST_F(PickUpTest, EveryHeapOfMoneySharesAreasMadeFromTheCoin)
{
	MoneyElement first(1, game.get());
	first.setPos(Vector2d(100.7, -3.2));
	// Before anyone asked for the highlight area the extents are 10 each way.
	EXPECT_EQ(first.getExtentX1(), 90);
	// -3.2 is cut to -3, and 10 more is 7.
	EXPECT_EQ(first.getExtentY2(), 7);
	ExpectNear(first.getOuterMouseOverPolys(), -21, -19, 21, 19);
	ExpectNear(first.getInnerMouseOverPolys(), -5, -4, 5, 4);
	// This call also changes the extents: from here on they come from the highlight area, which
	// reaches 5 units beyond the outer one on each side.
	ExpectNear(first.getHighlightMouseOverPolys(), -26, -24, 26, 24);
	// The position is truncated before the shared extent is added: 100 - 26.
	EXPECT_EQ(first.getExtentX1(), 74);
	EXPECT_EQ(first.getExtentX2(), 126);
	// -3 less 24; the lower edge is -3 plus 24.
	EXPECT_EQ(first.getExtentY1(), -27);
	EXPECT_EQ(first.getExtentY2(), 21);
	MoneyElement second(1250, game.get());
	// The same pointers although the amounts differ, so the areas belong to all heaps together and
	// must survive any single one.
	EXPECT_EQ(second.getHighlightMouseOverPolys(), first.getHighlightMouseOverPolys());
	EXPECT_EQ(second.getOuterMouseOverPolys(), first.getOuterMouseOverPolys());
	EXPECT_EQ(first.getWidth(), 20);
	EXPECT_EQ(first.getHeight(), 16);
	EXPECT_EQ(first.getReticleWidth(), 36);
	EXPECT_EQ(first.getReticleHeight(), 18);
}

TEST_F(PickUpTest, MoneyIsNamedInFrancs)
{
	// The texts come from the string table, so they are set before a name is asked for. Only an
	// amount of 1 takes the singular; 0 takes the plural.
	strings({{"numfrancssingular", "%1% franc"}, {"numfrancsplural", "%1% francs"},
		{"digitgroupseparator", ","}});
	struct Case {
		int amount;
		char const* name;
	} const cases[] = {{1, "1 franc"}, {0, "0 francs"}, {1250, "1,250 francs"}};
	for (Case const& c : cases) {
		MoneyElement money(c.amount, game.get());
		EXPECT_STREQ(money.getDisplayName().c_str(), c.name);
		EXPECT_STREQ(money.getMouseOverText().c_str(), c.name);
	}
}

TEST_F(PickUpTest, ThePlayerTakesAPickUpIntoTheInventoryAndItLeavesTheGround)
{
	// A reference to the game's own pointer, so the assignment below installs the inventory in the
	// game, where taking a pick-up looks for it.
	auto& inventory = GameWindowTestAccess::inventory(*game);
	inventory = std::make_unique<Inventory>(game.get());
	// Each in a level of its own: a level sweeps its deleted elements out once in ten seconds.
	struct Case {
		char const* what;
		bool player;
		char const* level;
		std::vector<std::string> heard;
	} const cases[] = {
		{"the player", true, "cellar", {"pickupitem", "pickupmoney"}},
		{"anyone else", false, "attic", {}},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		Level* level = game->getLevel(c.level);
		CharacterElement taker(nullptr);
		// No script is wanted here; groundToInventory is called directly.
		taker.setHasAIScript(false);
		taker.setPlayer(c.player);
		taker.setGameWindow(game.get());
		taker.setLevel(level, Vector2d(0, 0));
		plays.clear();
		PickUpElement* spoon = pickUps()->createReturnItem("spoon", c.level, 10, 20, false);
		PickUpElement* purse = pickUps()->createReturnMoney(30, c.level, 12, 20, false);
		ASSERT_TRUE(spoon && purse);
		taker.groundToInventory(spoon);
		taker.groundToInventory(purse);
		// Anyone's taking marks the pick-up, not just the player's, so it leaves the ground in
		// both cases.
		EXPECT_TRUE(spoon->getDeleteMe());
		EXPECT_TRUE(purse->getDeleteMe());
		std::vector<std::string> heard;
		for (Play const& p : plays)
			heard.push_back(p.effect);
		// The order counts too: the spoon is taken before the purse.
		EXPECT_EQ(heard, c.heard);
		// Only the player's pick-ups reach the inventory.
		EXPECT_EQ(inventory->numOfItemType("spoon"), 1);
		// Also true after the second round, when another character has taken the same things; had
		// they been added, there would be 2 spoons and 60 in money.
		EXPECT_EQ(inventory->getMoney(), 30);
		level->getElementEngine()->update(false);
		EXPECT_TRUE(lying(level).empty()) << "swept out of the level";
		// The character lives on the stack of this round, so it has to leave the level before it
		// is destroyed.
		taker.setLevel(nullptr, Vector2d(0, 0));
	}
}

TEST_F(PickUpTest, APickUpThatGoesLeavesNothingPointingAtIt)
{
	CharacterElement walker(nullptr);
	walker.setHasAIScript(false);
	walker.setGameWindow(game.get());
	walker.setLevel(cellar(), Vector2d(-200, 0));
	pickUps()->createMoneyRef("purse", 40, "cellar", 50, 0, false);
	PickUpElement* purse = pickUps()->get("purse");
	ASSERT_NE(purse, nullptr);
	// A walk on its way to it, another one asked for, a marker, the pointer's highlight and
	// the player's order all point at it.
	StateMessages* queue = StateMessages::instance();
	queue->pickUpWalk(&walker, purse);
	// Only now does the walk begin and the walker enter itself in the purse's list of referencing
	// characters.
	queue->processMessages();
	ASSERT_EQ(purse->getReferencingCharacters().size(), 1u);
	// Left waiting on purpose, so that the purse is held by a running walk and by a queued message
	// at once.
	queue->pickUpWalk(&walker, purse);
	MissionMarker marker(true, "purse", "find the purse");
	marker.setPickUp(purse);
	ASSERT_EQ(purse->getMissionMarkers().size(), 1u);
	GameWindowTestAccess::aimAt(*game, purse, purse);

	// Deleting only marks it: the name stays until the level sweeps it out.
	pickUps()->deleteElement("purse");
	EXPECT_TRUE(pickUps()->elementExists("purse"));
	EXPECT_TRUE(purse->willBeDeletedSoon());
	// The purse is destroyed here. Its pointer serves below only as a value to compare with.
	cellar()->getElementEngine()->update(false);

	EXPECT_FALSE(pickUps()->elementExists("purse"));
	EXPECT_TRUE(lying(cellar()).empty());
	// The marker is finished rather than left waiting for something that can no longer be reached.
	EXPECT_TRUE(marker.isDone());
	EXPECT_EQ(game->getHighlightedElement(), nullptr);
	EXPECT_EQ(game->getPlayersTargetElement(), nullptr);
	for (auto const& m : queue->getMessages())
		EXPECT_FALSE(m->containsPickUpElement(purse)) << "compared, never followed";
	// The walker's state let go too: ending it would otherwise reach the freed pick-up.
	queue->idle(&walker);
	// Processing the order makes the walker leave its walking state, the moment a leftover pointer
	// would be used.
	queue->processMessages();
	walker.setLevel(nullptr, Vector2d(0, 0));
}

TEST_F(PickUpTest, ALevelThatGoesAwayTakesItsPickUpsAndLeavesNothingPointingAtThem)
{
	pickUps()->createMoneyRef("coin", 3, "attic", 10, 10, true);
	PickUpElement* coin = pickUps()->get("coin");
	ASSERT_NE(coin, nullptr);
	CharacterElement walker(nullptr);
	// This message is never processed, so the coin is known to the queue alone and not to a
	// walking state.
	StateMessages::instance()->pickUpWalk(&walker, coin);
	auto marker = std::make_unique<MissionMarker>(false, "coin", "count the coins");
	marker->setPickUp(coin);
	GameWindowTestAccess::aimAt(*game, coin, nullptr);

	// The whole level goes without any pick-up being marked or swept first, so the same clean-up
	// has to happen on this second path.
	GameWindowTestAccess::dropLevel(*game, "attic");
	EXPECT_TRUE(marker->isDone());
	EXPECT_FALSE(pickUps()->elementExists("coin"));
	// The walk was the only message, so dropping it leaves the queue empty.
	EXPECT_TRUE(StateMessages::instance()->getMessages().empty());
	EXPECT_EQ(game->getHighlightedElement(), nullptr);
	// The marker's own end would reach a pick-up that still listed it.
	marker.reset();
}

} // namespace
