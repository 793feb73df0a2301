// The demo picture page on a real window with the OpenGL back end and the demo data (atlas,
// fonts, animations): the pointer areas switch the drawn cursor, and a frame of the page is
// read back and compared with the picture kept in tests/data/golden. Run with
// QM_UPDATE_GOLDEN=1 to write the picture anew (then look at it before keeping it).
#include "base/event.h"
#include "app/platform.h"
#include "render/renderer.h"
#include "base/timesource.h"
#include "window/windowmanager.h"
#include "game/screens/demopicturespage.h"
#include "platform/platformdata.h"
#include "toolkit/core/manager.h"
#include "toolkit/pictures/mousecursor.h"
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
class DemoPicturesPageTest : public gametest::DemoPageTest<DemoPicturesPage> {
protected:
	DemoPicturesPageTest() : DemoPageTest("pictures") {}

	void pointAt(int x, int y)
	{
		TEvent e{TEvent::kMouseMove, 0, x, y, 0};
		manager->handleEvent(e);
	}

	// The centre of a pointer area on the screen (the page must have been laid out).
	void pointAtArea(int type)
	{
		OvGUI::Window* area = page->getCursorArea(type);
		ASSERT_NE(area, nullptr);
		pointAt((area->getLeft() + area->getRight()) / 2, (area->getTop() + area->getBottom()) / 2);
	}
};

TEST_F(DemoPicturesPageTest, EachAreaSwitchesThePointerWhileItIsOverIt)
{
	pointAt(5, 5);
	frame();
	frame();
	OvGUI::MouseCursor* cursor = manager->getMouseCursor();
	EXPECT_EQ(cursor->getCursorType(), 0);
	for (int type = 0; type < OvGUI::MouseCursor::kTypeCount; ++type) {
		pointAtArea(type);
		frame();
		frame();
		EXPECT_EQ(cursor->getCursorType(), type);
		// The demo atlas has every pointer picture.
		ASSERT_NE(cursor->getCursorDef(type), nullptr);
		EXPECT_TRUE(cursor->getCursorDef(type)->hasCell()) << type;
	}
	pointAt(5, 5);
	frame();
	EXPECT_EQ(cursor->getCursorType(), 0);
	// The page fills the screen and shows cells of the demo atlas.
	EXPECT_EQ(page->getPixWidth(), kWidth);
	EXPECT_EQ(page->getPixHeight(), kHeight);
	EXPECT_GE(page->getGridCellCount(), 10u);
}

TEST_F(DemoPicturesPageTest, PageMatchesItsPicture)
{
	frame();
	pointAtArea(1);
	// 0.8 s of 16 ms frames: the animations are part-way through their cycles.
	for (int i = 0; i < 50; ++i)
		frame();
	ASSERT_EQ(manager->getMouseCursor()->getCursorType(), 1);

	std::vector<TColor32> pixels;
	ASSERT_NO_FATAL_FAILURE(
		gametest::DrawManagerFrame(kWidth, kHeight, TColor(0.90f, 0.81f, 0.62f, 1.0f), &pixels));

	// Within 2 per channel, but for a handful of edge pixels.
	goldentest::ExpectMatchesGolden("demopicturespage.png", kWidth, kHeight, pixels, 2, 40);
}

} // namespace
