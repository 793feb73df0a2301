// The map screen without a session: city maps read from memory files and fitted into the
// window, their curves' strips as the recording renderer receives them, icon hover, the
// world-map blend of a level's anchors, the towns' points, and the map markers' nudging,
// hover and draw order.
#include "qmlib/files/file_testutil.h"

#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "game/levels/quadtree.h"
#include "game/screens/citypoint.h"
#include "game/screens/gamemapwindow.h"
#include "game/story/mouseovertag.h"
#include "game/levels/options.h"
#include "game/screens/vectormap.h"
#include "game/screens/vectormapcurve.h"
#include "game/screens/vectormapicon.h"
#include "game/levels/worldmapposelement.h"
#include "game/screens/mapmissionmarker.h"
#include "game/story/missionmarker.h"
#include "game/story/scriptmanager.h"
#include "game/story/tutorialmanager.h"
#include "base/timesource.h"
#include "render/recordingrenderer.h"
#include "render/texture.h"
#include "support/logexpect.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/widgets/graphicbutton.h"
#include "toolkit/widgets/togglebuttongroup.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/input.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/core/recording_testutil.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"

#include <lua.hpp>
#include "toolkit/core/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using OvGUI::Vector2d;

class GameMapTest : public filetest::TFileLayerTest {
protected:
	void SetUp() override
	{
		filetest::TFileLayerTest::SetUp();
		time.SetMicroseconds(1000000);
		OvGUI::Timer::instance();
	}
	void TearDown() override
	{
		for (std::string const& name : files)
			TFile::AddMemoryFile(name.c_str(), nullptr, 0);
		OvGUI::Input::deleteInstance();
		OvGUI::Timer::deleteInstance();
		ScriptManager::deleteInstance();
		TutorialManager::deleteInstance();
		Options::deleteInstance();
		OvGUI::Fonts::deleteInstance();
		OvGUI::ImageMaps::deleteInstance();
		OvGUI::StringTable::deleteInstance();
		OvGUI::Pathnames::deleteInstance();
		filetest::TFileLayerTest::TearDown();
	}
	// A city map read from the text (the file stays until the test ends).
	std::unique_ptr<VectorMap> readMap(std::string const& xml)
	{
		std::string const name = "vectormaps/map" + std::to_string(files.size()) + ".xml";
		texts.push_back(std::make_unique<std::string>(xml));
		TFile::AddMemoryFile(name.c_str(), texts.back()->data(), uint32_t(texts.back()->size()));
		files.push_back(name);
		auto map = std::make_unique<VectorMap>(nullptr);
		map->readXML(name.c_str());
		return map;
	}
	// One frame of dt seconds on the toolkit timer.
	void advance(double dt)
	{
		OvGUI::Timer::instance()->setSpeed(dt / OvGUI::Timer::kMaxFrameTime);
		time.AdvanceMs(40);
		OvGUI::Timer::instance()->update();
	}
	// A world-map anchor of the level.
	static void anchor(Level& level, Vector2d at, Vector2d onMap)
	{
		auto* e = new WorldMapPosElement();
		e->setPos(at);
		e->setWorldMapPos(onMap);
		level.getElementEngine()->getWorldMapPosQuadtree()->addElement(e);
	}

	TManualTimeSource time;
	TScopedTimeSource scoped{time};
	std::vector<std::string> files;
	std::vector<std::unique_ptr<std::string>> texts;
};

std::string area(double l, double r, double t, double b, double scale = 1.0)
{
	return "<m scale=\"" + std::to_string(scale) + "\" levelarealeft=\"" + std::to_string(l) +
	       "\" levelarearight=\"" + std::to_string(r) + "\" levelareatop=\"" +
	       std::to_string(t) + "\" levelareabottom=\"" + std::to_string(b) + "\">";
}

TEST_F(GameMapTest, TheAreaFillsTheWindowKeepingItsProportionsCentred)
{
	struct Case {
		double l, r, t, b, scale;
		double w, h, x, y;
	};
	Case const cases[] = {
		{0, 1600, 0, 1200, 1, 800, 600, 0, 0},
		{0, 1000, 0, 1000, 1, 600, 600, 100, 0},
		{0, 2000, 0, 1000, 1, 800, 400, 0, 100},
		{0, 2000, 0, 1000, 0.5, 400, 200, 200, 200},
		{-500, 300, 40, 640, 1, 800, 600, 0, 0},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(testing::Message() << c.r - c.l << " x " << c.b - c.t << " at " << c.scale);
		auto map = readMap(area(c.l, c.r, c.t, c.b, c.scale) + "<curve/></m>");
		EXPECT_DOUBLE_EQ(map->getMapWidth(), c.w);
		EXPECT_DOUBLE_EQ(map->getMapHeight(), c.h);
		EXPECT_DOUBLE_EQ(map->getMapOffsetX(), c.x);
		EXPECT_DOUBLE_EQ(map->getMapOffsetY(), c.y);
		// The area's corners are the map's corners, whole pixels both ways.
		EXPECT_EQ(map->levelToMapPos(Vector2d(c.l, c.t)),
			Vector2d(std::floor(c.x + 0.5), std::floor(c.y + 0.5)));
		EXPECT_EQ(map->mapToLevelPos(Vector2d(c.x, c.y)), Vector2d(c.l, c.t));
		EXPECT_TRUE(map->posInMap(Vector2d(c.r, c.b)));
		EXPECT_FALSE(map->posInMap(Vector2d(c.r + 1, c.b)));
	}
}

// A map whose area has no width or height (a file that forgot an edge) would divide by zero
// in every conversion: it holds no point, so the map window never chooses it.
TEST_F(GameMapTest, AMapWithAZeroSizeAreaHoldsNoPoint)
{
	std::string const bodies[] = {
		area(0, 0, 0, 0) + "<curve/></m>",
		area(100, 100, 0, 600) + "<curve/></m>",
		area(0, 800, 50, 50) + "<curve/></m>",
		area(0, 800, 600, 0) + "<curve/></m>",
	};
	for (std::string const& body : bodies) {
		SCOPED_TRACE(body);
		auto map = readMap(body);
		EXPECT_FALSE(map->hasArea());
		for (Vector2d p : {Vector2d(0, 0), Vector2d(100, 0), Vector2d(100, 50), Vector2d(0, 600)})
			EXPECT_FALSE(map->posInMap(p));
		EXPECT_TRUE(std::isfinite(map->getMapWidth()));
	}
}

TEST_F(GameMapTest, AFileThatDoesNotLoadGivesAnEmptyMapWithOneLine)
{
	auto empty = readMap(area(0, 800, 0, 600) + "</m>");
	EXPECT_TRUE(empty->getCurves().empty());
	EXPECT_FALSE(empty->hasArea()) << "the attributes of a root without children are skipped";
	TExpectLogErrors damaged("map1.xml", 1);
	auto garbage = readMap("\x01\x02 not xml");
	EXPECT_FALSE(garbage->hasArea());
	EXPECT_EQ(garbage->getLevel(), nullptr);
}

// The recording renderer's strip of a curve drawn on a map whose level units are pixels.
std::vector<TTransformedLitVert> drawnStrip(VectorMap& map, OvGUI::Window& window)
{
	TRecordingRenderer* rec = tktest::OpenRecording();
	map.draw(&window, nullptr);
	auto records = rec->GetRecords(TRecordingRenderer::kDrawVertices);
	tktest::CloseRecording();
	if (records.size() != 1) {
		ADD_FAILURE() << records.size() << " draws";
		return {};
	}
	EXPECT_EQ(records[0].mValue, TRenderer::kTriangleStrip);
	EXPECT_EQ(records[0].mTexture, nullptr);
	return records[0].mVertices;
}

TEST_F(GameMapTest, AStraightCurveIsAStripOfConstantWidthAcrossItsDirection)
{
	auto map = readMap(area(0, 800, 0, 600) +
	                   "<curve thickness=\"10\"><p x=\"100\" y=\"300\"/><p x=\"200\" y=\"300\"/>"
	                   "<p x=\"300\" y=\"300\"/></curve>"
	                   "<curve thickness=\"10\"><p x=\"300\" y=\"100\"/><p x=\"200\" y=\"100\"/>"
	                   "<p x=\"100\" y=\"100\"/></curve></m>");
	OvGUI::Window window;
	auto strips = [&] {
		TRecordingRenderer* rec = tktest::OpenRecording();
		map->draw(&window, nullptr);
		auto records = rec->GetRecords(TRecordingRenderer::kDrawVertices);
		tktest::CloseRecording();
		return records;
	}();
	ASSERT_EQ(strips.size(), 2u);
	for (int i = 0; i < 3; ++i) {
		SCOPED_TRACE(i);
		// Heading right: A 5 above, B 5 below.
		auto const& right = strips[0].mVertices;
		EXPECT_FLOAT_EQ(right[2 * i].mPos.x, 100.0f + 100 * i);
		EXPECT_FLOAT_EQ(right[2 * i].mPos.y, 295.0f);
		EXPECT_FLOAT_EQ(right[2 * i + 1].mPos.y, 305.0f);
		// Heading left, A is on the left of travel: below.
		auto const& left = strips[1].mVertices;
		EXPECT_FLOAT_EQ(left[2 * i].mPos.y, 105.0f);
		EXPECT_FLOAT_EQ(left[2 * i + 1].mPos.y, 95.0f);
	}
}

TEST_F(GameMapTest, ARightAngleIsMitredOnItsBisector)
{
	auto map = readMap(area(0, 800, 0, 600) +
	                   "<curve thickness=\"10\"><p x=\"100\" y=\"100\"/><p x=\"200\" y=\"100\"/>"
	                   "<p x=\"200\" y=\"200\"/></curve></m>");
	OvGUI::Window window;
	auto v = drawnStrip(*map, window);
	ASSERT_EQ(v.size(), 6u);
	// The corner's edge points lie on the bisector (down-left to up-right), about 7.07 away,
	// whole pixels: A, on the left of travel, outside at (205, 95), B inside at (195, 105).
	EXPECT_FLOAT_EQ(v[2].mPos.x, 205.0f);
	EXPECT_FLOAT_EQ(v[2].mPos.y, 95.0f);
	EXPECT_FLOAT_EQ(v[3].mPos.x, 195.0f);
	EXPECT_FLOAT_EQ(v[3].mPos.y, 105.0f);
	// The last point heads down: A on the right of the screen.
	EXPECT_FLOAT_EQ(v[4].mPos.x, 205.0f);
	EXPECT_FLOAT_EQ(v[5].mPos.x, 195.0f);
}

TEST_F(GameMapTest, TheStripCarriesTheColourAndEachPointsFade)
{
	auto map = readMap(area(0, 800, 0, 600) +
	                   "<curve thickness=\"4\" r=\"0.82\" g=\"0.64\" b=\"0.40\" a=\"0.5\">"
	                   "<p x=\"0\" y=\"10\"/><p x=\"50\" y=\"10\" fade=\"0\"/>"
	                   "<p x=\"90\" y=\"10\" thickness=\"20\"/></curve>"
	                   "<curve r=\"0.2\" g=\"1\" b=\"0\"><p/></curve></m>");
	OvGUI::Window window;
	window.setPixPosX(30);
	auto v = drawnStrip(*map, window);
	ASSERT_EQ(v.size(), 6u);
	// The old road brown is drawn in the darker ink; the alpha is the curve's times the fade.
	EXPECT_EQ(v[0].mDiffuse, TColor32(153, 127, 102, 127));
	EXPECT_EQ(v[2].mDiffuse.Alpha(), 0);
	EXPECT_EQ(v[3].mDiffuse.Alpha(), 0);
	EXPECT_EQ(v[5].mDiffuse, TColor32(153, 127, 102, 127));
	// A point's own thickness, and the window's position at the first draw.
	EXPECT_FLOAT_EQ(v[4].mPos.y, 0.0f);
	EXPECT_FLOAT_EQ(v[5].mPos.y, 20.0f);
	EXPECT_FLOAT_EQ(v[0].mPos.x, 30.0f);
	// Built once: moving the window later does not move the strip.
	window.setPixPosX(200);
	auto again = drawnStrip(*map, window);
	ASSERT_EQ(again.size(), 6u);
	EXPECT_FLOAT_EQ(again[0].mPos.x, 30.0f);
	// The one-point curve has no direction and drew nothing (one draw above, not two).
	EXPECT_TRUE(map->getCurves().back()->getVertices().empty());
}

TEST_F(GameMapTest, TheMapIsClippedInsideTheWindowOrToItsOwnRectangle)
{
	auto plain = readMap(area(0, 800, 0, 600) + "<curve/></m>");
	auto clipped = readMap("<m levelarealeft=\"0\" levelarearight=\"800\" levelareatop=\"0\" "
	                       "levelareabottom=\"600\" clipx1=\"-50\" clipy1=\"100\" clipx2=\"400\" "
	                       "clipy2=\"500\"><curve/></m>");
	OvGUI::Window window;
	window.setPixSize(800, 600);
	window.setPixPosX(5);
	TRecordingRenderer* rec = tktest::OpenRecording();
	plain->draw(&window, nullptr);
	clipped->draw(&window, nullptr);
	auto clips = rec->GetRecords(TRecordingRenderer::kClipRect);
	size_t const depth = TRenderer::GetInstance()->GetClipDepth();
	tktest::CloseRecording();
	ASSERT_GE(clips.size(), 2u);
	std::vector<TURect> pushed;
	for (auto const& c : clips)
		pushed.push_back(c.mURect);
	EXPECT_NE(std::find(pushed.begin(), pushed.end(), TURect(15, 10, 795, 590)), pushed.end());
	// Kept to the screen's side of 0.
	EXPECT_NE(std::find(pushed.begin(), pushed.end(), TURect(0, 100, 405, 500)), pushed.end());
	EXPECT_EQ(depth, 1u) << "every push is popped";
}

TEST_F(GameMapTest, OnlyIconsWithATextArePointedAtTheLaterOneWinning)
{
	std::string const icon = "<icon x=\"400\" y=\"300\" width=\"40\"";
	auto map = readMap(area(0, 800, 0, 600) + icon + " mouseovertext=\"first\"/>" + icon +
	                   " mouseovertext=\"second\"/>" + icon + "/>" +
	                   "<icon x=\"100\" y=\"100\" width=\"20\"/></m>");
	OvGUI::Window window;
	OvGUI::Input* input = OvGUI::Input::instance();
	VectorMapIcon* second = std::next(map->getIcons().begin())->get();
	struct Case {
		int x, y;
		VectorMapIcon* want;
	};
	Case const cases[] = {
		{400, 300, second},
		{422, 300, second}, // half the width plus 2
		{423, 300, nullptr},
		{100, 100, nullptr}, // no text
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
		input->messageMouseMove(c.x, c.y);
		map->update(&window);
		EXPECT_EQ(map->getMouseOverIcon(), c.want);
	}
}

// Cells of a picture made in memory: the markers' and an icon's, and cells without a size.
char const kMapCellsXml[] = R"(<imagemaps>
  <imagemap name="maps" width="64" height="64">
    <cell name="marker" x1="0" y1="0" x2="16" y2="24"/>
    <cell name="marker_small" x1="20" y1="0" x2="20" y2="10"/>
    <cell name="worldmappoint" x1="30" y1="0" x2="40" y2="0"/>
    <cell name="pin" x1="40" y1="0" x2="60" y2="20"/>
    <cell name="flat" x1="40" y1="30" x2="40" y2="30"/>
  </imagemap>
</imagemaps>
)";

TEST_F(GameMapTest, MarkersAndIconsStandOnTheirPointsCellsWithoutSizeDrawNothing)
{
	TRecordingRenderer* rec = tktest::OpenRecording();
	files.push_back("graphics/imagemaps.xml");
	TFile::AddMemoryFile("graphics/imagemaps.xml", kMapCellsXml, uint32_t(sizeof kMapCellsXml - 1));
	OvGUI::ImageMaps::instance()->get("maps")->setPictureTexture(TTexture::Create(64, 64, true));
	OvGUI::Window window;
	window.setPixPosX(7);
	window.setPixPosY(3);
	auto quads = [rec] {
		auto draws = rec->GetRecords(TRecordingRenderer::kDrawVertices);
		rec->Clear();
		return draws;
	};
	rec->Clear();
	MissionMarker target(false, "the inn", "m");
	MapMissionMarker marker(&target, nullptr);
	marker.setWorldMapPos(Vector2d(100.9, 50.9));
	// Highlighted, standing on the truncated point: 16 x 24 from (7 + 100 - 8, 3 + 50 - 24).
	marker.drawOnWorldMap(&window, true);
	auto drawn = quads();
	ASSERT_EQ(drawn.size(), 1u);
	float minX = 1e9f, minY = 1e9f;
	for (auto const& v : drawn[0].mVertices) {
		minX = std::min(minX, v.mPos.x);
		minY = std::min(minY, v.mPos.y);
	}
	EXPECT_FLOAT_EQ(minX, 99.0f);
	EXPECT_FLOAT_EQ(minY, 29.0f);
	EXPECT_EQ(drawn[0].mVertices[0].mDiffuse, TColor32(255, 255, 63, 204));
	marker.drawOnWorldMap(&window, false);
	drawn = quads();
	ASSERT_EQ(drawn.size(), 1u);
	EXPECT_EQ(drawn[0].mVertices[0].mDiffuse, TColor32(216, 216, 0, 204));
	// The target bobs: 0.8 up rounds to one pixel down the screen.
	target.setTargetMission(true);
	advance(0.04);
	marker.update();
	advance(0.04);
	marker.update();
	ASSERT_NEAR(marker.getBob(), 0.8, 1e-9);
	marker.drawOnWorldMap(&window, false);
	drawn = quads();
	ASSERT_EQ(drawn.size(), 1u);
	minY = 1e9f;
	for (auto const& v : drawn[0].mVertices)
		minY = std::min(minY, v.mPos.y);
	EXPECT_FLOAT_EQ(minY, 30.0f);
	target.setTargetMission(false);
	// Not on the city map: nothing there.
	marker.drawOnCityMap(&window, false);
	EXPECT_TRUE(quads().empty());
	// The small marker's cell and the towns' point have no size.
	target.setSmallMarker(true);
	marker.drawOnWorldMap(&window, true);
	CityPoint point("paris", 10, 10);
	point.drawPoint(&window);
	EXPECT_TRUE(quads().empty());
	// Icons: one with a picture, drawn at 80 % of its alpha while hovered; one without size.
	auto map = readMap(area(0, 800, 0, 600) + "<icon image=\"pin\" x=\"50\" y=\"60\" a=\"0.5\"/>" +
	                   "<icon image=\"flat\" x=\"10\" y=\"10\"/></m>");
	map->getIcons().front()->draw(0, 800, 0, 600, true, &window);
	map->getIcons().back()->draw(0, 800, 0, 600, true, &window);
	drawn = quads();
	ASSERT_EQ(drawn.size(), 1u);
	EXPECT_EQ(drawn[0].mVertices[0].mDiffuse.Alpha(), 102);
	tktest::CloseRecording();
}

// ---- the world-map blend ----

TEST_F(GameMapTest, ALevelPointBlendsTheNearestAnchorOfEachQuadrant)
{
	struct Case {
		char const* what;
		std::vector<std::pair<Vector2d, Vector2d>> anchors;
		Vector2d p;
		Vector2d want;
	};
	Vector2d const ul(0, 0), ur(400, 0), ll(0, 400), lr(400, 400);
	std::vector<std::pair<Vector2d, Vector2d>> const square = {
		{ul, {100, 100}}, {ur, {200, 100}}, {ll, {100, 300}}, {lr, {200, 300}}};
	Case const cases[] = {
		{"centre of a square: the average", square, {200, 200}, {150, 200}},
		{"a quarter across", square, {100, 100}, {125, 150}},
		{"on the upper-left anchor", square, {0, 0}, {100, 100}},
		{"on an anchor's x and y: it is right of and below p", square, {400, 400}, {200, 300}},
		{"far below the upper pair: clamped to the lower",
			{{ul, {100, 100}}, {ur, {200, 100}}, {{0, 1000}, {100, 300}}, {{400, 1000}, {200, 300}}},
			{200, 600}, {150, 300}},
		{"upper pair 40 apart: the width is 800",
			{{{0, 0}, {0, 0}}, {{40, 0}, {800, 0}}, {{0, 40}, {0, 0}}, {{40, 40}, {800, 0}}},
			{20, 20}, {20, 0}},
		{"three quadrants: the nearest", {{ul, {1, 1}}, {ur, {2, 2}}, {ll, {3, 3}}}, {100, 100},
			{1, 1}},
		{"three quadrants, a tie: the later of UL, UR, LL, LR",
			{{ul, {1, 1}}, {ur, {2, 2}}, {ll, {3, 3}}}, {200, 200}, {3, 3}},
		{"none within reach", {{{5000, 5000}, {7, 7}}}, {0, 0}, {0, 0}},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		OvGUI::Window window;
		Level level(&window, nullptr);
		for (auto const& a : c.anchors)
			anchor(level, a.first, a.second);
		Vector2d const got = GameMapWindow::levelToWorldMapPos(c.p, &level);
		EXPECT_NEAR(got.x, c.want.x, 1e-9);
		EXPECT_NEAR(got.y, c.want.y, 1e-9);
	}
	EXPECT_EQ(GameMapWindow::levelToWorldMapPos(Vector2d(3, 4), nullptr), Vector2d(0, 0));
}

// ---- the towns' points ----

TEST_F(GameMapTest, ATownGrowsAndNamesItselfWhileThePointerIsWithinTenPixels)
{
	CityPoint point("paris", 410, 253);
	point.update(420, 253); // exactly 10 away
	EXPECT_FALSE(point.isHovered());
	EXPECT_DOUBLE_EQ(point.getScale(), 0.5);
	// The timer's longest frame moves the scale by 0.14 and the name by 0.2.
	advance(OvGUI::Timer::kMaxFrameTime);
	point.update(410, 262); // 9 away
	EXPECT_TRUE(point.isHovered());
	EXPECT_NEAR(point.getScale(), 0.64, 1e-9);
	EXPECT_NEAR(point.getLabelAlpha(), 0.2, 1e-9);
	for (int i = 0; i < 5; ++i)
		point.update(410, 253);
	EXPECT_DOUBLE_EQ(point.getScale(), 1.0);
	EXPECT_DOUBLE_EQ(point.getLabelAlpha(), 1.0);
	for (int i = 0; i < 5; ++i)
		point.update(0, 0);
	EXPECT_DOUBLE_EQ(point.getScale(), 0.5);
	EXPECT_NEAR(point.getLabelAlpha(), 0.0, 1e-9);
	// Hidden, the name draws nothing at all.
	OvGUI::Window window;
	TRecordingRenderer* rec = tktest::OpenRecording();
	point.drawText(&window);
	EXPECT_TRUE(rec->GetRecords(TRecordingRenderer::kDrawVertices).empty());
	tktest::CloseRecording();
}

// ---- map markers ----

class MapMarkerTest : public GameMapTest {
protected:
	void SetUp() override
	{
		GameMapTest::SetUp();
		level = std::make_unique<Level>(&levelWindow, nullptr);
		map = std::make_unique<GameMapWindow>(nullptr);
	}
	void TearDown() override
	{
		map.reset();
		missionMarkers.clear();
		level.reset();
		GameMapTest::TearDown();
	}
	// A marker of a mission on the world map at p (and on no city map).
	MapMissionMarker* add(Vector2d p, char const* mission = "m")
	{
		missionMarkers.push_back(std::make_unique<MissionMarker>(false, "a place", mission));
		missionMarkers.back()->setPosition(Vector2d(0, 0), level.get());
		auto marker = std::make_unique<MapMissionMarker>(missionMarkers.back().get(), nullptr);
		marker->setWorldMapPos(p);
		MapMissionMarker* raw = marker.get();
		map->addMapMarker(std::move(marker));
		return raw;
	}

	OvGUI::Window levelWindow;
	std::unique_ptr<Level> level;
	std::unique_ptr<GameMapWindow> map;
	std::vector<std::unique_ptr<MissionMarker>> missionMarkers;
};

TEST_F(MapMarkerTest, ATargetWithin250OfTheCityMapsAreaShowsOnIt)
{
	VectorMap city(nullptr);
	city.setLevel(level.get());
	auto read = readMap(area(1000, 2600, 0, 1200) + "<curve/></m>");
	struct Case {
		Vector2d at;
		bool onCity;
	};
	Case const cases[] = {
		{{1800, 600}, true},
		{{800, 600}, true},   // 200 to the left
		{{700, 600}, false},  // 300 to the left
		{{750, 600}, false},  // exactly 250: strictly inside only
		{{1800, 1449}, true}, // 249 below
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
		read->setLevel(level.get());
		MissionMarker target(false, "there", "m");
		target.setPosition(c.at, level.get());
		MapMissionMarker marker(&target, read.get());
		EXPECT_TRUE(marker.getOnWorldMap());
		EXPECT_EQ(marker.getOnCityMap(), c.onCity);
		EXPECT_EQ(marker.getCityMapPos(), read->levelToMapPos(c.at));
		// Another level's city map never shows it.
		read->setLevel(nullptr);
		EXPECT_FALSE(MapMissionMarker(&target, read.get()).getOnCityMap());
	}
}

TEST_F(MapMarkerTest, TheTargetMarkerBobsBetweenTwoAboveAndOneBelow)
{
	MapMissionMarker* marker = add(Vector2d(100, 100));
	double low = 0, high = 0;
	missionMarkers[0]->setTargetMission(true);
	for (int i = 0; i < 100; ++i) {
		advance(0.016);
		marker->update();
		low = std::min(low, marker->getBob());
		high = std::max(high, marker->getBob());
	}
	EXPECT_DOUBLE_EQ(low, -2.0);
	EXPECT_DOUBLE_EQ(high, 1.0);
	missionMarkers[0]->setTargetMission(false);
	marker->update();
	EXPECT_EQ(marker->getBob(), 0.0);
	EXPECT_EQ(marker->getWorldMapMouseoverPos(), Vector2d(100, 95));
}

// Without the demo data no cell exists: the markers, the icons and the towns' points are
// drawn as nothing rather than from a stale or absent picture.
// The window picks the last map of the player's level whose area holds the point; a map whose
// area is a single line (left = right) never, even for a point on that line.
TEST_F(MapMarkerTest, TheLastMapHoldingThePlayerIsChosenNeverOneWithoutArea)
{
	std::string const maps[] = {
		area(0, 1000, 0, 1000) + "<curve/></m>",
		area(400, 2000, 0, 1000) + "<curve/></m>",
		area(500, 500, 0, 1000) + "<curve/></m>",
	};
	for (size_t i = 0; i < 3; ++i) {
		std::string const name = "vectormaps/city" + std::to_string(i) + ".xml";
		texts.push_back(std::make_unique<std::string>(maps[i]));
		TFile::AddMemoryFile(name.c_str(), texts.back()->data(), uint32_t(texts.back()->size()));
		files.push_back(name);
	}
	map->readVectorMaps();
	ASSERT_EQ(map->getVectorMaps().size(), 3u);
	for (auto const& m : map->getVectorMaps())
		m->setLevel(level.get());
	VectorMap* const first = map->getVectorMaps()[0].get();
	VectorMap* const later = map->getVectorMaps()[1].get();
	ASSERT_FALSE(map->getVectorMaps()[2]->hasArea());
	struct Case {
		Vector2d at;
		VectorMap* want;
	};
	Case const cases[] = {{{500, 500}, later}, {{100, 500}, first}, {{3000, 500}, nullptr}};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.at.x);
		map->placePlayer(level.get(), c.at);
		EXPECT_EQ(map->getCurrentVectorMap(), c.want);
		EXPECT_EQ(map->getMapState(), c.want ? GameMapWindow::kCityMap : GameMapWindow::kWorldMap);
		EXPECT_EQ(map->getZoomGroup()->isVisible(), c.want != nullptr);
	}
	// Another level's maps are not this level's.
	map->placePlayer(nullptr, Vector2d(500, 500));
	EXPECT_EQ(map->getCurrentVectorMap(), nullptr);
	map->readVectorMaps();
}

TEST_F(MapMarkerTest, MissingCellsDrawNothing)
{
	MapMissionMarker* marker = add(Vector2d(100, 100));
	auto city = readMap(area(0, 800, 0, 600) + "<icon image=\"nosuchcell\" x=\"10\" y=\"10\"/>" +
	                    "<icon x=\"20\" y=\"20\" mouseovertext=\"t\"/></m>");
	OvGUI::Window window;
	CityPoint point("paris", 410, 253);
	TRecordingRenderer* rec = tktest::OpenRecording();
	marker->drawOnWorldMap(&window, true);
	marker->drawOnCityMap(&window, false);
	city->draw(&window, nullptr);
	point.drawPoint(&window);
	auto draws = rec->GetRecords(TRecordingRenderer::kDrawVertices);
	tktest::CloseRecording();
	EXPECT_TRUE(draws.empty());
	EXPECT_EQ(city->getIcons().front()->getImage(), nullptr);
}

TEST_F(MapMarkerTest, NudgingPushesMarkersFivePixelsApart)
{
	map->setPlayerWorldPos(Vector2d(400, 300));
	// 4.9 apart along a slant: pushed to exactly 5 along the joining line.
	MapMissionMarker* a = add(Vector2d(100, 100));
	MapMissionMarker* b = add(Vector2d(100 + 4.9 * 0.6, 100 + 4.9 * 0.8));
	map->nudgeIfMarkerOverlap(b, false);
	EXPECT_NEAR(OvGUI::distanceBetweenPoints(a->getWorldMapPos(), b->getWorldMapPos()), 5.0, 1e-9);
	EXPECT_NEAR(b->getWorldMapPos().x, 103.0, 1e-9);
	EXPECT_EQ(a->getWorldMapPos(), Vector2d(100, 100)) << "only the nudged marker moves";
	// On the player, with no player character to take a direction from: sideways, 5 pixels,
	// within 15 degrees of left or right.
	for (int i = 0; i < 20; ++i) {
		GameMapWindow alone(nullptr);
		alone.setPlayerWorldPos(Vector2d(400, 300));
		MissionMarker target(false, "here", "m");
		auto marker = std::make_unique<MapMissionMarker>(&target, nullptr);
		MapMissionMarker* c = marker.get();
		c->setWorldMapPos(Vector2d(400, 300));
		alone.addMapMarker(std::move(marker));
		alone.nudgeIfMarkerOverlap(c, false);
		Vector2d const moved = c->getWorldMapPos() - Vector2d(400, 300);
		ASSERT_NEAR(moved.getR(), 5.0, 1e-9);
		double const off = std::fabs(OvGUI::angleDifference(moved.getTheta(), 0));
		EXPECT_TRUE(off <= 15.0 + 1e-9 || off >= 165.0 - 1e-9) << moved.getTheta();
	}
	// A marker on no city map never moves there.
	map->setPlayerCityPos(Vector2d(50, 50));
	MapMissionMarker* d = add(Vector2d(0, 0));
	d->setCityMapPos(Vector2d(50, 50));
	map->nudgeIfMarkerOverlap(d, true);
	EXPECT_EQ(d->getCityMapPos(), Vector2d(50, 50));
}

TEST_F(MapMarkerTest, MarkersAreDrawnTopDownThePlayerAfterThoseAtItsHeight)
{
	map->setPlayerWorldPos(Vector2d(400, 300));
	MapMissionMarker* low = add(Vector2d(10, 400));
	MapMissionMarker* level1 = add(Vector2d(20, 300));
	MapMissionMarker* high = add(Vector2d(30, 100));
	MapMissionMarker* level2 = add(Vector2d(40, 300));
	MapMissionMarker* level3 = add(Vector2d(50, 300));
	// Markers at one height keep their list order, frame after frame.
	for (int frame = 0; frame < 3; ++frame) {
		std::vector<MapMissionMarker*> const want = {high, level1, level2, level3, nullptr, low};
		EXPECT_EQ(map->sortForDrawing(false), want) << frame;
	}
	EXPECT_EQ(map->getMapMarkers()[0].get(), high) << "the list itself is sorted";
	// Many at one height, among others above and below: still in the order they came.
	std::vector<MapMissionMarker*> row = {level1, level2, level3};
	for (int i = 0; i < 40; ++i) {
		row.push_back(add(Vector2d(i, 300)));
		add(Vector2d(i, i % 2 ? 100 + i : 400 + i));
	}
	for (int frame = 0; frame < 3; ++frame) {
		std::vector<MapMissionMarker*> atPlayer;
		for (MapMissionMarker* m : map->sortForDrawing(false))
			if (m && m->getWorldMapPos().y == 300)
				atPlayer.push_back(m);
		EXPECT_EQ(atPlayer, row) << frame;
	}
	// None below the player: the player's marker last.
	for (auto const& m : map->getMapMarkers())
		if (m->getWorldMapPos().y > 300)
			m->setWorldMapPos(Vector2d(10, 200));
	EXPECT_EQ(map->sortForDrawing(false).back(), nullptr);
}

TEST_F(MapMarkerTest, ThePointerPicksTheNearMarkerOrThePlayer)
{
	map->setPlayerWorldPos(Vector2d(400, 300)); // its hover point is (400, 290)
	OvGUI::Input* input = OvGUI::Input::instance();
	map->updateSelf(); // places the window
	auto hoverAt = [&](int x, int y) {
		input->messageMouseMove(x + map->getPixPosX(), y + map->getPixPosY());
		map->updateSelf();
	};
	// Two at the same distance: the later one.
	MapMissionMarker* first = add(Vector2d(100, 105));
	MapMissionMarker* second = add(Vector2d(110, 105));
	hoverAt(105, 100);
	EXPECT_EQ(map->getHoveredMarker(), second);
	EXPECT_NE(map->getHoveredMarker(), first);
	// 15 from a marker and 12 from the player: the player.
	MapMissionMarker* near = add(Vector2d(412 + 15, 290 + 5));
	hoverAt(412, 290);
	EXPECT_TRUE(map->isPlayerHovered());
	EXPECT_EQ(map->getHoveredMarker(), nullptr);
	// 9 from the marker: the marker, however near the player.
	near->setWorldMapPos(Vector2d(400 + 9, 290 + 5));
	hoverAt(400, 290);
	EXPECT_EQ(map->getHoveredMarker(), near);
	EXPECT_FALSE(map->isPlayerHovered());
	// 18 from a marker, 25 from the player: the marker.
	near->setWorldMapPos(Vector2d(418, 270));
	hoverAt(400, 265);
	EXPECT_EQ(map->getHoveredMarker(), near);
	EXPECT_FALSE(map->isPlayerHovered());
	// Far from everything: nothing.
	hoverAt(700, 550);
	EXPECT_EQ(map->getHoveredMarker(), nullptr);
	EXPECT_FALSE(map->isPlayerHovered());
}

TEST_F(MapMarkerTest, TheMouseOverTextStaysOnTheScreen)
{
	map->setPixPosX(0);
	map->setPixPosY(0);
	map->placeMouseOverText("The inn", Vector2d(0, 0), false); // renders the text once
	double const w = map->getTag()->getWidth();
	double const h = map->getTag()->getHeight();
	ASSERT_GT(w, 10);
	ASSERT_LT(w, 300);
	struct Case {
		char const* what;
		Vector2d at;
		bool player;
		Vector2d want;
	};
	Case const cases[] = {
		{"a marker: 40 above", {400, 300}, false, {400, 260 + h}},
		{"the player: 55 above", {400, 300}, true, {400, 245 + h}},
		{"near the top: held at 0", {400, 30}, false, {400, h}},
		{"at the left edge: starts at 0", {10, 300}, false, {w / 2, 260 + h}},
		{"at the right edge: ends at 800", {795, 300}, false, {800 - w / 2, 260 + h}},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		Vector2d const got = map->placeMouseOverText("The inn", c.at, c.player);
		EXPECT_NEAR(got.x, c.want.x, 1e-9);
		EXPECT_NEAR(got.y, c.want.y, 1e-9);
	}
}

TEST_F(MapMarkerTest, TheTutorialOnSeveralMissionsShowsOnceWhenAnotherMissionsMarkerShowsOnThePicture)
{
	TutorialManager* tutorials = TutorialManager::instance();
	// The tutorial the map starts; it ends at once.
	ASSERT_EQ(luaL_dostring(ScriptManager::instance()->getState(),
		          "function tutorial_multimarker(name, number) end"),
		LUA_OK);
	// Only the target mission's markers: nothing to explain.
	add(Vector2d(10, 10), "inn");
	add(Vector2d(20, 10), "inn");
	missionMarkers[0]->setTargetMission(true);
	map->setMapState(GameMapWindow::kWorldMap);
	EXPECT_TRUE(tutorials->getDialogueScripts().empty());
	// Another mission's marker out of sight: at the picture's corner, where a level that the
	// world map does not place puts it, or beyond an edge.
	for (Vector2d off : {Vector2d(0, 0), Vector2d(810, 300), Vector2d(400, 640)}) {
		add(off, "harbour");
		map->setMapState(GameMapWindow::kWorldMap);
		EXPECT_TRUE(tutorials->getDialogueScripts().empty()) << off.x << "," << off.y;
	}
	// On the city map none of them shows.
	add(Vector2d(30, 10), "laundress");
	map->setMapState(GameMapWindow::kCityMap);
	EXPECT_TRUE(tutorials->getDialogueScripts().empty());
	map->setMapState(GameMapWindow::kWorldMap);
	ASSERT_EQ(tutorials->getDialogueScripts().size(), 1u);
	EXPECT_STREQ(tutorials->getDialogueScripts()[0].first.c_str(), "multimarker");
	EXPECT_EQ(tutorials->getDialogueScripts()[0].second, 0);
	EXPECT_TRUE(ScriptManager::instance()->getLuaBooleanVariable("shownmultimarkertut"));
	map->setMapState(GameMapWindow::kWorldMap);
	EXPECT_EQ(tutorials->getDialogueScripts().size(), 1u) << "once per saved game";
	EXPECT_EQ(map->getZoomGroup()->getSelectedButton(),
		static_cast<OvGUI::Button*>(map->getZoomOutButton()));
}

} // namespace
