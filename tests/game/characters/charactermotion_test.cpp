// A character's part in the collision pass: which pairs it records, how it reacts to scenery,
// to other characters walking or standing and to vehicles standing or moving, the path point
// it skips while sliding along something, and the shapes and position it shares with a
// ridden vehicle.
#include "walking_testutil.h"

#include "game/levels/intersectedelements.h"
#include "game/levels/testelement_testutil.h"
#include "game/levels/tileelementdefs.h"
#include "game/story/cheats.h"
#include "toolkit/files/utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <memory>

namespace {

using OvGUI::Vector2d;
using walktest::TestVehicle;

class CharacterMotionTest : public walktest::WalkingTest {
protected:
	void TearDown() override
	{
		walktest::WalkingTest::TearDown();
		TileElementDefs::deleteInstance();
		Cheats::deleteInstance();
	}

	static Vector2d polar(double length, double angle)
	{
		Vector2d v(0, 0);
		v.setPolar(length, angle);
		return v;
	}
	// c walks off far along the heading, at that speed, as if it had walked a frame already.
	void walkAlong(CharacterElement* c, double heading, double speed)
	{
		c->setWalkSpeed(speed);
		Vector2d far = c->getPos() + polar(300, heading);
		walkTo(c, far.x, far.y);
		c->setEffectiveVel(polar(speed, heading));
	}
	// A standing square of scenery of half side h at (x, y), owned by the level.
	lvtest::TestElement* tile(int x, int y, int h)
	{
		shapes.push_back(std::make_unique<OvGUI::ConvexPolygons>());
		auto* p = new OvGUI::ConvexPolygon();
		p->createRect(-h, -h, h, h);
		shapes.back()->add(p);
		auto* e = lvtest::TestElement::square(int(shapes.size()), x, y, h);
		e->polys = shapes.back().get();
		e->radius = h * 1.5;
		e->elementType = kElementTile;
		e->intersectionType = kIntersectStatic;
		EXPECT_TRUE(town->getElementEngine()->addElement(e, 0));
		return e;
	}

	std::vector<std::unique_ptr<OvGUI::ConvexPolygons>> shapes; // outlive the level
};

// The signed angle of a move from a heading.
double sideOf(Vector2d move, double heading)
{
	return OvGUI::angleDifference(move.getTheta(), heading);
}

TEST_F(CharacterMotionTest, ReactionsBetweenCharactersAndToVehicles)
{
	enum Other { kWalker, kStander, kStandingVehicle, kMovingVehicle };
	enum Outcome {
		kBothPass,     // a passes at 65 degrees at full speed, b at half speed
		kSlowerWaits,  // who waits; nobody moves
		kSlide,        // the walker among them slides at 90 degrees at full speed
		kSlideBoth,    // a slides at half speed, the vehicle gives way by as much
		kHalfPush,     // each moves by half the push
		kNothing,
	};
	struct Case {
		char const* what;
		bool aWalks;
		double aHeading, aSpeed;
		Other other;
		Vector2d bOffset;
		double bHeading, bSpeed;
		Vector2d push; // separates a from b
		Outcome outcome;
		int sameSide;  // kBothPass: 1 both to the same side of their headings, -1 opposite
		char waiter;   // kSlowerWaits: 'a' or 'b'
	};
	Case const cases[] = {
		{"head-on", true, 0, 70, kWalker, {15, 0}, 180, 70, {-1, 0.2}, kBothPass, 1, 0},
		{"head-on, pushed the other way", true, 0, 70, kWalker, {15, 0}, 180, 70, {-1, -0.2},
			kBothPass, 1, 0},
		{"crossing at 60", true, 0, 70, kWalker, {10, -5}, 60, 70, {-0.5, 0.87}, kBothPass, -1,
			0},
		{"crossing at 90", true, 90, 70, kWalker, {10, -5}, 0, 70, {-0.5, 0.87}, kBothPass, 1, 0},
		{"same way, the slower waits", true, 0, 70, kWalker, {15, 0}, 20, 100, {-1, 0},
			kSlowerWaits, 0, 'a'},
		{"same way, the faster goes", true, 0, 120, kWalker, {15, 0}, 30, 100, {-1, 0},
			kSlowerWaits, 0, 'b'},
		{"same way and speed, the one behind waits", true, 0, 70, kWalker, {15, 0}, 0, 70,
			{-1, 0}, kSlowerWaits, 0, 'a'},
		{"same way and speed, the other behind", true, 0, 70, kWalker, {-15, 0}, 0, 70, {1, 0},
			kSlowerWaits, 0, 'b'},
		{"walker against a standing character", true, 0, 70, kStander, {15, 0}, 0, 0,
			{-1, 0.3}, kSlide, 0, 0},
		{"standing character walked into", false, 0, 0, kWalker, {15, 0}, 180, 70, {-1, 0.3},
			kSlide, 0, 0},
		{"two standing characters", false, 0, 0, kStander, {15, 0}, 0, 0, {-4, 2}, kHalfPush, 0,
			0},
		{"walker against a standing vehicle", true, 0, 70, kStandingVehicle, {15, 0}, 0, 0,
			{-1, 0.3}, kSlideBoth, 0, 0},
		{"walker against a moving vehicle", true, 0, 70, kMovingVehicle, {15, 0}, 0, 0,
			{-1, 0.3}, kSlide, 0, 0},
		{"standing character, standing vehicle", false, 0, 0, kStandingVehicle, {15, 0}, 0, 0,
			{-4, 2}, kHalfPush, 0, 0},
		{"standing character hit by a moving vehicle", false, 0, 0, kMovingVehicle, {15, 0}, 0,
			0, {-4, 2}, kNothing, 0, 0},
	};
	int row = 0;
	for (Case const& k : cases) {
		SCOPED_TRACE(k.what);
		Vector2d const at(1000.0 * ++row, 0);
		CharacterElement* a = stand(at.x, at.y);
		CharacterElement* bChar = nullptr;
		TestVehicle vehicle;
		Element* b = nullptr;
		if (k.other == kWalker || k.other == kStander) {
			bChar = stand(at.x + k.bOffset.x, at.y + k.bOffset.y);
			b = bChar;
			if (k.other == kWalker)
				walkAlong(bChar, k.bHeading, k.bSpeed);
		} else {
			vehicle.setPos(at + k.bOffset);
			vehicle.moving = k.other == kMovingVehicle;
			b = &vehicle;
		}
		if (k.aWalks)
			walkAlong(a, k.aHeading, k.aSpeed);
		frame(20);
		Vector2d const a0 = a->getPos();
		Vector2d const b0 = b->getPos();

		a->doReaction(b, k.push);

		Vector2d const aMove = a->getPos() - a0;
		Vector2d const bMove = b->getPos() - b0;
		double const full = 70 * 0.02;
		switch (k.outcome) {
		case kBothPass:
			EXPECT_NEAR(aMove.getR(), full, 1e-9);
			EXPECT_NEAR(bMove.getR(), full / 2, 1e-9);
			EXPECT_NEAR(std::fabs(sideOf(aMove, k.aHeading)), 65, 1e-6);
			EXPECT_NEAR(std::fabs(sideOf(bMove, k.bHeading)), 65, 1e-6);
			EXPECT_EQ(sideOf(aMove, k.aHeading) * sideOf(bMove, k.bHeading) > 0, k.sameSide > 0);
			break;
		case kSlowerWaits:
			EXPECT_EQ(aMove, Vector2d(0, 0));
			EXPECT_EQ(bMove, Vector2d(0, 0));
			EXPECT_EQ(a->getStateWalking()->isHesitating(), k.waiter == 'a');
			EXPECT_EQ(bChar->getStateWalking()->isHesitating(), k.waiter == 'b');
			EXPECT_NEAR(a->getStateWalking()->getHesitateTime() +
			                bChar->getStateWalking()->getHesitateTime(), 0.25, 1e-12);
			break;
		case kSlide: {
			// The walker slides away from the other, the one standing does not move.
			bool const aSlides = k.aWalks;
			Vector2d const slide = aSlides ? aMove : bMove;
			Vector2d const still = aSlides ? bMove : aMove;
			Vector2d const away = aSlides ? k.push : k.push * -1;
			double const heading = aSlides ? k.aHeading : k.bHeading;
			EXPECT_NEAR(slide.getR(), full, 1e-9);
			EXPECT_NEAR(std::fabs(sideOf(slide, heading)), 90, 1e-6);
			EXPECT_GT(slide.x * away.x + slide.y * away.y, 0);
			EXPECT_EQ(still, Vector2d(0, 0));
			break;
		}
		case kSlideBoth:
			EXPECT_NEAR(aMove.getR(), full / 2, 1e-9);
			EXPECT_NEAR(std::fabs(sideOf(aMove, k.aHeading)), 90, 1e-6);
			EXPECT_NEAR(bMove.x, -aMove.x, 1e-9);
			EXPECT_NEAR(bMove.y, -aMove.y, 1e-9);
			break;
		case kHalfPush:
			EXPECT_EQ(aMove, k.push * 0.5);
			EXPECT_EQ(bMove, k.push * -0.5);
			break;
		case kNothing:
			EXPECT_EQ(aMove, Vector2d(0, 0));
			EXPECT_EQ(bMove, Vector2d(0, 0));
			break;
		}
	}
}

TEST_F(CharacterMotionTest, ASidestepKeepsItsSideForAQuarterSecond)
{
	CharacterElement* a = stand(0, 0);
	CharacterElement* b = stand(15, 0);
	walkAlong(a, 0, 70);
	frame(20);
	// Pushed up first: slides up (angle 90); pushed down within 0.25 s, it keeps sliding up.
	a->doReaction(b, Vector2d(-1, -0.3));
	EXPECT_LT(a->getPos().y, 0);
	for (int i = 0; i < 12; ++i) {
		frame(20);
		a->update(); // the frame clock of the side choice
		double const y = a->getPos().y;
		a->doReaction(b, Vector2d(-1, 0.3));
		EXPECT_LT(a->getPos().y, y) << "frame " << i;
		a->setEffectiveVel(Vector2d(70, 0));
	}
	// A quarter second later the push decides again.
	for (int i = 0; i < 14; ++i) {
		frame(20);
		a->update();
		a->setEffectiveVel(Vector2d(70, 0));
	}
	double const y = a->getPos().y;
	a->doReaction(b, Vector2d(-1, 0.3));
	EXPECT_GT(a->getPos().y, y);
}

TEST_F(CharacterMotionTest, PairsAreRecordedByTheCharacterExceptWithItsOwnVehicle)
{
	CharacterElement* c = stand(0, 0);
	CharacterElement* other = stand(8, 0);
	lvtest::TestElement* wall = tile(10, 0, 5);
	lvtest::TestElement* node = tile(-10, 0, 5);
	node->elementType = kElementNode;
	TestVehicle vehicle, ridden;
	vehicle.setPos(Vector2d(0, 10));
	ridden.setPos(Vector2d(0, -10));
	ridden.driver = c;
	struct Case {
		char const* what;
		Element* partner;
		bool recorded;
	};
	Case const cases[] = {
		{"scenery", wall, true},
		{"another character", other, true},
		{"a vehicle", &vehicle, true},
		{"the vehicle it drives", &ridden, false},
		{"a path node", node, false},
	};
	for (Case const& k : cases) {
		SCOPED_TRACE(k.what);
		std::list<IntersectedElements*> records;
		c->intersectAndAddToList(k.partner, records);
		// A vehicle offered the pair hands it to the character.
		if (k.partner == &vehicle || k.partner == &ridden)
			static_cast<VehicleElement*>(k.partner)->intersectAndAddToList(c, records);
		size_t const expected = k.recorded ? (k.partner == &vehicle ? 2u : 1u) : 0u;
		ASSERT_EQ(records.size(), expected);
		for (IntersectedElements* r : records) {
			EXPECT_EQ(r->first, c);
			EXPECT_EQ(r->second, k.partner);
			EXPECT_NE(r->push, Vector2d(0, 0));
			delete r;
		}
	}
	// Scenery pushes the character out by the whole push.
	c->doReaction(wall, Vector2d(-3, 1));
	EXPECT_EQ(c->getPos(), Vector2d(-3, 1));
}

TEST_F(CharacterMotionTest, AWalkerSlidingAlongACharacterSkipsItsEndInsideIt)
{
	// The walk ends on a standing character: once the walker slides along it within 25 of
	// that point, the point is passed and the walk is over. The collision pass is the
	// element engine's, after every update of the frame.
	CharacterElement* a = stand(0, 0);
	CharacterElement* b = stand(60, 0);
	walkTo(a, 60, 0);
	ElementEngine* engine = town->getElementEngine();
	bool touched = false;
	for (int i = 0; i < 200 && a->getStateType() == kStateWalking; ++i) {
		frame(20);
		engine->update(false);
		touched = touched || a->getPos().y != 0;
	}
	EXPECT_TRUE(touched);
	EXPECT_EQ(a->getStateType(), kStateIdle);
	EXPECT_EQ(b->getPos(), Vector2d(60, 0));
	EXPECT_GT((a->getPos() - b->getPos()).getR(), 15);
}

TEST_F(CharacterMotionTest, TwoWalkersMeetingHeadOnPassEachOther)
{
	CharacterElement* a = stand(0, 0);
	CharacterElement* b = stand(200, 3);
	walkTo(a, 200, 0);
	walkTo(b, 0, 3);
	ElementEngine* engine = town->getElementEngine();
	double closest = 1e9;
	for (int i = 0; i < 600 && (a->isPathfinding() || b->isPathfinding()); ++i) {
		frame(20);
		engine->update(false);
		closest = std::min(closest, (a->getPos() - b->getPos()).getR());
	}
	EXPECT_FALSE(a->isPathfinding());
	EXPECT_FALSE(b->isPathfinding());
	EXPECT_TRUE(a->getPos().roughlyEqual(Vector2d(200, 0), 0.5));
	EXPECT_TRUE(b->getPos().roughlyEqual(Vector2d(0, 3), 0.5));
	// Their hexagons of radius 10 never went through each other.
	EXPECT_GT(closest, 5);
}

TEST_F(CharacterMotionTest, ARiderMovesItsVehicleAndShowsItsShapes)
{
	CharacterElement* c = stand(0, 0);
	OvGUI::ConvexPolygons* own = c->getIntersectionPolys();
	OvGUI::ConvexPolygons* ownMouse = c->getOuterMouseOverPolys();
	ASSERT_NE(own, nullptr);
	TestVehicle horse;
	horse.addDriver(c);
	EXPECT_EQ(c->getIntersectionPolys(), &horse.shape);
	EXPECT_EQ(c->getOuterMouseOverPolys(), &horse.mouseOver);
	EXPECT_EQ(c->getInnerMouseOverPolys(), &horse.mouseOver);
	EXPECT_EQ(c->getHighlightMouseOverPolys(), &horse.mouseOver);
	EXPECT_EQ(c->getTalkDistance(nullptr), 50);

	c->setPos(Vector2d(10, 5));
	EXPECT_EQ(horse.getPos(), Vector2d(10, 5));
	// The same position again moves nothing.
	horse.setPos(Vector2d(40, 40));
	c->setPos(Vector2d(10, 5));
	EXPECT_EQ(horse.getPos(), Vector2d(40, 40));

	horse.removeDriver(c);
	EXPECT_EQ(c->getIntersectionPolys(), own);
	EXPECT_EQ(c->getOuterMouseOverPolys(), ownMouse);
	EXPECT_EQ(c->getTalkDistance(nullptr), 25);
}

} // namespace
