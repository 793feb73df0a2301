// The map screen on a real window with the OpenGL back end and the demo data: the world map
// and the demo town's city map, each drawn once and compared with its picture in
// tests/data/golden. Run with QM_UPDATE_GOLDEN=1 to write the pictures anew (then look at
// them before keeping them).
#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "game/levels/quadtree.h"
#include "game/screens/gamemapwindow.h"
#include "game/screens/vectormap.h"
#include "game/levels/worldmapposelement.h"
#include "game/story/scriptmanager.h"
#include "game/realwindow_testutil.h"
#include "toolkit/widgets/togglebuttongroup.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class GameMapPictureTest : public gametest::DemoPageTest<GameMapWindow> {
protected:
	GameMapPictureTest() : gametest::DemoPageTest<GameMapWindow>("gamemap") {}

	void SetUp() override
	{
		gametest::DemoPageTest<GameMapWindow>::SetUp();
		if (!page)
			return;
		// The demo town's level, as far as the map needs it: the anchors of the start patch.
		level = std::make_unique<Level>(page, nullptr);
		struct Anchor {
			double x, y, mapX, mapY;
		};
		Anchor const anchors[] = {{-9630, 17280, 312, 548}, {-9000, 17460, 326, 552},
			{-10900, 16600, 292, 536}, {-8300, 16600, 338, 536},
			{-10900, 18000, 292, 568}, {-8300, 18000, 338, 568}};
		for (Anchor const& a : anchors) {
			auto* e = new WorldMapPosElement();
			e->setPos(OvGUI::Vector2d(a.x, a.y));
			e->setWorldMapPos(OvGUI::Vector2d(a.mapX, a.mapY));
			level->getElementEngine()->getWorldMapPosQuadtree()->addElement(e);
		}
		page->readVectorMaps();
		for (auto const& map : page->getVectorMaps())
			map->setLevel(level.get());
		page->setVisible(true);
		page->setAlwaysActive(true);
	}
	void TearDown() override
	{
		if (page)
			page->readVectorMaps(); // nothing of the level stays behind
		level.reset();
		ScriptManager::deleteInstance();
		gametest::DemoPageTest<GameMapWindow>::TearDown();
	}

	void expectPicture(char const* file)
	{
		std::vector<TColor32> pixels;
		ASSERT_NO_FATAL_FAILURE(
			gametest::DrawManagerFrame(kWidth, kHeight, TColor(0, 0, 0, 1), &pixels));
		// Within 2 per channel, but for a handful of edge pixels.
		goldentest::ExpectMatchesGolden(file, kWidth, kHeight, pixels, 2, 40);
	}

	std::unique_ptr<Level> level;
};

TEST_F(GameMapPictureTest, TheDemoTownsCityMapMatchesItsPicture)
{
	page->placePlayer(level.get(), OvGUI::Vector2d(-9630, 17280));
	ASSERT_EQ(page->getMapState(), GameMapWindow::kCityMap);
	ASSERT_NE(page->getCurrentVectorMap(), nullptr);
	EXPECT_TRUE(page->getZoomGroup()->isVisible());
	for (int i = 0; i < 3; ++i)
		frame();
	expectPicture("gamemap_city.png");
}

TEST_F(GameMapPictureTest, TheWorldMapWithATownNamedMatchesItsPicture)
{
	page->placePlayer(level.get(), OvGUI::Vector2d(-9630, 17280));
	page->setMapState(GameMapWindow::kWorldMap);
	// The pointer on Paris: its point grows and its name shows.
	TEvent move{TEvent::kMouseMove, 0, 410, 253, 0};
	manager->handleEvent(move);
	for (int i = 0; i < 20; ++i)
		frame();
	expectPicture("gamemap_world.png");
}

} // namespace
