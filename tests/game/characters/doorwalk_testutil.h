#pragma once

// Fixture of the walk-kind and door-passage tests: the walking fixture's town, a second level
// (the interior), a session assembled without init with the parts that walks to things and
// doors reach (characters, doors, door locks, active scripts, the camera, missions), door
// types of every kind, and a pick-up of our own.

#include "walking_testutil.h"

#include "game/economy/quietpickup_testutil.h"
#include "game/characters/charactermanager.h"
#include "game/characters/statewalkthroughdoor.h"
#include "game/characters/watchmanager.h"
#include "game/economy/pickupelement.h"
#include "game/objects/doorelement.h"
#include "game/objects/doorlockmanager.h"
#include "game/objects/doormanager.h"
#include "game/objects/doortype.h"
#include "game/objects/doortypes.h"
#include "game/objects/soundeffectsystem.h"
#include "game/objects/tsoundhelper.h"
#include "game/characters/camera.h"
#include "game/session/gamewindow.h"
#include "game/story/activescripts.h"
#include "game/story/missionmanager.h"
#include "support/logexpect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {
struct TestFileTag;
} // namespace
template <>
struct GameWindowTestAccessFor<TestFileTag> {
	static void start(GameWindow& g, Level* active)
	{
		g.characterManager = std::make_unique<CharacterManager>(&g);
		g.missionManager = std::make_unique<MissionManager>(&g);
		g.doorManager = std::make_unique<DoorManager>(&g);
		g.doorLockManager = std::make_unique<DoorLockManager>(&g);
		g.activeScripts = std::make_unique<ActiveScripts>();
		g.camera = std::make_unique<Camera>(&g);
		g.activeLevel = active;
		g.lastActiveLevel = active;
	}
	// A watch manager for the tests that watch characters; the others run without one.
	static WatchManager* addWatchManager(GameWindow& g)
	{
		g.watchManager = std::make_unique<WatchManager>(&g);
		return g.watchManager.get();
	}
	static void stop(GameWindow& g)
	{
		g.watchManager.reset();
		g.activeScripts.reset();
		g.doorLockManager.reset();
		g.doorManager.reset();
		g.characterManager.reset();
		g.missionManager.reset();
		g.camera.reset();
		g.activeLevel = nullptr;
		g.lastActiveLevel = nullptr;
	}
};
using GameWindowTestAccess = GameWindowTestAccessFor<TestFileTag>;

namespace doorwalktest {

using OvGUI::Vector2d;

// A pick-up lying at a point, with the element operations a walk to it needs.
class TestPickUp : public QuietPickUp {
public:
	explicit TestPickUp(Vector2d at) : at(at) {}
	Vector2d getPos() override { return at; }
	void setPos(Vector2d p) override { at = p; }
	Vector2d getVel() override { return Vector2d(0, 0); }
	double getAngle() override { return 0; }
	double getWidth() override { return 10; }
	double getHeight() override { return 10; }
	int getExtentX1() override { return int(at.x) - 5; }
	int getExtentX2() override { return int(at.x) + 5; }
	int getExtentY1() override { return int(at.y) - 5; }
	int getExtentY2() override { return int(at.y) + 5; }
	double getBiggerDim() override { return 10; }
	int getIntersectionType() override { return kIntersectNone; }
	void intersectAndAddToList(Element*, std::list<IntersectedElements*>&) override {}
	void doReaction(Element*, Vector2d) override {}
	OvGUI::ConvexPolygons* getIntersectionPolys() override { return nullptr; }
	double getDiameter() override { return 10; }
	double getRadius() override { return 5; }
	double getDrawPointY() override { return at.y; }
	void update() override {}
	void draw(OvGUI::Window*) override {}

	Vector2d at;
};

// Door types of every kind, named after it; the "m" ones are mirrored.
char const kDoorTypes[] = R"(<doortypes>
  <doortype name="doortop" type="doortop"/>
  <doortype name="doorbottom" type="doorbottom"/>
  <doortype name="stairstop" type="stairstop"/>
  <doortype name="stairstopm" type="stairstop" flipx="true"/>
  <doortype name="stairsbottom" type="stairsbottom"/>
  <doortype name="stairsbottomm" type="stairsbottom" flipx="true"/>
  <doortype name="boatbottom" type="boatbottom"/>
</doortypes>)";

class DoorWalkTest : public walktest::WalkingTest {
protected:
	struct Play {
		std::string effect;
		float volume;
	};

	void SetUp() override
	{
		walktest::WalkingTest::SetUp();
		interior = level();
		file("doortypes.xml", kDoorTypes);
		file("missions.xml", "<missions/>");
		file("sounds/soundeffects.xml", R"(<soundeffects>
  <sound name="opendoor"><sample filename="open"/></sound>
  <sound name="doorlocked"><sample filename="locked"/></sound>
  <sound name="neigh"><sample filename="neigh"/></sound>
</soundeffects>)");
		{
			TExpectLogErrors missing("No valid sound file found", TExpectLogErrors::kAnyNumber);
			SoundEffectSystem::instance();
		}
		SoundEffectSystem::setPlayListener([this](str const& effect, int, float volume, float) {
			plays.push_back({effect.c_str(), volume});
		});
		game = std::make_unique<GameWindow>();
		GameWindowTestAccess::start(*game, town.get());
		game->getMissionManager()->readXML();
		game->getDoorLockManager()->initAlwaysLockedDoors();
		game->getCamera()->setCameraTo(0, 0);
	}
	void TearDown() override
	{
		// Out of every door and level before the doors and levels go.
		for (auto const& c : owned)
			c->setLevel(nullptr, Vector2d(0, 0));
		placed.clear();
		owned.clear();
		doors.clear();
		GameWindowTestAccess::stop(*game);
		game.reset();
		SoundEffectSystem::setPlayListener({});
		SoundEffectSystem::deleteInstance();
		TSoundHelper::deleteInstance();
		DoorTypes::deleteInstance();
		interior.reset();
		walktest::WalkingTest::TearDown();
	}

	// A character of the session standing in the town.
	CharacterElement* person(double x, double y, bool player = false)
	{
		CharacterElement* c = stand(x, y, player);
		c->setGameWindow(game.get());
		return c;
	}
	// A door of the named type standing at (x, y) in the level.
	DoorElement* door(char const* typeName, Level* in, double x, double y)
	{
		DoorType* type = DoorTypes::instance()->getDoorTypeFromString(typeName);
		EXPECT_NE(type, nullptr) << typeName;
		doors.push_back(std::make_unique<DoorElement>(type, game.get()));
		DoorElement* d = doors.back().get();
		d->setLevel(in);
		d->setPos(Vector2d(x, y));
		return d;
	}
	// Two doors leading into each other.
	static void link(DoorElement* a, DoorElement* b)
	{
		a->setDestinationDoor(b);
		b->setDestinationDoor(a);
	}
	// A pair of doors leading into each other, both listed with their levels.
	std::pair<DoorElement*, DoorElement*> passage(Level* a, Vector2d atA, Level* b, Vector2d atB)
	{
		DoorElement* there = door("doortop", a, atA.x, atA.y);
		DoorElement* back = door("doorbottom", b, atB.x, atB.y);
		link(there, back);
		a->addDoor(there);
		b->addDoor(back);
		return {there, back};
	}
	// The requests the character's state queues in its next frames (up to maxFrames of ms
	// each), without carrying them out; empty when it queued none.
	std::vector<StateMessage*> stepUntilQueued(CharacterElement* c, uint32_t ms, int maxFrames)
	{
		for (int i = 0; i < maxFrames; ++i) {
			frame(ms);
			c->getActiveState()->update();
			if (!queue()->getMessages().empty()) {
				std::vector<StateMessage*> out;
				for (auto const& m : queue()->getMessages())
					out.push_back(m.get());
				return out;
			}
		}
		return {};
	}
	int heard(char const* effect) const
	{
		int n = 0;
		for (Play const& p : plays)
			n += p.effect == effect ? 1 : 0;
		return n;
	}

	std::unique_ptr<Level> interior;
	std::unique_ptr<GameWindow> game;
	std::vector<std::unique_ptr<DoorElement>> doors;
	std::vector<Play> plays;
};

} // namespace doorwalktest
