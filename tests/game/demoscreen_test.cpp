// The demo program's screen: typed digits choose the visible page, G starts a game session,
// and a mouse press plays the demo data's click sound through a sound manager that mixes
// into OpenAL's loopback device.
#include "toolkit/core/manager_testutil.h"
#include "support/scopedenv.h"

#include "game/screens/demoscreen.h"

#include "app/platform.h"
#include "sound/sound.h"
#include "sound/soundmanager.h"
#include "platform/platformdata.h"
#include "platform/soundmanagerdata.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Each test gets a new screen with three plain windows standing in for its pages, so the tests see
// only which page is visible and not what a page draws. The fixture owns the windows through its
// own pointers and hands the screen raw ones.
class DemoScreenTest : public tktest::ToolkitTest {
protected:
	void SetUp() override
	{
		// Set before the platform and the sound manager are built, and put back last in TearDown,
		// so the demo data can be found for as long as either exists.
		resources.emplace("VELLUMKIT_RESOURCES", std::string(std::getenv("QM_SOURCE_DIR")) + "/data");
		platform = std::make_unique<TPlatform>(new TPlatformData(0, nullptr, false));
		auto sound = std::make_unique<TSoundManagerData>(TSoundManagerData::TLoopback{44100});
		manager = new TSoundManager(std::move(sound));
		manager->InitWithoutThread();
		platform->GetPlatformData()->mSoundManager = manager;
		ToolkitTest::SetUp();
		screen = std::make_unique<DemoScreen>();
		screen->setPixSize(800, 600);
		for (auto& page : pages) {
			page = std::make_unique<OvGUI::Window>();
			page->setPixSize(100, 100);
			screen->addPage(page.get());
		}
	}

	// A typed character as the toolkit delivers it to the screen.
	void Type(int character)
	{
		OvGUI::OvEvent e(TEvent{TEvent::kChar, character, 0, 0, 0});
		screen->messageCallback(e);
	}

	// Takes things down in the reverse order of SetUp: the screen gives up its sounds while the
	// platform still exists, and the pages are detached before the screen that points at them is
	// destroyed.
	void TearDown() override
	{
		screen->releaseSounds();
		for (auto& page : pages)
			screen->removeWindow(page.get());
		screen.reset();
		ToolkitTest::TearDown();
		platform.reset();
		resources.reset();
	}

	// One flag per page in the order they were added, so index 0 belongs to the digit 1.
	std::vector<bool> Visible()
	{
		std::vector<bool> v;
		for (auto& page : pages)
			v.push_back(page->isVisible());
		return v;
	}

	std::optional<TScopedEnv> resources;
	std::unique_ptr<TPlatform> platform;
	TSoundManager* manager = nullptr;
	std::unique_ptr<DemoScreen> screen;
	std::unique_ptr<OvGUI::Window> pages[3];
};

TEST_F(DemoScreenTest, TypedDigitsChooseThePage)
{
	EXPECT_EQ(Visible(), (std::vector<bool>{true, false, false}));
	// The rows run in order on one screen, so each starts from the page the row before left: 9 and
	// a keep the third page that 3 chose, then 2 moves to the second.
	struct Case {
		int character;
		std::vector<bool> visible;
	} const cases[] = {
		{'3', {false, false, true}},
		{'9', {false, false, true}}, // no such page: unchanged
		{'a', {false, false, true}},
		{'2', {false, true, false}},
		{'1', {true, false, false}},
	};
	for (Case const& c : cases) {
		Type(c.character);
		EXPECT_EQ(Visible(), c.visible) << char(c.character);
	}
}

TEST_F(DemoScreenTest, GStartsASessionThroughTheHook)
{
	Type('g'); // no hook yet: nothing happens
	int starts = 0;
	screen->setStartSession([&] { ++starts; });
	// The counts are running totals: g makes 1, G makes 2, and 3 leaves it at 2 while choosing the
	// third page.
	struct Case {
		int character;
		int starts;
	} const cases[] = {{'1', 0}, {'h', 0}, {'g', 1}, {'G', 2}, {'3', 2}};
	for (Case const& c : cases) {
		Type(c.character);
		EXPECT_EQ(starts, c.starts) << char(c.character);
	}
	EXPECT_EQ(Visible(), (std::vector<bool>{false, false, true})) << "the pages still change";
}

TEST_F(DemoScreenTest, MousePressPlaysTheClick)
{
	std::shared_ptr<TSound> click = TSound::Get("sounds/click", true, 0);
	ASSERT_TRUE(click);
	ASSERT_GT(click->GetSoundLength(), 0.0f) << "the demo data has the click";
	EXPECT_EQ(click->GetInstanceCount(), 0u);
	screen->messageMousePressed(400, 300, 0);
	EXPECT_EQ(click->GetInstanceCount(), 1u);
	screen->messageMouseReleased(400, 300, 0);
	screen->messageMousePressed(50, 50, 0);
	// The count reaches 2 because the first instance is still counted when the second press comes.
	EXPECT_EQ(click->GetInstanceCount(), 2u) << "each press plays it again";
}

} // namespace
