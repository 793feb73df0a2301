// The walks to things and their arrival: a pick-up taken within 30 even before the path
// ends, a vehicle mounted within 40, a chair sat on from its access point, a click object
// used only from within 20 of its access point, a door tried from its outer access point
// (the lock's refusal turns the player to the door; others pass and go in), riders getting
// off on the way, and pick-ups and vehicles that leave play ending the walks aimed at them.
// Walks are short and clear, so that they go straight.
#include "doorwalk_testutil.h"

#include "game/objects/chairelement.h"
#include "game/objects/chairtype.h"
#include "game/objects/clickobjectelement.h"
#include "game/objects/clickobjectelementdef.h"
#include "game/story/scriptmanager.h"
#include "toolkit/files/utils.h"
#include "toolkit/files/xmlelement.h"

#include <lua.hpp>

#include <gtest/gtest.h>

#include <functional>

namespace {

using doorwalktest::TestPickUp;
using OvGUI::Vector2d;
using walktest::TestVehicle;

class WalkKindsTest : public doorwalktest::DoorWalkTest {};

template <class T>
T* only(std::vector<StateMessage*> const& queued)
{
	return queued.size() == 1 ? dynamic_cast<T*>(queued[0]) : nullptr;
}

TEST_F(WalkKindsTest, APickUpIsTakenWithin30OrAtThePathsEnd)
{
	struct Case {
		char const* what;
		Vector2d pickUp;
		bool player;
		int maxFrames; // frames of 20 ms before the pick-up must be taken
	};
	Case const cases[] = {
		// On the very first frame, though the path has 30 more units to go.
		{"within 30 at the start", {29, 0}, false, 1},
		{"the player, close by", {0, 25}, true, 1},
		// 200 at 70 units a second: taken once 30 remain, well before the end.
		{"farther: walked to", {200, 0}, false, 200},
	};
	for (Case const& k : cases) {
		SCOPED_TRACE(k.what);
		CharacterElement* c = person(0, 0, k.player);
		TestPickUp pickUp(k.pickUp);
		TestPickUp other(Vector2d(500, 500));
		queue()->pickUpWalk(c, &pickUp);
		queue()->processMessages();
		EXPECT_EQ(c->getStateWalking()->getGenericTarget(), &pickUp);
		auto queued = stepUntilQueued(c, 20, k.maxFrames);
		ASSERT_NE(only<StateMessageIdle>(queued), nullptr);
		EXPECT_TRUE(pickUp.getDeleteMe());
		EXPECT_FALSE(other.getDeleteMe());
		EXPECT_LE(OvGUI::distanceBetweenPoints(c->getPos(), k.pickUp), 30.0 + 1e-9);
		// The walk let go of the pick-up as it went.
		EXPECT_EQ(c->getStateWalking()->getGenericTarget(), nullptr);
		queue()->processMessages();
		EXPECT_EQ(c->getStateType(), kStateIdle);
	}
}

TEST_F(WalkKindsTest, APickUpThatGoesEndsEveryWalkToItAndItsQueuedRequests)
{
	CharacterElement* a = person(0, 0);
	CharacterElement* b = person(0, 100);
	CharacterElement* late = person(0, 200);
	TestPickUp pickUp(Vector2d(300, 0));
	queue()->pickUpWalk(a, &pickUp);
	queue()->pickUpWalk(b, &pickUp);
	queue()->processMessages();
	queue()->pickUpWalk(late, &pickUp);
	// Another character takes it from the ground.
	person(300, 10)->groundToInventory(&pickUp);
	EXPECT_TRUE(queue()->getMessages().empty());
	for (CharacterElement* c : {a, b}) {
		ASSERT_NE(c->getStateWalking(), nullptr);
		EXPECT_EQ(c->getStateWalking()->getGenericTarget(), nullptr);
	}
	step(20, {a, b, late});
	EXPECT_EQ(a->getStateType(), kStateIdle);
	EXPECT_EQ(b->getStateType(), kStateIdle);
	EXPECT_EQ(late->getStateType(), kStateIdle);
	EXPECT_EQ(late->getPos(), Vector2d(0, 200));
}

TEST_F(WalkKindsTest, AVehicleIsMountedWithin40AndARiderGetsOffNearItsTarget)
{
	// Mounting: the target takes the walker as its driver once 40 remain.
	CharacterElement* c = person(0, 0);
	TestVehicle horse;
	horse.setPos(Vector2d(150, 0));
	queue()->mountVehicleWalk(c, &horse);
	queue()->processMessages();
	auto queued = stepUntilQueued(c, 20, 200);
	ASSERT_NE(only<StateMessageIdle>(queued), nullptr);
	EXPECT_EQ(horse.getDriver(), c);
	queue()->processMessages();

	// Riding the first to a second vehicle: off under 100 from it, on foot the rest.
	TestVehicle other;
	other.setPos(Vector2d(-300, 0));
	queue()->mountVehicleWalk(c, &other);
	queue()->processMessages();
	double offAt = -1;
	for (int i = 0; i < 400 && queue()->getMessages().empty(); ++i) {
		frame(20);
		c->getActiveState()->update();
		if (offAt < 0 && !c->getDrivingVehicle())
			offAt = OvGUI::distanceBetweenPoints(c->getPos(), other.getPos());
	}
	EXPECT_EQ(horse.getDriver(), nullptr);
	EXPECT_EQ(other.getDriver(), c);
	EXPECT_LT(offAt, 100.0);
	EXPECT_GT(offAt, 95.0);
	queue()->processMessages();
	c->removeFromVehicle();

	// A vehicle that leaves play ends the walks to it.
	auto gone = std::make_unique<TestVehicle>();
	gone->setPos(Vector2d(0, 300));
	queue()->mountVehicleWalk(c, gone.get());
	queue()->processMessages();
	step(20, {c});
	ASSERT_EQ(c->getStateWalking()->getGenericTarget(), gone.get());
	gone.reset();
	EXPECT_EQ(c->getStateWalking()->getGenericTarget(), nullptr);
	step(20, {c});
	EXPECT_EQ(c->getStateType(), kStateIdle);
}

TEST_F(WalkKindsTest, ASitWalkEndsAtTheChairsAccessPointWithASitRequest)
{
	file("chairtypes.xml", "<chairtypes/>");
	OvGUI::XmlElement def("chairtype");
	def.setAttribute("name", "stool");
	def.setAttribute("accesspointx", 0);
	def.setAttribute("accesspointy", 30);
	ChairType stool;
	stool.readXML(def);
	ChairElement chair(&stool, game.get());
	chair.setPos(Vector2d(200, 0));
	chair.setLevel(town.get());

	struct Case {
		char const* what;
		bool riding;
	};
	Case const cases[] = {{"on foot", false}, {"riding", true}};
	for (Case const& k : cases) {
		SCOPED_TRACE(k.what);
		CharacterElement* c = person(0, 30);
		TestVehicle horse;
		horse.setPos(c->getPos());
		if (k.riding)
			horse.addDriver(c);
		queue()->sitWalk(c, &chair);
		queue()->processMessages();
		double offAt = -1;
		std::vector<StateMessage*> queued;
		for (int i = 0; i < 400 && queued.empty(); ++i) {
			queued = stepUntilQueued(c, 20, 1);
			if (offAt < 0 && !c->getDrivingVehicle())
				offAt = OvGUI::distanceBetweenPoints(c->getPos(), chair.getAccessPoint());
		}
		auto* sit = only<StateMessageSitting>(queued);
		ASSERT_NE(sit, nullptr);
		EXPECT_EQ(sit->chair, &chair);
		EXPECT_LT(OvGUI::distanceBetweenPoints(c->getPos(), Vector2d(200, 30)), 1.0);
		if (k.riding) {
			EXPECT_LT(offAt, 100.0);
			EXPECT_GT(offAt, 90.0);
		}
		queue()->idle(c);
		queue()->processMessages();
	}
}

TEST_F(WalkKindsTest, AClickObjectIsUsedOnlyFromWithin20OfItsAccessPoint)
{
	scripts("used = ''\n"
	        "function useWell(id, param2, name) used = used .. id .. '/' .. param2 .. '/' .. name .. ';' end\n");
	ScriptManager::instance();
	OvGUI::XmlElement defXml("clickobjectdef");
	defXml.setAttribute("name", "well");
	defXml.setAttribute("activatefunction", "useWell");
	defXml.setAttribute("accesspointx", 0);
	defXml.setAttribute("accesspointy", 40);
	defXml.setAttribute("groundpointx", 0);
	defXml.setAttribute("groundpointy", 5);
	ClickObjectElementDef def;
	def.readXML(defXml);
	OvGUI::XmlElement objectXml("clickobject");
	objectXml.setAttribute("posx", 250);
	objectXml.setAttribute("posy", 0);
	objectXml.setAttribute("name", "townwell");
	objectXml.setAttribute("param2", "bucket");
	ClickObjectElement well(&def, game.get());
	well.readXML(objectXml);
	well.setClickObjectID(7);

	auto used = [] {
		lua_State* L = ScriptManager::instance()->getState();
		lua_getglobal(L, "used");
		std::string text = lua_tostring(L, -1);
		lua_pop(L, 1);
		return text;
	};

	// Reached: used once, the walker idle and facing the object's ground point (up).
	CharacterElement* c = person(250, 200);
	queue()->clickObjectWalk(c, &well);
	queue()->processMessages();
	auto queued = stepUntilQueued(c, 20, 400);
	ASSERT_NE(only<StateMessageIdle>(queued), nullptr);
	EXPECT_EQ(used(), "7/bucket/townwell;");
	EXPECT_LE(OvGUI::distanceBetweenPoints(c->getPos(), Vector2d(250, 40)), 20.0);
	EXPECT_EQ(c->getFacingDirection(), 6);
}

TEST_F(WalkKindsTest, ALockedDoorTurnsThePlayerToItAndOthersPassIntoIt)
{
	DoorElement* front = door("doortop", town.get(), 300, 0);
	front->setPermanentlyLocked(true);
	ASSERT_FALSE(front->isOpen());

	// The player: stopped at the outer access point, facing the door, with the refusal.
	CharacterElement* hero = person(300, 200, true);
	queue()->openDoorWalk(hero, front);
	queue()->processMessages();
	auto queued = stepUntilQueued(hero, 20, 400);
	ASSERT_NE(only<StateMessageIdle>(queued), nullptr);
	EXPECT_LE(OvGUI::distanceBetweenPoints(hero->getPos(), front->getAccessPointOut(hero)), 1.0);
	EXPECT_EQ(hero->getFacingDirection(), 6); // up, into a door in a back wall
	EXPECT_EQ(heard("doorlocked"), 1);
	EXPECT_FALSE(front->isOpen());
	queue()->processMessages();
	EXPECT_EQ(hero->getLevel(), town.get());

	// Anyone else: the door opens (with its sound where the camera hears it) and the walker
	// goes into it, out of the town.
	CharacterElement* maid = person(300, 200);
	queue()->openDoorWalk(maid, front);
	queue()->processMessages();
	queued = stepUntilQueued(maid, 20, 400);
	auto* in = only<StateMessageWalkThroughDoor>(queued);
	ASSERT_NE(in, nullptr);
	EXPECT_TRUE(in->goingIn);
	EXPECT_TRUE(front->isOpen());
	EXPECT_EQ(heard("opendoor"), 1);
	EXPECT_EQ(maid->getInDoor(), front);
	EXPECT_EQ(maid->getLevel(), nullptr);
	EXPECT_EQ(maid->getFunctionalLevel(), town.get());
	queue()->processMessages();
	EXPECT_EQ(maid->getStateType(), kStateWalkThroughDoor);
}

TEST_F(WalkKindsTest, AnUnlockedLockLetsThePlayerThroughALockedOneStopsIt)
{
	DoorElement* gate = door("doorbottom", town.get(), 0, 0);
	// The session's first lock, made at its start, holds the gate.
	DoorLock* lock = game->getDoorLockManager()->getLock(0);
	ASSERT_NE(lock, nullptr);
	lock->addDoor(gate);
	struct Case {
		char const* what;
		bool locked;
		bool player;
		bool passes;
		bool triggers;
	};
	Case const cases[] = {
		{"locked, the player", true, true, false, true},
		{"locked, anyone else", true, false, true, false},
		{"unlocked, the player", false, true, true, false},
	};
	for (Case const& k : cases) {
		SCOPED_TRACE(k.what);
		lock->setLocked(k.locked);
		bool const before = lock->wasTriggered();
		CharacterElement* c = person(0, -150, k.player);
		queue()->openDoorWalk(c, gate);
		queue()->processMessages();
		auto queued = stepUntilQueued(c, 20, 400);
		ASSERT_EQ(queued.size(), 1u);
		EXPECT_EQ(dynamic_cast<StateMessageWalkThroughDoor*>(queued[0]) != nullptr, k.passes);
		EXPECT_EQ(lock->wasTriggered() && !before, k.triggers);
		// No text and sound of a permanently locked door: the lock reacts on its own.
		EXPECT_EQ(heard("doorlocked"), 0);
		queue()->processMessages();
		c->setLevel(nullptr, Vector2d(0, 0));
	}
}

TEST_F(WalkKindsTest, ARiderGetsOffBeforeADoorOrAClickObject)
{
	DoorElement* gate = door("doortop", town.get(), 0, 0);
	OvGUI::XmlElement defXml("clickobjectdef");
	defXml.setAttribute("name", "lever");
	defXml.setAttribute("accesspointy", 20);
	ClickObjectElementDef def;
	def.readXML(defXml);
	ClickObjectElement lever(&def, game.get());
	lever.setPos(Vector2d(500, 0));
	struct Case {
		char const* what;
		std::function<void(CharacterElement*)> order;
		Vector2d goal;   // what the distance is measured to
		double offUnder; // the distance under which the rider gets off
	};
	Case const cases[] = {
		{"door", [&](CharacterElement* c) { queue()->openDoorWalk(c, gate); },
			gate->getAccessPointOut(nullptr), 120},
		{"click object", [&](CharacterElement* c) { queue()->clickObjectWalk(c, &lever); },
			lever.getAccessPoint(), 100},
	};
	for (Case const& k : cases) {
		SCOPED_TRACE(k.what);
		CharacterElement* c = person(k.goal.x, k.goal.y + 300);
		TestVehicle horse;
		horse.setPos(c->getPos());
		horse.addDriver(c);
		k.order(c);
		queue()->processMessages();
		double offAt = -1;
		for (int i = 0; i < 400 && offAt < 0; ++i) {
			frame(20);
			c->getActiveState()->update();
			if (!c->getDrivingVehicle())
				offAt = OvGUI::distanceBetweenPoints(c->getPos(), k.goal);
		}
		EXPECT_LT(offAt, k.offUnder);
		EXPECT_GT(offAt, k.offUnder - 5);
		c->removeFromVehicle();
		queue()->idle(c);
		queue()->processMessages();
	}
}

} // namespace
