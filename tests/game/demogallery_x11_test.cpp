// The widget gallery on a real window with the OpenGL back end, the demo data and the main
// loop: its picture is compared with the one kept in tests/data/golden (run with
// QM_UPDATE_GOLDEN=1 to write it anew, then look at it before keeping it), and xdotool drags
// the volume slider and types a name the way a player would.
#include "qmlib/platform/tempfolders.h"

#include "base/color.h"
#include "app/platform.h"
#include "render/renderer.h"
#include "sound/soundmanager.h"
#include "base/task.h"
#include "base/timesource.h"
#include "window/windowmanager.h"
#include "game/screens/demogallerypage.h"
#include "platform/platformdata.h"
#include "toolkit/widgets/graphicbutton.h"
#include "toolkit/core/manager.h"
#include "toolkit/widgets/slider.h"
#include "toolkit/widgets/textinput.h"
#include "realwindow_testutil.h"

#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_syswm.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "support/sourcedir.h"
#include "support/xdotoolsteps.h"

extern char** environ;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
char const kTitle[] = "gallery x11 test";

using gametest::StepTask;

int gFrames = 0;

void CountFrame()
{
	++gFrames;
}

class GalleryX11Test : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (!std::getenv("DISPLAY"))
			GTEST_SKIP() << "needs an X server (DISPLAY)";
		folders = std::make_unique<platformtest::TTempFolders>();
		std::string data = std::string(QM_SOURCE_DIR) + "/data";
		setenv("VELLUMKIT_RESOURCES", data.c_str(), 1);
		ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
		platform = std::make_unique<TPlatform>(new TPlatformData(0, nullptr, false));
		platform->InitSound();
		if (!TWindowManager::GetInstance())
			ownWindowManager = std::make_unique<TWindowManager>();
		// Loaded already: the start-up loading steps are not part of these tests.
		OvGUI::Manager::finishedLoading = true;
		OvGUI::installGameHooks(&hooks);
		new OvGUI::Manager(kWidth, kHeight, -1, true, kTitle);
		page = std::make_unique<DemoGalleryPage>();
		OvGUI::Manager::instance()->addWindow(page.get());
		gFrames = 0;
		gPostDrawFunc = &CountFrame;
	}

	void TearDown() override
	{
		gPostDrawFunc = nullptr;
		if (!platform)
			return;
		if (page && page->getParent())
			page->getParent()->removeWindow(page.get());
		page.reset();
		gametest::DeleteManagerAndSingletons();
		ownWindowManager.reset();
		platform.reset();
		TRenderer::DeleteInstance();
		SDL_Quit();
		folders.reset();
	}

	// Runs the main loop with step between frames.
	void Run(std::function<bool()> step)
	{
		platform->AdoptTask(new StepTask(std::move(step)));
		OvGUI::Manager::instance()->run();
	}

	SabrGameHooks hooks;
	std::unique_ptr<platformtest::TTempFolders> folders;
	std::unique_ptr<TPlatform> platform;
	std::unique_ptr<TWindowManager> ownWindowManager;
	std::unique_ptr<DemoGalleryPage> page;
};

TEST_F(GalleryX11Test, PageMatchesItsPicture)
{
	// Frames on the fake clock, with the pointer over no widget.
	TManualTimeSource time;
	TScopedTimeSource scopedTime(time);
	time.SetMicroseconds(1000000);
	OvGUI::Manager* manager = OvGUI::Manager::instance();
	TEvent move{TEvent::kMouseMove, 0, kWidth - 2, kHeight - 2, 0};
	manager->handleEvent(move);
	for (int i = 0; i < 10; ++i) {
		time.AdvanceMs(16);
		manager->update();
	}
	std::vector<TColor32> shot;
	ASSERT_NO_FATAL_FAILURE(
		gametest::DrawManagerFrame(kWidth, kHeight, TColor(0.0f, 0.0f, 0.0f, 1.0f), &shot));

	// Every pixel within 1 per channel.
	goldentest::ExpectMatchesGolden("demogallery_page.png", kWidth, kHeight, shot, 1, 0);
}

// One xdotool command at a time; each step then waits until the program has seen what it did
// (the pointer where it was sent, the button down or up, the keyboard on the window, the text
// typed), so the test does not depend on how fast the machine is.
TEST_F(GalleryX11Test, XdotoolDragsTheSliderAndTypesAName)
{
	SDL_Window* sdlWindow = TPlatform::GetInstance()->GetPlatformData()->GetWindow();
	SDL_SysWMinfo wm;
	SDL_VERSION(&wm.version);
	ASSERT_TRUE(SDL_GetWindowWMInfo(sdlWindow, &wm)) << SDL_GetError();
	std::string window = std::to_string(static_cast<unsigned long>(wm.info.x11.window));
	OvGUI::Manager* manager = OvGUI::Manager::instance();
	OvGUI::Slider* slider = page->getSlider();
	OvGUI::GraphicButton* handle = slider->getHandle();
	OvGUI::TextInput* input = page->getTextInput();
	auto pointerAt = [manager](int x, int y) {
		return [manager, x, y] { return manager->getMouseX() == x && manager->getMouseY() == y; };
	};
	auto buttonDown = [](bool down) {
		return [down] {
			return ((SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0) == down;
		};
	};
	auto move = [&](int x, int y) {
		return std::vector<std::string>{"mousemove", "--window", window, std::to_string(x),
			std::to_string(y)};
	};
	using xdotooltest::Step;
	// A pointer move, sent again (by way of the pixel beside it) should X drop its motion.
	auto moveTo = [&](int x, int y) { return Step{move(x, y), pointerAt(x, y), move(x + 1, y)}; };
	xdotooltest::StepRunner runner;
	// Placed once the page has been laid out.
	auto makeSteps = [&]() -> std::vector<Step> {
		int hx = handle->getAbsPixPosX() + handle->getPixWidth() / 2;
		int hy = handle->getAbsPixPosY() + handle->getPixHeight() / 2;
		int target = slider->getAbsPixPosX() + slider->getPixWidth() / 2;
		int ix = input->getAbsPixPosX() + input->getPixWidth() / 2;
		int iy = input->getAbsPixPosY() + input->getPixHeight() / 2;
		return {
			{{"windowraise", window}, [] { return true; }},
			moveTo(hx, hy),
			{{"mousedown", "1"}, buttonDown(true)},
			moveTo((hx + target) / 2, hy),
			moveTo(target, hy),
			{{"mouseup", "1"}, buttonDown(false)},
			moveTo(ix, iy),
			// The toolkit looks at the button once a frame: a click shorter than a frame
			// would be lost.
			{{"mousedown", "1"}, [this] { return page->getTextInput()->isActive(); }},
			{{"mouseup", "1"}, buttonDown(false)},
			{{"windowfocus", "--sync", window},
				[sdlWindow] { return SDL_GetKeyboardFocus() == sdlWindow; }},
			{{"type", "--delay", "20", "Hello42"},
				[this] { return page->getTextInput()->getText() == str("Hello42"); }},
		};
	};

	Run([&] {
		if (gFrames < 2)
			return true;
		if (!runner.hasSteps())
			runner.setSteps(makeSteps());
		return runner.advance();
	});
	ASSERT_TRUE(runner.finished()) << runner.whyStuck();

	double value = slider->getSliderValue();
	EXPECT_GT(value, 0.35);
	EXPECT_LT(value, 0.65);
	EXPECT_NEAR(Options::instance()->getMusicVolume(), value, 1e-6);
	EXPECT_STREQ(input->getText().c_str(), "Hello42");
}

} // namespace
