// The map screen in a running demo session on the fake clock: M opens it on the demo town's
// city map with the first mission's marker, the inn shows the town around its door, the
// player's marker pushes a marker off it the way it lies on the city map, a click on a marker
// makes it the target, and M goes back to the game. In England the harbour's city map shows
// the hero and the markers of both missions there, and the world map places them on the
// English shore. Wherever the hero walks in the demo, M shows a city map with his pin, and the
// world map's picture holds both countries and the crossing between them whole. The harbour's
// map shows the powder store, or its ruin once the story has blown it up.
#include "game/session/session_testutil.h"

#include "game/characters/charactermanager.h"
#include "game/characters/characterelement.h"
#include "game/objects/doorelement.h"
#include "game/objects/doormanager.h"
#include "game/screens/gamemapwindow.h"
#include "game/screens/vectormap.h"
#include "game/screens/vectormapicon.h"
#include "game/screens/mapmissionmarker.h"
#include "game/story/missionmanager.h"
#include "game/story/missionmarker.h"
#include "render/imagefile.h"
#include "render/recordingrenderer.h"
#include "render/renderer.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/pictures/chunkedimage.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapdstpoints.h"
#include "toolkit/widgets/togglebuttongroup.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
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
	// The vertices of every draw in one drawing of the map.
	std::vector<std::vector<TTransformedLitVert>> drawn()
	{
		TRenderer::GetInstance()->BeginDraw(false);
		TRenderer::GetInstance()->Begin2d();
		mRecorder->Clear();
		map->draw();
		std::vector<std::vector<TTransformedLitVert>> draws;
		for (auto const& r : mRecorder->GetRecords(TRecordingRenderer::kDrawVertices))
			draws.push_back(r.mVertices);
		TRenderer::GetInstance()->End2d();
		TRenderer::GetInstance()->EndDraw(true);
		return draws;
	}
	// The top-left corner of every draw in one drawing of the map in this colour.
	std::vector<Vector2d> drawnIn(TColor32 colour)
	{
		std::vector<Vector2d> found;
		for (auto const& vertices : drawn()) {
			if (vertices.empty() || !(vertices[0].mDiffuse == colour))
				continue;
			Vector2d corner(1e9, 1e9);
			for (TTransformedLitVert const& v : vertices)
				corner = Vector2d(std::min(corner.x, double(v.mPos.x)),
					std::min(corner.y, double(v.mPos.y)));
			found.push_back(corner);
		}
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

// The harbour's map draws the old powder store while it stands and its ruin once Marin's keg
// has blown it up, there and then and in every later session; pointed at, each says what it
// is.
TEST_F(GameMapSessionTest, TheHarboursMapShowsThePowderStoreOrItsRuinAsTheStoryHasIt)
{
	MissionManager* missions = nullptr;
	CharacterElement* hero = nullptr;
	auto play = [&](int frames) {
		for (int i = 0; i < frames; ++i)
			Frame(20);
	};
	// The hero on the quay, the harbour's map open.
	auto openTheHarboursMap = [&] {
		missions = game->getMissionManager();
		hero = game->getPlayerCharacter();
		ASSERT_NE(hero, nullptr);
		game->getCharacterManager()->placeCharacter(hero, game->getLevel("england"), 0, 250);
		play(30);
		key('M');
		ASSERT_TRUE(mapShown());
		ASSERT_NE(map->getCurrentVectorMap(), nullptr);
		ASSERT_EQ(map->getCurrentVectorMap()->getLevel(), game->getLevel("england"));
	};
	// The proportions (height over width) of the pictures drawn centred on the level point.
	auto drawnAt = [&](Vector2d p) {
		Vector2d const c = map->getCurrentVectorMap()->levelToMapPos(p) +
			Vector2d(map->getPixPosX(), map->getPixPosY());
		std::vector<double> found;
		for (auto const& vertices : drawn()) {
			if (vertices.size() != 4)
				continue;
			double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
			for (TTransformedLitVert const& v : vertices) {
				x1 = std::min(x1, double(v.mPos.x));
				y1 = std::min(y1, double(v.mPos.y));
				x2 = std::max(x2, double(v.mPos.x));
				y2 = std::max(y2, double(v.mPos.y));
			}
			if (std::abs((x1 + x2) / 2 - c.x) < 1.5 && std::abs((y1 + y2) / 2 - c.y) < 1.5 &&
				x2 > x1)
				found.push_back(std::round((y2 - y1) / (x2 - x1) * 10) / 10);
		}
		return found;
	};
	// What the map names under the pointer at the level point.
	auto named = [&](Vector2d p) {
		Vector2d const c = map->getCurrentVectorMap()->levelToMapPos(p) +
			Vector2d(map->getPixPosX(), map->getPixPosY());
		Event(TEvent::kMouseMove, int(c.x), int(c.y));
		Frame(20);
		VectorMapIcon* icon = map->getCurrentVectorMap()->getMouseOverIcon();
		return std::string(icon ? icon->getMouseOverText().c_str() : "");
	};
	// The store's towers (twice as high as wide) and the rubble of its ruin (wider than high).
	std::vector<double> const tower{2.0}, rubble{0.6}, nothing;
	Vector2d const towers[] = {{560, -300}, {640, -300}, {720, -300}};
	Vector2d const heaps[] = {{600, -250}, {690, -245}};
	auto expectTheStore = [&](bool blown) {
		for (Vector2d const p : towers)
			EXPECT_EQ(drawnAt(p), blown ? nothing : tower) << "a tower at " << p.x << ", " << p.y;
		for (Vector2d const p : heaps)
			EXPECT_EQ(drawnAt(p), blown ? rubble : nothing) << "rubble at " << p.x << ", " << p.y;
		EXPECT_EQ(named(Vector2d(640, -300)), blown ? "" : "The old powder store");
		EXPECT_EQ(named(Vector2d(690, -245)), blown ? "The ruin of the old powder store" : "");
	};

	{
		SCOPED_TRACE("before the blast");
		ASSERT_NO_FATAL_FAILURE(openTheHarboursMap());
		expectTheStore(false);
		key('M');
	}
	{
		SCOPED_TRACE("after the blast");
		// Marin's keg carried to the store's wall: the store goes up, and Marin pays.
		run("setBoolean('demo_marin_asked', true) setInventoryItem('powderkeg', 1)");
		missions->activateMission("missionmarin1");
		game->getCharacterManager()->placeCharacter(hero, game->getLevel("england"), 640, -160);
		for (int i = 0; i < 2000 && !missions->isMissionComplete("missionmarin1"); ++i)
			Frame(20);
		ASSERT_TRUE(missions->isMissionComplete("missionmarin1"));
		ASSERT_NO_FATAL_FAILURE(openTheHarboursMap());
		expectTheStore(true);
		key('M');
	}
	{
		SCOPED_TRACE("a later session");
		game->finish();
		game->init(kProfile, "");
		game->setAlwaysActive(true);
		ASSERT_NO_FATAL_FAILURE(openTheHarboursMap());
		expectTheStore(true);
	}
}

// Whether the hero's pin, standing on the point, shows whole on the 800 x 600 picture, clear
// of the parchment's and the world map's worn 10-pixel border: the pin is 16 x 24 pixels,
// standing on its bottom centre.
bool PinOnPicture(Vector2d p)
{
	return p.x - 8 >= 10 && p.x + 8 <= 790 && p.y - 24 >= 10 && p.y <= 590;
}

TEST_F(GameMapSessionTest, EveryPlaceTheHeroWalksShowsACityMapWithHisPin)
{
	// Points over every part of every demo level that the hero walks: the corners and the
	// middle of each patch of ground, and the rooms, which show the map round their door.
	struct Place {
		char const* level;
		int x, y;
		char const* where;
	};
	Place const places[] = {
		{"france", -9630, 17280, "the road by the inn"},
		{"france", -10860, 16660, "the start's north-west corner"},
		{"france", -8340, 16660, "the start's north-east corner"},
		{"france", -10860, 17900, "the start's south-west corner"},
		{"france", -8340, 17900, "the start's south-east corner"},
		{"france", -9440, 16720, "north of the inn"},
		{"france", 1751, 2839, "the square's load position"},
		{"france", 660, 1940, "the square's north-west corner"},
		{"france", 2540, 1940, "the square's north-east corner"},
		{"france", 2540, 3820, "the square's south-east corner"},
		{"france", 1300, 3820, "the square's south edge, east of the meadow"},
		{"france", 1680, 3600, "the cobbled square"},
		{"france", 2240, 2910, "the pond's south shore"},
		{"france", 900, 3760, "where the ferry lands on the meadow"},
		{"france", 20, 3620, "the meadow's north-west corner"},
		{"france", 20, 4140, "the meadow's south-west corner"},
		{"france", 1260, 4140, "the meadow's south-east corner"},
		{"england", 0, 250, "the quay"},
		{"england", -940, -620, "the harbour's north-west corner"},
		{"england", 940, -620, "the harbour's north-east corner"},
		{"england", -940, 300, "the shore's west end"},
		{"england", 940, 300, "the shore's east end"},
		{"harlowehouse", 0, 40, "Harlowe's house"},
		{"tarbesinn", 0, 60, "the inn"},
		{"tarbesinn_up", 40, 0, "the room upstairs"},
	};
	CharacterElement* hero = game->getPlayerCharacter();
	ASSERT_NE(hero, nullptr);
	for (Place const& place : places) {
		SCOPED_TRACE(std::string(place.level) + ": " + place.where);
		Level* level = game->getLevel(place.level);
		ASSERT_NE(level, nullptr);
		game->getCharacterManager()->placeCharacter(hero, level, place.x, place.y);
		Frame(20);
		key('M');
		ASSERT_TRUE(mapShown());
		EXPECT_NE(map->getCurrentVectorMap(), nullptr) << "no city map";
		EXPECT_EQ(map->getMapState(), GameMapWindow::kCityMap);
		EXPECT_TRUE(map->getZoomGroup()->isVisible());
		Vector2d const city = map->getPlayerCityPos();
		EXPECT_TRUE(PinOnPicture(city)) << "the pin at " << city.x << ", " << city.y;
		Vector2d const world = map->getPlayerWorldPos();
		EXPECT_TRUE(PinOnPicture(world)) << "the world map's pin at " << world.x << ", " << world.y;
		key('M');
		ASSERT_FALSE(mapShown());
	}
}

// The world map's picture, pixel by pixel: land is the paler, warmer colour of the countries
// (their fields, forests and hills), the sea and the rivers are blue.
class WorldPicture {
public:
	WorldPicture()
	{
		OvGUI::ChunkedImage picture(OvGUI::Pathnames::instance()->getGraphics(), "bigmap");
		width = picture.getWidth();
		height = picture.getHeight();
		rgb.assign(size_t(width) * height * 3, 0);
		auto const& files = picture.getImageMaps();
		for (size_t i = 0; i < files.size() && i < picture.getDstPoints().size(); ++i) {
			// Every chunk of the picture is a whole chunk file drawn at its point.
			OvGUI::ImageMapDstPoints::Point const at = picture.getDstPoints()[i]->at(0);
			std::string const file =
				"graphics/" + std::string(files[i]->getFileName().c_str()) + ".png";
			unsigned char* texels = nullptr;
			int w = 0, h = 0, side = 0;
			if (!EzPngLoadImage(file.c_str(), &texels, &w, &h, &side, nullptr, nullptr)) {
				ADD_FAILURE() << file;
				continue;
			}
			for (int y = 0; y < h && at.y + y < height; ++y)
				for (int x = 0; x < w && at.x + x < width; ++x) {
					unsigned char const* t = texels + (size_t(y) * side + x) * 4;
					unsigned char* out = &rgb[(size_t(at.y + y) * width + at.x + x) * 3];
					out[0] = t[2];
					out[1] = t[1];
					out[2] = t[0];
				}
			EzPngFreeImage(texels);
		}
	}

	bool land(int x, int y) const
	{
		if (x < 0 || y < 0 || x >= width || y >= height)
			return false;
		unsigned char const* p = &rgb[(size_t(y) * width + x) * 3];
		return p[0] > p[2] + 20;
	}

	// The land joined to the point (across edges of pixels): its bounding box as left, top,
	// right, bottom, or -1s when the point is not land.
	struct Box {
		int left = -1, top = -1, right = -1, bottom = -1;
		bool holds(Vector2d p) const
		{
			return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
		}
	};
	Box landAround(Vector2d from) const
	{
		Box box;
		int const x0 = int(from.x), y0 = int(from.y);
		if (!land(x0, y0))
			return box;
		box = {x0, y0, x0, y0};
		std::vector<bool> seen(size_t(width) * height, false);
		std::vector<std::pair<int, int>> todo{{x0, y0}};
		seen[size_t(y0) * width + x0] = true;
		while (!todo.empty()) {
			auto const [x, y] = todo.back();
			todo.pop_back();
			box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
				std::max(box.bottom, y)};
			for (auto const& [nx, ny] : {std::pair{x + 1, y}, std::pair{x - 1, y},
					 std::pair{x, y + 1}, std::pair{x, y - 1}})
				if (land(nx, ny) && !seen[size_t(ny) * width + nx]) {
					seen[size_t(ny) * width + nx] = true;
					todo.emplace_back(nx, ny);
				}
		}
		return box;
	}

	int width = 0;
	int height = 0;

private:
	std::vector<unsigned char> rgb;
};

TEST_F(GameMapSessionTest, TheWorldMapShowsBothCountriesAndTheCrossingWhole)
{
	WorldPicture const picture;
	ASSERT_EQ(picture.width, 800);
	ASSERT_EQ(picture.height, 600);
	// Each country is the land round one of its towns, apart from the other and whole inside
	// the picture's worn border (8 pixels), with its towns by the strait on it: London,
	// Windsor and Dover in England, Calais in France.
	Vector2d const london(320, 39), amiens(414, 139);
	auto const inside = [&](WorldPicture::Box const& box) {
		return box.left >= 8 && box.top >= 8 && box.right <= picture.width - 8 &&
		       box.bottom <= picture.height - 8;
	};
	WorldPicture::Box const england = picture.landAround(london);
	WorldPicture::Box const france = picture.landAround(amiens);
	ASSERT_GE(england.left, 0) << "London lies on land";
	ASSERT_GE(france.left, 0) << "Amiens lies on land";
	EXPECT_FALSE(england.holds(amiens)) << "two countries, a sea between";
	EXPECT_FALSE(france.holds(london)) << "two countries, a sea between";
	EXPECT_TRUE(inside(england)) << "England: " << england.left << ", " << england.top << " to "
	                             << england.right << ", " << england.bottom;
	EXPECT_TRUE(inside(france)) << "France: " << france.left << ", " << france.top << " to "
	                            << france.right << ", " << france.bottom;
	for (Vector2d const town : {Vector2d(289, 41), Vector2d(378, 62)})
		EXPECT_TRUE(picture.land(int(town.x), int(town.y)) && england.holds(town))
			<< town.x << ", " << town.y;
	Vector2d const calais(398, 76);
	EXPECT_TRUE(picture.land(int(calais.x), int(calais.y)) && france.holds(calais));
	// The crossing: the boat from the road by the inn lands the hero at the English harbour;
	// each end lies on its country's coast on the picture.
	DoorElement* from = game->getDoorManager()->get("france_gangway");
	DoorElement* to = game->getDoorManager()->get("england_gangway");
	ASSERT_NE(from, nullptr);
	ASSERT_NE(to, nullptr);
	Vector2d const start = GameMapWindow::levelToWorldMapPos(from->getPos(), from->getLevel());
	Vector2d const end = GameMapWindow::levelToWorldMapPos(to->getPos(), to->getLevel());
	EXPECT_TRUE(france.holds(start)) << start.x << ", " << start.y;
	EXPECT_TRUE(england.holds(end)) << end.x << ", " << end.y;
}

} // namespace
