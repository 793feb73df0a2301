// Mission markers across levels: the door route on a chain of three levels as the player goes
// through its doors (or another door), the footprint trail laid only 150 or more from its end
// and its fade, what the marker draws (image, place, alpha with the distance, the small image,
// the screen edges), and targets that go while a marker holds them.
#include "game/characters/doorwalk_testutil.h"

#include "game/characters/breadcrumbpathfinder.h"
#include "game/economy/horseelement.h"
#include "game/levels/options.h"
#include "game/story/missionmarker.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/pictures/sprites_testutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using OvGUI::Vector2d;

char const kMarkerMaps[] = R"(<imagemaps>
  <imagemap name="markers" width="64" height="64">
    <cell name="marker" x1="0" y1="0" x2="20" y2="30"/>
    <cell name="marker_small" x1="20" y1="0" x2="30" y2="14"/>
  </imagemap>
</imagemaps>
)";

class MarkerRouteTest : public doorwalktest::DoorWalkTest {
protected:
	void SetUp() override
	{
		DoorWalkTest::SetUp();
		cellar = level();
		// town <-> interior <-> cellar, and a second way from the interior back to the town.
		std::tie(townToInterior, interiorToTown) =
			passage(town.get(), {400, 300}, interior.get(), {100, 100});
		std::tie(interiorToCellar, cellarToInterior) =
			passage(interior.get(), {500, 100}, cellar.get(), {50, 50});
		backDoor = door("doortop", interior.get(), 100, 400);
		backDoor->setDestinationLevel(town.get());
		backDoor->setDestinationPosX(50);
		backDoor->setDestinationPosY(50);
		interior->addDoor(backDoor);
		window.setSpriteLeft(0);
		window.setSpriteTop(0);
	}
	void TearDown() override
	{
		for (auto const& c : owned)
			c->setLevel(nullptr, Vector2d(0, 0));
		OvGUI::ImageMaps::deleteInstance();
		Options::deleteInstance();
		recording.reset();
		DoorWalkTest::TearDown();
		cellar.reset();
	}
	void pictures()
	{
		recording = std::make_unique<spritetest::Recording>();
		// Read again with the marker cells: nothing of the fixture holds a cell yet.
		OvGUI::ImageMaps::deleteInstance();
		file("graphics/imagemaps.xml", kMarkerMaps);
		OvGUI::ImageMaps::instance()->get("markers")->setPictureTexture(
			TTexture::Create(64, 64, true));
	}
	// One 40 ms frame of the marker.
	void tick(MissionMarker& m, CharacterElement* player)
	{
		frame(40);
		m.update(player, 0);
	}
	std::vector<spritetest::Quad> drawn(MissionMarker& m, CharacterElement* player, Level* l)
	{
		recording->rec->Clear();
		m.drawInLevel(player, &window, l);
		return recording->quads();
	}
	std::string route(MissionMarker const& m)
	{
		std::string out;
		for (DoorElement* d : m.getDoorRoute())
			out += d == townToInterior     ? "townToInterior "
			     : d == interiorToCellar ? "interiorToCellar "
			                             : "other ";
		return out;
	}

	std::unique_ptr<Level> cellar;
	DoorElement* townToInterior = nullptr;
	DoorElement* interiorToTown = nullptr;
	DoorElement* interiorToCellar = nullptr;
	DoorElement* cellarToInterior = nullptr;
	DoorElement* backDoor = nullptr;
	std::unique_ptr<spritetest::Recording> recording;
};

TEST_F(MarkerRouteTest, TheRouteDropsEachDoorPassedAndIsRebuiltAfterAnotherDoor)
{
	CharacterElement* hero = person(100, 300, true);
	MissionMarker marker(true, "", "m");
	marker.setPosition(Vector2d(300, 60), cellar.get());
	marker.setTargetMission(true);
	tick(marker, hero);
	EXPECT_EQ(route(marker), "townToInterior interiorToCellar ");
	// The marker stands on the first door and the trail leads to where one goes in by it.
	Vector2d pos(0, 0), point(0, 0), trailEnd(0, 0);
	ASSERT_TRUE(marker.getPointToPos(pos, point, true));
	EXPECT_EQ(pos, townToInterior->getReticlePos());
	EXPECT_EQ(point, townToInterior->getMarkerArrowPos());
	EXPECT_FALSE(marker.getPointToPos(pos, point, false)) << "only the target follows doors";
	ASSERT_TRUE(marker.getBreadcrumbTarget(trailEnd));
	EXPECT_EQ(trailEnd, townToInterior->getAccessPointOut(nullptr));
	Vector2d dir(0, 0);
	ASSERT_TRUE(marker.getBestDirectionFromCharacter(hero, dir));
	EXPECT_NEAR(dir.x, 1, 1e-9);

	// Through the first door: it is dropped and the marker moves on to the second.
	hero->setLevel(interior.get(), Vector2d(100, 120));
	tick(marker, hero);
	EXPECT_EQ(route(marker), "interiorToCellar ");
	ASSERT_TRUE(marker.getPointToPos(pos, point, true));
	EXPECT_EQ(point, interiorToCellar->getMarkerArrowPos());

	// Out by the back door instead of the route's: the route is made again from the town.
	hero->setLevel(town.get(), Vector2d(50, 50));
	tick(marker, hero);
	EXPECT_EQ(route(marker), "townToInterior interiorToCellar ");

	// In the target's level there is no route; the target itself is pointed at.
	hero->setLevel(cellar.get(), Vector2d(60, 60));
	tick(marker, hero);
	EXPECT_EQ(route(marker), "");
	ASSERT_TRUE(marker.getPointToPos(pos, point, false));
	EXPECT_EQ(pos, Vector2d(300, 60));

	// A target moved to a level no door leads to: no route, as if it were here.
	auto island = level();
	marker.setPosition(Vector2d(1, 1), island.get());
	tick(marker, hero);
	EXPECT_EQ(route(marker), "");
	marker.forceGenerateDoorList();
	EXPECT_EQ(route(marker), "");
}

TEST_F(MarkerRouteTest, ATrailIsLaidOnlyFrom150AwayAndFadesIn)
{
	CharacterElement* hero = person(100, 300, true);
	struct Case {
		double targetX;
		bool trail;
	};
	for (Case c : {Case{100, false}, Case{249.9, false}, Case{250, true}, Case{700, true}}) {
		SCOPED_TRACE(c.targetX);
		MissionMarker marker(true, "", "m");
		marker.setPosition(Vector2d(c.targetX, 300), town.get());
		marker.setTargetMission(true);
		tick(marker, hero);
		EXPECT_EQ(marker.getTrail() != nullptr, c.trail);
	}

	// Near the target there is none; stepping back to 150 starts one, which fades in over
	// half a second.
	MissionMarker marker(true, "", "m");
	marker.setPosition(Vector2d(400, 300), town.get());
	marker.setTargetMission(true);
	hero->setPos(Vector2d(300, 300));
	tick(marker, hero);
	EXPECT_EQ(marker.getTrail(), nullptr);
	hero->setPos(Vector2d(250, 300));
	tick(marker, hero);
	ASSERT_NE(marker.getTrail(), nullptr);
	EXPECT_EQ(marker.getTrail()->getBreadcrumbsInLevel(), town.get());
	EXPECT_EQ(marker.getTrailAlpha(), 0);
	std::string alphas;
	for (int i = 0; i < 7; ++i) {
		tick(marker, hero);
		alphas += std::to_string(std::lround(marker.getTrailAlpha() * 100)) + " ";
	}
	EXPECT_EQ(alphas, "8 16 24 32 40 48 56 ");

	// The target goes to the cellar: the route changes, the trail is laid to the first door
	// and the old one fades out in half a second.
	BreadcrumbPathfinder* first = marker.getTrail();
	marker.setPosition(Vector2d(300, 60), cellar.get());
	tick(marker, hero);
	EXPECT_EQ(marker.getOldTrail(), first);
	EXPECT_EQ(marker.getOldTrailAlpha(), 1.0);
	ASSERT_NE(marker.getTrail(), nullptr);
	for (int i = 0; i < 12; ++i)
		tick(marker, hero);
	EXPECT_EQ(marker.getOldTrail(), first) << "at 0.04";
	tick(marker, hero);
	EXPECT_EQ(marker.getOldTrail(), nullptr);
	EXPECT_EQ(marker.getOldTrailAlpha(), 0);

	// The trail is drawn only while the footprint guide is shown, in the player's level.
	Options::instance()->setFootprintGuideVisible(false);
	marker.drawBreadcrumbsInLevel(hero, &window, town.get());
	EXPECT_TRUE(marker.getTrail()->getLastPrints().empty());
	Options::instance()->setFootprintGuideVisible(true);
	marker.drawBreadcrumbsInLevel(hero, &window, cellar.get());
	EXPECT_TRUE(marker.getTrail()->getLastPrints().empty());
	marker.drawBreadcrumbsInLevel(hero, &window, town.get());
	EXPECT_FALSE(marker.getTrail()->getLastPrints().empty());

	// No longer the target: both trails go.
	marker.setTargetMission(false);
	tick(marker, hero);
	EXPECT_EQ(marker.getTrail(), nullptr);
}

TEST_F(MarkerRouteTest, TheMarkerStandsOnItsPointAndFadesAsThePlayerComesNear)
{
	pictures();
	CharacterElement* hero = person(0, 300, true);
	// Alpha 0.1 + 0.9 x clamp((d - 50) / 250) times 0.7, yellow, normal blending.
	struct Case {
		double distance;
		double alpha;
	};
	for (Case c : {Case{0, 0.07}, Case{50, 0.07}, Case{175, 0.385}, Case{300, 0.7},
			 Case{600, 0.7}}) {
		SCOPED_TRACE(c.distance);
		MissionMarker marker(true, "", "m");
		marker.setPosition(Vector2d(c.distance, 300), town.get());
		marker.setTargetMission(true);
		auto quads = drawn(marker, hero, town.get());
		ASSERT_EQ(quads.size(), 1u);
		EXPECT_NEAR(quads[0].alpha, c.alpha * 255, 1);
		EXPECT_EQ(quads[0].colour.Red(), 255);
		EXPECT_EQ(quads[0].colour.Green(), 255);
		EXPECT_EQ(quads[0].colour.Blue(), 0);
		EXPECT_EQ(quads[0].blend, 0);
		// The 20 x 30 image stands on the point, centred.
		EXPECT_NEAR(quads[0].left, c.distance - 10, 1e-6);
		EXPECT_NEAR(quads[0].top, 270, 1e-6);
		EXPECT_NEAR(quads[0].width, 20, 1e-6);
	}

	// Drawn while any of the image overlaps the 800 x 600 screen.
	struct Edge {
		double x, y;
		bool drawn;
	};
	for (Edge e : {Edge{-10, 300, true}, Edge{-11, 300, false}, Edge{810, 300, true},
			 Edge{811, 300, false}, Edge{400, 0, true}, Edge{400, -1, false},
			 Edge{400, 630, true}, Edge{400, 631, false}}) {
		SCOPED_TRACE(std::to_string(e.x) + "," + std::to_string(e.y));
		MissionMarker marker(true, "", "m");
		marker.setPosition(Vector2d(e.x, e.y), town.get());
		EXPECT_EQ(drawn(marker, hero, town.get()).size(), e.drawn ? 1u : 0u);
	}

	// The small image while markers crowd, unless the marker stands on a door; the bob
	// lifts the target marker's image.
	MissionMarker small(true, "", "m");
	small.setPosition(Vector2d(400, 300), town.get());
	small.setSmallMarker(true);
	auto quads = drawn(small, hero, town.get());
	ASSERT_EQ(quads.size(), 1u);
	EXPECT_NEAR(quads[0].width, 10, 1e-6);
	EXPECT_NEAR(quads[0].top, 286, 1e-6);
	small.setTargetMission(true);
	tick(small, hero);
	tick(small, hero); // bob 0.8
	quads = drawn(small, hero, town.get());
	ASSERT_EQ(quads.size(), 1u);
	EXPECT_NEAR(quads[0].top, 287, 1e-6);

	// In another level: a marker that is not the target is not drawn; the target marker
	// stands on the route's first door with the large image.
	MissionMarker away(true, "", "m");
	away.setPosition(Vector2d(300, 60), cellar.get());
	away.setSmallMarker(true);
	tick(away, hero);
	EXPECT_TRUE(drawn(away, hero, town.get()).empty());
	away.setTargetMission(true);
	quads = drawn(away, hero, town.get());
	ASSERT_EQ(quads.size(), 1u);
	Vector2d arrow = townToInterior->getMarkerArrowPos();
	EXPECT_NEAR(quads[0].left, arrow.x - 10, 1e-6);
	EXPECT_NEAR(quads[0].top, arrow.y - 30, 1e-6);
	EXPECT_TRUE(drawn(away, hero, cellar.get()).empty()) << "only in the player's level";
	EXPECT_TRUE(drawn(away, nullptr, town.get()).empty());
}

// The screen position saturates at the end of the int range; the marker's size taken off it
// overflowed once (caught by the sanitizer build). Off the screen, nothing is drawn, bobbing or
// not; the same marker near the player is.
TEST_F(MarkerRouteTest, AMarkerFarBeyondTheScreensIntRangeIsLeftOutWithoutOverflow)
{
	pictures();
	CharacterElement* hero = person(0, 300, true);
	for (double far : {-3e9, 3e9}) {
		SCOPED_TRACE(far);
		MissionMarker marker(true, "", "m");
		marker.setPosition(Vector2d(far, far), town.get());
		marker.setTargetMission(true);
		tick(marker, hero);
		EXPECT_TRUE(drawn(marker, hero, town.get()).empty());
		marker.setPosition(Vector2d(400, 300), town.get());
		EXPECT_EQ(drawn(marker, hero, town.get()).size(), 1u) << "near, the same marker shows";
	}
}

TEST_F(MarkerRouteTest, ATargetThatGoesLeavesNoMarkerHoldingIt)
{
	CharacterElement* hero = person(0, 300, true);
	// A vehicle deleted while a marker points at it makes the marker done.
	auto horse = std::make_unique<HorseElement>(nullptr);
	horse->setLevel(town.get());
	horse->setPos(Vector2d(300, 300));
	MissionMarker marker(true, "", "m");
	marker.setVehicle(horse.get());
	ASSERT_EQ(horse->getMissionMarkers().size(), 1u);
	horse.reset();
	EXPECT_TRUE(marker.isDone());
	Vector2d pos(0, 0), point(0, 0);
	EXPECT_FALSE(marker.getPointToPos(pos, point, true));
	tick(marker, hero);

	// So does a pick-up, and a character.
	for (int kind = 0; kind < 2; ++kind) {
		SCOPED_TRACE(kind);
		MissionMarker held(true, "", "m");
		if (kind == 0) {
			auto pickUp = std::make_unique<doorwalktest::TestPickUp>(Vector2d(200, 300));
			held.setPickUp(pickUp.get());
		} else {
			owned.push_back(std::make_unique<CharacterElement>(nullptr));
			CharacterElement* passer = owned.back().get();
			passer->setLevel(town.get(), Vector2d(200, 300));
			held.setCharacter(passer);
			passer->setLevel(nullptr, Vector2d(0, 0));
			owned.pop_back();
		}
		EXPECT_TRUE(held.isDone());
		EXPECT_FALSE(held.getPointToPos(pos, point, true));
		tick(held, hero);
	}

	// A marker aimed again leaves the lists of its earlier targets, so deleting it leaves
	// nothing pointing at it.
	CharacterElement* other = person(100, 300);
	auto horse2 = std::make_unique<HorseElement>(nullptr);
	auto aimed = std::make_unique<MissionMarker>(true, "", "m");
	aimed->setCharacter(other);
	aimed->setVehicle(horse2.get());
	EXPECT_TRUE(other->getMissionMarkers().empty());
	aimed->setPosition(Vector2d(0, 0), town.get());
	EXPECT_TRUE(horse2->getMissionMarkers().empty());
	aimed->setVehicle(horse2.get());
	aimed.reset();
	EXPECT_TRUE(horse2->getMissionMarkers().empty());
}

} // namespace
