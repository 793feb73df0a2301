#pragma once

// Fixture of the walking and movement tests: characters stood in a level of the real element
// engine and taken out of it again before they go, frames of a chosen length on the fake
// clock, and a vehicle whose movement the test sets.

#include "characters_testutil.h"

#include "game/characters/statewalking.h"
#include "game/characters/weapon.h"
#include "game/economy/vehicleelement.h"
#include "toolkit/geometry/convexpolygons.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace walktest {

// A vehicle standing or moving as the test says, with a square shape of half side 20 and no
// driver of its own (getDriver answers the character set).
class TestVehicle : public VehicleElement {
public:
	TestVehicle() : VehicleElement(nullptr)
	{
		auto* p = new OvGUI::ConvexPolygon();
		p->createRect(-20, -20, 20, 20);
		shape.add(p);
		auto* r = new OvGUI::ConvexPolygon();
		r->createRect(-40, -90, 40, 10);
		mouseOver.add(r);
	}
	int getExtentX1() override { return int(pos.x) - 20; }
	int getExtentX2() override { return int(pos.x) + 20; }
	int getExtentY1() override { return int(pos.y) - 20; }
	int getExtentY2() override { return int(pos.y) + 20; }
	void draw(OvGUI::Window*) override {}
	OvGUI::ConvexPolygons* getIntersectionPolys() override { return &shape; }
	OvGUI::ConvexPolygons* getOuterMouseOverPolys() override { return &mouseOver; }
	OvGUI::ConvexPolygons* getInnerMouseOverPolys() override { return &mouseOver; }
	OvGUI::ConvexPolygons* getHighlightMouseOverPolys() override { return &mouseOver; }
	OvGUI::ConvexPolygons* getIntersectionPolysForCharToUse() override { return &shape; }
	int getMaxPassengers() override { return 0; }
	int getNumPassengers() override { return 0; }
	bool getDriverAllowed() override { return true; }
	bool hasDriver() override { return driver != nullptr; }
	CharacterElement* getDriver() override { return driver; }
	bool addDriver(CharacterElement* c) override
	{
		driver = c;
		c->setDrivingVehicle(this);
		return true;
	}
	bool removeDriver(CharacterElement* c) override
	{
		if (c != driver)
			return false;
		driver = nullptr;
		c->setDrivingVehicle(nullptr);
		return true;
	}
	bool addPassenger(CharacterElement*) override { return false; }
	bool removePassenger(CharacterElement*) override { return false; }
	void messageTileCollision() override {}
	double getWalkAnimSpeedMult() override { return 1; }
	double getCharPieceOffsetY() override { return -35; }
	double getSpeed() override { return 200; }
	bool isMoving() override { return moving; }
	void goToPoint(int, int) override {}
	void getAwayFromPoint(int, int) override {}

	bool moving = false;
	CharacterElement* driver = nullptr;
	OvGUI::ConvexPolygons shape;
	OvGUI::ConvexPolygons mouseOver;
};

class WalkingTest : public chartest::CharactersTest {
protected:
	void SetUp() override
	{
		chartest::CharactersTest::SetUp();
		town = level();
	}
	void TearDown() override
	{
		for (CharacterElement* c : placed)
			c->setLevel(nullptr, OvGUI::Vector2d(0, 0));
		placed.clear();
		owned.clear();
		town.reset();
		chartest::CharactersTest::TearDown();
	}

	// A character standing in the town at (x, y), without an AI script; the fixture takes
	// it out of the level before the level goes.
	CharacterElement* stand(double x, double y, bool player = false)
	{
		owned.push_back(std::make_unique<CharacterElement>(nullptr));
		CharacterElement* c = owned.back().get();
		c->setHasAIScript(false);
		c->setPlayer(player);
		c->setLevel(town.get(), OvGUI::Vector2d(x, y));
		placed.push_back(c);
		return c;
	}
	static StateMessages* queue() { return StateMessages::instance(); }
	// The walk request carried out: c walks to (x, y).
	static StateWalking* walkTo(CharacterElement* c, double x, double y)
	{
		queue()->walkToPoint(c, x, y);
		queue()->processMessages();
		return c->getStateWalking();
	}
	// One frame of ms milliseconds: the clock, then each character's whole update.
	void step(uint32_t ms, std::vector<CharacterElement*> const& who)
	{
		frame(ms);
		for (CharacterElement* c : who)
			c->update();
	}
	static double dt() { return OvGUI::Timer::instance()->getDeltaT(); }
	static void giveSword(CharacterElement* c)
	{
		c->takeMeleeWeapon(new Weapon(c, nullptr, Weapon::kMeleeKind));
	}

	std::unique_ptr<Level> town;
	std::vector<CharacterElement*> placed;
	std::vector<std::unique_ptr<CharacterElement>> owned;
};

} // namespace walktest
