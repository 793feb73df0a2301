// A horse left to itself, over a stub pathfinder that walks straight to the end: walks and
// the walk area, the 10-second cap, waiting for a rider, wandering, flight from a fight, the
// hoof steps of the trot, and the rear-half proxy's life; then a horse in a level walked to,
// mounted and ridden.
#include "horse_testutil.h"

#include "game/characters/combatengine.h"
#include "game/characters/statemessages.h"
#include "game/economy/vehiclemanager.h"
#include "game/levels/layer.h"

#include <algorithm>
#include <cmath>

namespace {

using horsetest::HorseTest;
using horsetest::StubPathfinder;
using OvGUI::Vector2d;

TEST_F(HorseTest, AnOrderedWalkTrotsToThePointAndStops)
{
	HorseElement* h = horse(Vector2d(100, 100));
	h->goToPoint(300, 100);
	ASSERT_TRUE(h->isMoving());
	ASSERT_EQ(StubPathfinder::count, 1);
	StubPathfinder* path = StubPathfinder::made.back();
	EXPECT_EQ(path->getQuality(), 0);
	EXPECT_EQ(path->getStart().x, 100);
	EXPECT_EQ(path->getTarget().x, 300);

	// 214.5 units a second: 4.29 a frame, never past the waypoint.
	live(h, 0.02);
	EXPECT_NEAR(h->getPos().x, 104.29, 1e-9);
	EXPECT_EQ(h->getFacingDirection(), 0);
	EXPECT_TRUE(h->getPieces()[0]->getFlipX()) << "right plays left mirrored";
	EXPECT_EQ(h->getBehind()->getPos().x, h->getPos().x);
	live(h, 0.98);
	EXPECT_EQ(h->getPos().x, 300);
	EXPECT_FALSE(h->isMoving());
	EXPECT_EQ(h->getPathfinder(), nullptr);
	EXPECT_GE(h->getIdleWait(), 10);
	EXPECT_LE(h->getIdleWait(), 30);

	// A tile collision reaches the path; a new order replaces it.
	h->goToPoint(100, 100);
	h->messageTileCollision();
	EXPECT_EQ(StubPathfinder::made.back()->collisions, 1);

	// A walk area clamps the target to its corner; a lock ignores orders and moves.
	h->setWalkAreaLimit(true, 50, 60, 400, 300);
	h->goToPoint(10000, 10000);
	EXPECT_EQ(h->getTargetX(), 400);
	EXPECT_EQ(h->getTargetY(), 300);
	h->setLockMovement(true);
	h->goToPoint(0, 0);
	EXPECT_EQ(h->getTargetX(), 400);
	Vector2d const before = h->getPos();
	live(h, 0.2);
	EXPECT_EQ(h->getPos().x, before.x);
	h->setLockMovement(false);

	// In no level only the target is kept.
	HorseElement* loose = horse(Vector2d(0, 0), false);
	loose->goToPoint(5, 6);
	EXPECT_FALSE(loose->isMoving());
	EXPECT_EQ(loose->getTargetY(), 6);
}

TEST_F(HorseTest, AWalkThatNeverEndsIsGivenUpAfterTenSeconds)
{
	HorseElement* h = horse(Vector2d(0, 0));
	h->goToPoint(100000, 0);
	live(h, 9.98);
	EXPECT_TRUE(h->isMoving());
	live(h, 0.04);
	EXPECT_FALSE(h->isMoving());
	EXPECT_NEAR(h->getPos().x, 214.5 * 10, 5.0);
	EXPECT_GE(h->getIdleWait(), 10);
	EXPECT_LE(h->getIdleWait(), 30);
}

TEST_F(HorseTest, AHorseWaitsForWhoeverIsOnTheWayToMountIt)
{
	HorseElement* h = horse(Vector2d(0, 0));
	CharacterElement* c = body(Vector2d(200, 0));
	h->goToPoint(300, 0);
	h->addReferencedByCharacter(c);
	live(h, 0.1);
	EXPECT_FALSE(h->isMoving());
	EXPECT_EQ(h->getPos().x, 0);
	EXPECT_EQ(h->getIdleTimer(), 0);

	// Told to let go, a character whose state does not hold the horse is dropped all the
	// same: the release ends.
	h->addReferencedByCharacter(c);
	h->removeCharacterReferencesToSelf();
	EXPECT_EQ(h->getNumReferencingCharacters(), 0u);
}

TEST_F(HorseTest, AStandingHorseWandersAShortWayNowAndThen)
{
	HorseElement* h = horse(Vector2d(500, 500));
	int wanders = 0, stays = 0;
	for (int round = 0; round < 12; ++round) {
		SCOPED_TRACE(round);
		double const wait = h->getIdleWait() - h->getIdleTimer();
		int const made = StubPathfinder::count;
		Vector2d const from = h->getPos();
		// Standing until the wait is over.
		live(h, wait - 0.05);
		ASSERT_FALSE(h->isMoving());
		live(h, 0.1);
		if (StubPathfinder::count == made) {
			++stays;
			EXPECT_LT(h->getIdleTimer(), 0.1) << "a new wait";
			continue;
		}
		++wanders;
		EXPECT_LE(std::fabs(h->getTargetX() - from.x), 80);
		EXPECT_LE(std::fabs(h->getTargetY() - from.y), 60);
		EXPECT_GT(std::hypot(h->getTargetX() - from.x, h->getTargetY() - from.y), 19);
		live(h, 1.0);
		EXPECT_FALSE(h->isMoving());
	}
	EXPECT_GT(wanders, 6);
}

TEST_F(HorseTest, AFightCloserThanAHundredSendsTheHorseAway)
{
	struct Case {
		double distance;
		bool flees;
	};
	for (Case c : {Case{100, false}, Case{99, true}, Case{30, true}}) {
		SCOPED_TRACE(c.distance);
		HorseElement* h = horse(Vector2d(1000, 1000));
		// Whole numbers: the fight's place is handed on as integers.
		Vector2d const fight(1000 - c.distance, 1000 - (c.distance < 50 ? 20 : 0));
		h->getAwayFromPoint(int(fight.x), int(fight.y));
		ASSERT_EQ(h->isMoving(), c.flees);
		if (!c.flees)
			continue;
		Vector2d const to(h->getTargetX(), h->getTargetY());
		double const before = OvGUI::distanceBetweenPoints(h->getPos(), fight);
		double const after = OvGUI::distanceBetweenPoints(to, fight);
		EXPECT_GE(after - before, 1 - 2);
		EXPECT_LE(after - before, 251 - c.distance + 2);
		double const turn = std::remainder((to - h->getPos()).getTheta()
		                                       - (h->getPos() - fight).getTheta(), 360.0);
		EXPECT_LE(std::fabs(turn), 15.5);
		h->setLevel(nullptr, h->getPos());
	}

	// The combat engine's fights are looked at every 0.5 to 1.5 s.
	HorseElement* h = horse(Vector2d(0, 0));
	CombatEngine::instance()->addFightMarker(Vector2d(50, 0), town.get());
	live(h, 0.48);
	EXPECT_FALSE(h->isMoving());
	int const made = StubPathfinder::count;
	live(h, 1.04);
	EXPECT_EQ(StubPathfinder::count, made + 1);
	EXPECT_LT(h->getTargetX(), -45);
	EXPECT_GE(h->getCombatPeriod(), 0.5);
	EXPECT_LE(h->getCombatPeriod(), 1.5);

	// A candidate that is neither in straight view nor reached by a search is not taken.
	HorseElement* blocked = horse(Vector2d(2000, 0));
	StubPathfinder::unreachable = true;
	int const searches = StubPathfinder::count;
	blocked->getAwayFromPoint(2050, 0);
	EXPECT_TRUE(blocked->isMoving()) << "straight view needs no search";
	EXPECT_EQ(StubPathfinder::count, searches + 1);
}

TEST_F(HorseTest, HoofStepsFallOnTheTrotAndTheStopAndNeedGround)
{
	softGround(-40, 520, 0);
	CharacterElement* player = body(Vector2d(0, 0), true);
	HorseElement* h = horse(Vector2d(0, 0));
	h->goToPoint(200, 0);
	live(h, 0.02);
	OvGUI::Animation* trot = nullptr;
	for (CharacterPiece* p : h->getPieces())
		if ((trot = p->getAnimation()))
			break;
	ASSERT_NE(trot, nullptr);
	// Steps when the cycle passes 0.34 and 0.84 (the trot runs 1.65 times as fast): each
	// frame looks at where the cycle stood after the frame before.
	plays.clear();
	std::vector<double> seen = {0.0, trot->getTimePosition()};
	auto crossings = [&]() {
		size_t n = 0;
		for (size_t k = 1; k + 1 < seen.size(); ++k)
			for (double mark : {0.34, 0.84})
				if (seen[k] >= mark && seen[k - 1] < mark)
					++n;
		return n;
	};
	size_t const before = crossings();
	for (int i = 0; i < 100; ++i) {
		live(h, 0.02);
		seen.push_back(trot->getTimePosition());
		if (!h->isMoving() || h->getPos().x == 200)
			break;
		EXPECT_EQ(plays.size(), crossings() - before) << seen.back();
	}
	ASSERT_GE(plays.size(), 2u);
	for (horsetest::Play const& p : plays) {
		EXPECT_EQ(p.effect, "horsestep_soft");
		EXPECT_GT(p.volume, 0);
		EXPECT_LE(p.volume, 0.36f);
	}
	// A trot that comes to a halt sounds once; standing on is silent.
	live(h, 0.5);
	ASSERT_FALSE(h->isMoving());
	h->playTrotAnimation(Vector2d(0, 1), 1.65);
	EXPECT_TRUE(h->isTrotting());
	plays.clear();
	live(h, 0.02);
	EXPECT_EQ(plays.size(), 1u) << "the halt";
	EXPECT_FALSE(h->isTrotting());
	live(h, 0.5);
	EXPECT_EQ(plays.size(), 1u);

	// No closer than 0.2 / factor: 0.1 s for an excellent horse, 0.1538 for a terrible one.
	struct Case {
		int quality;
		double tooSoon, soon;
	};
	for (Case c : {Case{4, 0.08, 0.12}, Case{0, 0.14, 0.16}}) {
		SCOPED_TRACE(c.quality);
		h->setQuality(c.quality);
		plays.clear();
		live(h, 0.2);
		h->playStepSound(0.2);
		ASSERT_EQ(plays.size(), 1u);
		live(h, c.tooSoon);
		h->playStepSound(0.2);
		EXPECT_EQ(plays.size(), 1u);
		live(h, c.soon - c.tooSoon);
		h->playStepSound(0.2);
		EXPECT_EQ(plays.size(), 2u);
	}

	// Off the ground tiles nothing sounds and the step timer runs on.
	h->setPos(Vector2d(0, 300));
	player->setPos(Vector2d(0, 300));
	plays.clear();
	live(h, 0.3);
	h->playStepSound(0.2);
	EXPECT_TRUE(plays.empty());
	EXPECT_NEAR(h->getStepTimer(), 0.3, 1e-9);
	// Nor for a player in another level.
	h->setPos(Vector2d(0, 0));
	auto elsewhere = level();
	player->setLevel(elsewhere.get(), Vector2d(0, 0));
	h->playStepSound(0.2);
	EXPECT_TRUE(plays.empty());
	player->setLevel(town.get(), Vector2d(0, 0));
}

TEST_F(HorseTest, TheRearHalfOutlivesItsHorseOnlyInALevel)
{
	{
		// In no level the horse takes its proxy along (the sanitizers watch).
		HorseElement loose(game.get());
		EXPECT_EQ(loose.getBehind()->getLevel(), nullptr);
	}
	auto h = std::make_unique<HorseElement>(game.get());
	h->setLevel(town.get(), Vector2d(40, 40));
	HorseElementBehind* rear = h->getBehind();
	EXPECT_FALSE(rear->getDeleteMe());
	town->getElementEngine()->removeElement(h.get(), VehicleElement::kLayer);
	h.reset();
	EXPECT_TRUE(rear->getDeleteMe());
	EXPECT_EQ(rear->getExtentX1(), 30);
	recording->rec->Clear();
	rear->draw(game.get());
	EXPECT_TRUE(quads().empty());
	// The engine's sweep takes it away.
	frame(20);
	town->getElementEngine()->update(false);
	std::vector<Element*> left;
	town->getElementEngine()->getElementsAtAllLayers(Vector2d(40, 40), 100, false, left);
	EXPECT_EQ(std::count(left.begin(), left.end(), static_cast<Element*>(rear)), 0);
}

// A level without the vehicles' layer (a damaged level file) refuses a horse: it and its rear
// half stand in no level then, so that the vehicle manager, which owns the horses in none,
// deletes them at its end (the sanitizer build sees them go).
TEST_F(HorseTest, ALevelWithoutTheVehiclesLayerLeavesTheHorseWithItsManager)
{
	Level bare(&window, nullptr);
	bare.getElementEngine()->addLayer();
	VehicleManager vehicles(game.get());
	HorseElement* h = vehicles.createHorse("stray");
	h->setLevel(&bare, Vector2d(40, 40));
	EXPECT_EQ(h->getLevel(), nullptr);
	EXPECT_EQ(h->getBehind()->getLevel(), nullptr);
	EXPECT_EQ(bare.getElementEngine()->getNumElements(), 0);
	// A whole level takes it; placed nowhere again, it is the manager's once more.
	h->setLevel(town.get(), Vector2d(40, 40));
	EXPECT_EQ(h->getLevel(), town.get());
	h->setLevel(&bare, Vector2d(40, 40));
	EXPECT_EQ(h->getLevel(), nullptr);
	EXPECT_EQ(town->getElementEngine()->getNumElements(), 0);
}

TEST_F(HorseTest, AHorseInALevelIsWalkedToMountedAndRidden)
{
	CharacterElement* player = body(Vector2d(0, 0), true);
	HorseElement* h = horse(Vector2d(200, 0));
	h->setHasSaddle(true);
	player->setOwnedHorse(h);
	player->setMountVehicleTarget(h);
	for (int i = 0; i < 200 && !h->hasDriver(); ++i) {
		frame(20);
		player->update();
		if (!h->isUpdatedElsewhere())
			h->update();
		if (i == 5)
			EXPECT_EQ(h->getNumReferencingCharacters(), 1u) << "the walk points at the horse";
	}
	ASSERT_EQ(h->getDriver(), player);
	EXPECT_EQ(player->getPos().x, h->getPos().x);
	EXPECT_EQ(player->getDrawPointY(), h->getDrawPointY());

	// Ridden to the east at the horse's speed; the horse and its rear half go along.
	StateMessages::instance()->walkToPoint(player, 600, 0);
	Vector2d const start = h->getPos();
	for (int i = 0; i < 25; ++i) {
		frame(20);
		player->update();
	}
	EXPECT_GT(h->getPos().x, start.x + 50);
	EXPECT_EQ(h->getBehind()->getPos().x, h->getPos().x);
	EXPECT_EQ(h->getFacingDirection(), 0);
	EXPECT_EQ(player->getWalkSpeed(), h->getSpeed());

	// The level draws the rear half and, through the rider, the front half and the rider.
	recording->rec->Clear();
	town->getElementEngine()->getLayer(6)->draw(-10000, -10000, 10000, 10000);
	std::vector<std::string> const order = drawn();
	ASSERT_FALSE(order.empty());
	EXPECT_EQ(order.front(), "shadow_left");
	for (char const* piece : {"horse_body_back", "horse_body_front", "saddle", "torso"})
		EXPECT_EQ(std::count(order.begin(), order.end(), piece), 1) << piece;
	EXPECT_LT(std::find(order.begin(), order.end(), "horse_tail"),
		std::find(order.begin(), order.end(), "torso"));
}

TEST_F(HorseTest, AHorseGoingWhileSomeoneWalksToItLeavesNoPointerBehind)
{
	CharacterElement* c = body(Vector2d(0, 0));
	auto h = std::make_unique<HorseElement>(game.get());
	h->setLevel(town.get(), Vector2d(300, 0));
	c->setMountVehicleTarget(h.get());
	frame(20);
	c->update();
	ASSERT_EQ(h->getNumReferencingCharacters(), 1u);
	ASSERT_EQ(c->getGenericTarget(), h.get());
	h->setLevel(nullptr, Vector2d(300, 0));
	h.reset();
	EXPECT_EQ(c->getGenericTarget(), nullptr);
	frame(20);
	c->update();
}

// A level deletes its riders and horses in no set order (the sanitizers watch both).
TEST_F(HorseTest, ARiderAndItsHorseMayGoInEitherOrder)
{
	for (bool riderFirst : {true, false}) {
		SCOPED_TRACE(riderFirst ? "rider first" : "horse first");
		auto rider = std::make_unique<CharacterElement>(&window);
		rider->setHasAIScript(false);
		rider->setLevel(town.get(), Vector2d(0, 0));
		auto h = std::make_unique<HorseElement>(game.get());
		h->setLevel(town.get(), Vector2d(0, 0));
		ASSERT_TRUE(h->addDriver(rider.get()));
		rider->setOwnedHorse(h.get());
		h->setLevel(nullptr, Vector2d(0, 0));
		if (riderFirst) {
			rider.reset();
			EXPECT_FALSE(h->hasDriver());
			EXPECT_EQ(h->getOwner(), nullptr);
		} else {
			h.reset();
			EXPECT_EQ(rider->getDrivingVehicle(), nullptr);
			EXPECT_EQ(rider->getOwnedHorse(), nullptr);
		}
	}
}

} // namespace
