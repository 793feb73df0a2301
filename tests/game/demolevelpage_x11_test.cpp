// The demo level page on a real window with the OpenGL back end and the demo data: the level
// "france" loads outside a session, the view starts centred on the road by the inn, a frame of
// it is read back and compared with the picture kept in tests/data/golden (run with
// QM_UPDATE_GOLDEN=1 to write the picture anew, then look at it before keeping it), and a held
// arrow key moves the view.
#include "base/event.h"
#include "game/levels/elementengine.h"
#include "game/levels/entitydefs.h"
#include "game/levels/level.h"
#include "game/objects/chairtypes.h"
#include "game/objects/clickobjectelementdefs.h"
#include "game/objects/doortypes.h"
#include "game/objects/wavemakermanager.h"
#include "game/screens/demolevelpage.h"
#include "realwindow_testutil.h"
#include "toolkit/files/utils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

class DemoLevelPageTest : public gametest::DemoPageTest<DemoLevelPage> {
protected:
	DemoLevelPageTest() : DemoPageTest("level") {}

	void TearDown() override
	{
		// The page goes first; the level's definition tables point at tile definitions and
		// pictures that the base deletes.
		if (page) {
			manager->getRoot()->removeWindow(page);
			delete page;
			page = nullptr;
		}
		WaveMakerManager::deleteInstance();
		ClickObjectElementDefs::deleteInstance();
		ChairTypes::deleteInstance();
		DoorTypes::deleteInstance();
		EntityDefs::deleteInstance();
		DemoPageTest::TearDown();
	}

	void key(int type, int code)
	{
		TEvent e{type, code, 0, 0, 0};
		manager->handleEvent(e);
	}
};

TEST_F(DemoLevelPageTest, LoadsFranceAndCentresTheViewOnTheRoad)
{
	ASSERT_TRUE(page->isLevelLoaded());
	EXPECT_STREQ(page->getLevel()->getFilename().c_str(), "france");
	EXPECT_EQ(page->getLevel()->getElementEngine()->getNumLayers(), 7);
	frame();
	// One level pixel per page pixel, the start point in the middle of the 800 x 600 page.
	EXPECT_EQ(page->getSpriteLeft(), -9630 - 400);
	EXPECT_EQ(page->getSpriteTop(), 17280 - 300);
	EXPECT_EQ(page->getSpriteRight(), -9630 + 400);
	EXPECT_EQ(page->getSpriteBottom(), 17280 + 300);
	// The ground is under the start point: the grass of layer 0 sounds soft.
	EXPECT_EQ(page->getLevel()->getElementEngine()->getTileSoundTypeUnder(
				  OvGUI::Vector2d(DemoLevelPage::kStartX, DemoLevelPage::kStartY)),
		1);
}

TEST_F(DemoLevelPageTest, PageMatchesItsPicture)
{
	for (int i = 0; i < 10; ++i)
		frame();
	std::vector<TColor32> pixels;
	ASSERT_NO_FATAL_FAILURE(
		gametest::DrawManagerFrame(kWidth, kHeight, TColor(0.90f, 0.81f, 0.62f, 1.0f), &pixels));
	goldentest::ExpectMatchesGolden("demolevelpage.png", kWidth, kHeight, pixels, 2, 40);
}

// Held down, the left arrow moves the view to the left until it is let go; nothing else moves.
TEST_F(DemoLevelPageTest, AHeldArrowKeyMovesTheView)
{
	frame();
	OvGUI::Vector2d const start = page->getViewCentre();
	key(TEvent::kKeyDown, TEvent::kLeft);
	auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	while (page->getViewCentre().x > start.x - 100 && std::chrono::steady_clock::now() < deadline)
		frame();
	key(TEvent::kKeyUp, TEvent::kLeft);
	OvGUI::Vector2d const moved = page->getViewCentre();
	EXPECT_LE(moved.x, start.x - 100);
	EXPECT_EQ(moved.y, start.y);
	EXPECT_EQ(page->getSpriteLeft(), OvGUI::roundToInt(moved.x) - 400);
	frame();
	frame();
	EXPECT_EQ(page->getViewCentre().x, moved.x) << "the view stops when the key is let go";
}

} // namespace
