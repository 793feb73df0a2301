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
#include "toolkit/manager.h"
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

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// A running toolkit manager on a real window, reading the demo data of the source tree, on
// the fake clock.
class DemoTilesPageTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (!std::getenv("DISPLAY"))
			GTEST_SKIP() << "needs an X server (DISPLAY)";
		char const* old = std::getenv("VELLUMKIT_RESOURCES");
		if (old)
			oldResources = old;
		setenv("VELLUMKIT_RESOURCES", (std::filesystem::path(QM_SOURCE_DIR) / "data").c_str(), 1);
		time.SetMicroseconds(1000000);
		ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
		platform = std::make_unique<TPlatform>(new TPlatformData(0, nullptr, false));
		if (!TWindowManager::GetInstance())
			windowManager = std::make_unique<TWindowManager>();
		// Loaded already: the start-up loading steps would wait for a clock that stands still.
		OvGUI::Manager::finishedLoading = true;
		OvGUI::installGameHooks(&hooks);
		manager = new OvGUI::Manager(kWidth, kHeight, -1, true, "tiles");
		page = new DemoTilesPage();
		manager->addWindow(page);
	}

	void TearDown() override
	{
		if (!platform)
			return;
		if (page) {
			manager->getRoot()->removeWindow(page);
			delete page;
		}
		gametest::DeleteManagerAndSingletons();
		windowManager.reset();
		platform.reset();
		TRenderer::DeleteInstance();
		SDL_Quit();
		if (oldResources)
			setenv("VELLUMKIT_RESOURCES", oldResources->c_str(), 1);
		else
			unsetenv("VELLUMKIT_RESOURCES");
	}

	void frame()
	{
		time.AdvanceMs(16);
		manager->update();
	}

	SabrGameHooks hooks;
	TManualTimeSource time;
	TScopedTimeSource scopedTime{time};
	std::optional<std::string> oldResources;
	std::unique_ptr<TPlatform> platform;
	std::unique_ptr<TWindowManager> windowManager;
	OvGUI::Manager* manager = nullptr;
	DemoTilesPage* page = nullptr;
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
