// The demo tile page on a real window with the OpenGL back end and the demo data (atlas,
// animations, "tiledefs.xml"): the ground, super tiles and wandering discs are all there, the
// discs move with the clock and stay filed in the quadtree, and a frame of the page is read back
// and compared with the picture kept in tests/data/golden. Run with QM_UPDATE_GOLDEN=1 to write
// the picture anew (then look at it before keeping it).
#include "base/event.h"
#include "app/platform.h"
#include "render/renderer.h"
#include "base/timesource.h"
#include "window/windowmanager.h"
#include "game/levels/tileelementdefs.h"
#include "game/screens/demotilespage.h"
#include "platform/platformdata.h"
#include "toolkit/core/manager.h"
#include "realwindow_testutil.h"

#include <gtest/gtest.h>
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The page on a real window with the demo data, on the fake clock.
class DemoTilesPageTest : public gametest::DemoPageTest<DemoTilesPage> {
protected:
	DemoTilesPageTest() : DemoPageTest("tiles") {}
};

TEST_F(DemoTilesPageTest, GroundSuperTilesAndDiscsComeFromTheDemoData)
{
	// 10 rows of 20 cells, none of them collides.
	EXPECT_EQ(page->getGridTileCount(), 200);
	EXPECT_EQ(page->getSuperTileCount(), 6u);
	EXPECT_EQ(page->getMoverCount(), 4u);
	ASSERT_NE(TileElementDefs::instance()->get("water"), nullptr);
	EXPECT_NE(TileElementDefs::instance()->get("water")->getAnimation(), nullptr);
	EXPECT_EQ(TileElementDefs::instance()->get("path_top")->getSoundAreaCode(), 12);
	EXPECT_EQ(TileElementDefs::instance()->get("crate")->getIntersectionType(), 1);
}

TEST_F(DemoTilesPageTest, PageMatchesItsPicture)
{
	// 0.8 s of 16 ms frames: the discs and the water are part-way along.
	for (int i = 0; i < 50; ++i)
		frame();

	std::vector<TColor32> pixels;
	ASSERT_NO_FATAL_FAILURE(
		gametest::DrawManagerFrame(kWidth, kHeight, TColor(0.90f, 0.81f, 0.62f, 1.0f), &pixels));

	// Within 2 per channel, but for a handful of edge pixels.
	goldentest::ExpectMatchesGolden("demotilespage.png", kWidth, kHeight, pixels, 2, 40);
}

} // namespace
