// The map screen in a running demo session on the fake clock: M opens it on the demo town's
// city map with the first mission's marker, the inn shows the town around its door, the
// player's marker pushes a marker off it the way it lies on the city map, a click on a marker
// makes it the target, and M goes back to the game. In England the harbour's city map shows
// the hero and the markers of both missions there, and the world map places them on the
// English shore.
#include "game/session/session_testutil.h"

#include "game/characters/charactermanager.h"
#include "game/characters/characterelement.h"
#include "game/screens/gamemapwindow.h"
#include "game/screens/vectormap.h"
#include "game/screens/mapmissionmarker.h"
#include "game/story/missionmanager.h"
#include "game/story/missionmarker.h"
#include "render/recordingrenderer.h"
#include "render/renderer.h"
#include "toolkit/widgets/togglebuttongroup.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using OvGUI::Vector2d;

class GameMapSessionTest : public sessiontest::DemoSessionTest {
protected:
	void SetUp() override
	{
		sessiontest::DemoSessionTest::SetUp();
		if (HasFatalFailure())
			return;
		map = Add(std::make_unique<GameMapWindow>(game));
		map->setVisible(false);
		// A new game: the hero by the inn, and the first mission's marker on its door.
		game->init(kProfile, "");
		// In front, as the start-up puts it when a session starts.
		game->setAlwaysActive(true);
		for (int i = 0; i < 60; ++i)
			Frame();
	}
	void key(int code)
	{
		Event(TEvent::kKeyDown, 0, 0, code);
		Event(TEvent::kKeyUp, 0, 0, code);
		Frame(20);
	}
	bool mapShown() { return map->isVisible() && map->isAlwaysActive(); }
	// The top-left corner of every draw in one drawing of the map in this colour.
	std::vector<Vector2d> drawnIn(TColor32 colour)
	{
		TRenderer::GetInstance()->BeginDraw(false);
		TRenderer::GetInstance()->Begin2d();
		mRecorder->Clear();
		map->draw();
		std::vector<Vector2d> found;
		for (auto const& r : mRecorder->GetRecords(TRecordingRenderer::kDrawVertices)) {
			if (r.mVertices.empty() || !(r.mVertices[0].mDiffuse == colour))
				continue;
			Vector2d corner(1e9, 1e9);
			for (TTransformedLitVert const& v : r.mVertices)
				corner = Vector2d(std::min(corner.x, double(v.mPos.x)),
					std::min(corner.y, double(v.mPos.y)));
			found.push_back(corner);
		}
		TRenderer::GetInstance()->End2d();
		TRenderer::GetInstance()->EndDraw(true);
		return found;
	}

	GameMapWindow* map = nullptr;
};

TEST_F(GameMapSessionTest, MOpensTheDemoTownsCityMapWithTheMissionsMarkerAndMGoesBack)
{
	ASSERT_FALSE(map->getVectorMaps().empty()) << "the session read the vector-maps folder";
	CharacterElement* hero = game->getPlayerCharacter();
	ASSERT_NE(hero, nullptr);
	key('M');
	ASSERT_TRUE(mapShown());
	EXPECT_FALSE(game->isVisible());
	VectorMap* city = map->getCurrentVectorMap();
	ASSERT_NE(city, nullptr) << hero->getPos().x << "," << hero->getPos().y << " in "
	                         << (hero->getLevel() ? hero->getLevel()->getFilename().c_str() : "-");
	EXPECT_EQ(city->getLevel(), game->getLevel("france"));
	EXPECT_EQ(map->getMapState(), GameMapWindow::kCityMap);
	EXPECT_TRUE(map->getZoomGroup()->isVisible());
	EXPECT_NE(map->getCityTitle(), nullptr);
	EXPECT_EQ(map->getPlayerCityPos(), city->levelToMapPos(hero->getPos()));
	EXPECT_EQ(map->getPlayerWorldPos(),
		GameMapWindow::levelToWorldMapPos(hero->getPos(), game->getLevel("france")));
	std::vector<MissionMarker*> markers;
	game->getMissionManager()->getMissionMarkers(markers);
	ASSERT_EQ(map->getMapMarkers().size(), markers.size());
	ASSERT_FALSE(markers.empty()) << "the first mission marks the inn's door";
	EXPECT_TRUE(map->getMapMarkers()[0]->getOnCityMap());
	// The zoom-out button shows the world map; M leaves from either.
	map->itemSelected(map->getZoomGroup(), 0);
	EXPECT_EQ(map->getMapState(), GameMapWindow::kWorldMap);
	key('M');
	EXPECT_FALSE(mapShown());
	EXPECT_TRUE(game->isVisible() && game->isAlwaysActive());
}

TEST_F(GameMapSessionTest, ThePlayersMarkerStandsOnItsPointBrighterWhilePointedAt)
{
	key('M');
	ASSERT_TRUE(mapShown());
	ASSERT_EQ(map->getMapState(), GameMapWindow::kCityMap);
	Vector2d const p = map->getPlayerCityPos();
	// The 16 x 24 pin stands with its bottom centre on the point.
	Vector2d const corner(std::trunc(map->getPixPosX() + p.x - 8),
		std::trunc(map->getPixPosY() + p.y - 24));
	auto const dim = drawnIn(TColor32(89, 89, 255, 204));
	ASSERT_EQ(dim.size(), 1u);
	EXPECT_EQ(dim[0], corner);
	// On its hover point, 10 above it.
	Event(TEvent::kMouseMove, int(map->getPixPosX() + p.x), int(map->getPixPosY() + p.y - 10));
	Frame(20);
	ASSERT_TRUE(map->isPlayerHovered());
	auto const bright = drawnIn(TColor32(165, 165, 255, 204));
	ASSERT_EQ(bright.size(), 1u);
	EXPECT_EQ(bright[0], corner);
}

TEST_F(GameMapSessionTest, InsideTheInnTheMapShowsTheTownAroundItsDoor)
{
	CharacterElement* hero = game->getPlayerCharacter();
	ASSERT_NE(hero, nullptr);
	Level* inn = game->getLevel("tarbesinn");
	ASSERT_NE(inn, nullptr);
	ASSERT_EQ(inn->getParentMapLevel(), game->getLevel("france"));
	game->getCharacterManager()->placeCharacter(hero, inn, 0, 0);
	Frame(20);
	key('M');
	ASSERT_TRUE(mapShown());
	Vector2d const door = inn->getParentMapPos();
	ASSERT_NE(map->getCurrentVectorMap(), nullptr);
	EXPECT_EQ(map->getPlayerCityPos(), map->getCurrentVectorMap()->levelToMapPos(door));
	EXPECT_EQ(map->getPlayerWorldPos(),
		GameMapWindow::levelToWorldMapPos(door, game->getLevel("france")));
}

TEST_F(GameMapSessionTest, AMarkerOnThePlayerMovesTheWayItLiesOnTheCityMap)
{
	key('M');
	ASSERT_TRUE(mapShown());
	VectorMap* city = map->getCurrentVectorMap();
	ASSERT_NE(city, nullptr);
	CharacterElement* hero = game->getPlayerCharacter();
	// A target 30 city-map pixels right of the hero, but drawn on the hero on the world map.
	Vector2d const there = hero->getPos() + Vector2d(city->levelToMapWidth(1) > 0
		? 30 / city->levelToMapWidth(1) : 0, 0);
	MissionMarker target(false, "over there", "elsewhere");
	target.setPosition(there, game->getLevel("france"));
	MapMissionMarker marker(&target, city);
	ASSERT_TRUE(marker.getOnCityMap());
	ASSERT_NEAR(marker.getCityMapPos().x - map->getPlayerCityPos().x, 30, 1);
	marker.setWorldMapPos(map->getPlayerWorldPos());
	// The session's own markers out of the way.
	for (auto const& m : map->getMapMarkers())
		m->setWorldMapPos(Vector2d(700, 100));
	map->nudgeIfMarkerOverlap(&marker, false);
	Vector2d const moved = marker.getWorldMapPos() - map->getPlayerWorldPos();
	EXPECT_NEAR(moved.x, 5.0, 1e-9);
	EXPECT_NEAR(moved.y, 0.0, 1e-9);
}

TEST_F(GameMapSessionTest, AClickOnAMarkerMakesItsMissionTheTarget)
{
	key('M');
	ASSERT_TRUE(mapShown());
	ASSERT_FALSE(map->getMapMarkers().empty());
	MapMissionMarker* marker = map->getMapMarkers()[0].get();
	MissionMarker* wanted = marker->getMissionMarker();
	// Another target first, so that the click shows.
	MissionMarker other(false, "elsewhere", "elsewhere");
	game->getMissionManager()->setTargetMissionMarker(&other);
	other.setTargetMission(true);
	wanted->setTargetMission(false);
	// A click on empty parchment changes nothing.
	Event(TEvent::kMouseMove, 790, 10);
	Frame(20);
	ASSERT_EQ(map->getHoveredMarker(), nullptr);
	Event(TEvent::kMouseDown, 790, 10);
	Event(TEvent::kMouseUp, 790, 10);
	// The toolkit input takes one queued button change a frame.
	for (int i = 0; i < 3; ++i)
		Frame(20);
	EXPECT_FALSE(wanted->isTargetMission());
	Vector2d const at = marker->getCityMapMouseoverPos() +
		Vector2d(map->getPixPosX(), map->getPixPosY());
	Event(TEvent::kMouseMove, int(at.x), int(at.y));
	Frame(20);
	ASSERT_EQ(map->getHoveredMarker(), marker);
	Event(TEvent::kMouseDown, int(at.x), int(at.y));
	Event(TEvent::kMouseUp, int(at.x), int(at.y));
	Frame(20);
	EXPECT_TRUE(wanted->isTargetMission());
	game->getMissionManager()->setTargetMissionMarker(wanted);
}

TEST_F(GameMapSessionTest, InEnglandTheMapShowsTheHarbourWithTheHeroAndBothMissionsMarkers)
{
	// On the quay with the letter, Marin's errand begun.
	Level* england = game->getLevel("england");
	ASSERT_NE(england, nullptr);
	CharacterElement* hero = game->getPlayerCharacter();
	run("setBoolean('demo_letter_given', true) setInventoryItem('letter', 1)");
	MissionManager* missions = game->getMissionManager();
	missions->activateMission("missionlondon1");
	missions->activateMission("missionmarin1");
	game->getCharacterManager()->placeCharacter(hero, england, 0, 250);
	for (int i = 0; i < 30; ++i)
		Frame(20);
	ASSERT_TRUE(missions->isMissionActive("missionlondon1"));
	ASSERT_TRUE(missions->isMissionActive("missionmarin1"));
	auto onPicture = [](Vector2d p) { return p.x > 0 && p.x < 800 && p.y > 0 && p.y < 600; };

	key('M');
	ASSERT_TRUE(mapShown());
	VectorMap* city = map->getCurrentVectorMap();
	ASSERT_NE(city, nullptr) << "no city map of the harbour";
	EXPECT_EQ(city->getLevel(), england);
	EXPECT_EQ(map->getMapState(), GameMapWindow::kCityMap);
	EXPECT_TRUE(map->getZoomGroup()->isVisible());
	EXPECT_TRUE(onPicture(map->getPlayerCityPos()));
	std::set<std::string> onCity;
	for (auto const& m : map->getMapMarkers()) {
		ASSERT_NE(m->getMissionMarker(), nullptr);
		if (m->getOnCityMap() && onPicture(m->getCityMapPos()))
			onCity.insert(m->getMissionMarker()->getMissionName().c_str());
	}
	EXPECT_EQ(onCity, (std::set<std::string>{"missionlondon1", "missionmarin1"}));

	// Zoomed out: the hero and the two missions' markers on the English shore, above
	// France's towns.
	map->itemSelected(map->getZoomGroup(), 0);
	ASSERT_EQ(map->getMapState(), GameMapWindow::kWorldMap);
	Vector2d const pin = map->getPlayerWorldPos();
	EXPECT_TRUE(onPicture(pin) && pin.y < 100) << pin.x << "," << pin.y;
	for (auto const& m : map->getMapMarkers()) {
		if (!onCity.count(m->getMissionMarker()->getMissionName().c_str()))
			continue;
		Vector2d const p = m->getWorldMapPos();
		EXPECT_TRUE(m->getOnWorldMap() && onPicture(p) && p.y < 100) << p.x << "," << p.y;
	}
}

} // namespace
