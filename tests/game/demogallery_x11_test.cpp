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
#include "toolkit/graphicbutton.h"
#include "toolkit/manager.h"
#include "toolkit/slider.h"
#include "toolkit/textinput.h"
#include "realwindow_testutil.h"

#include <gtest/gtest.h>
#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
char const kTitle[] = "gallery x11 test";

// Runs a step of the test on the main loop's thread between frames; the step answers false
// once it is done, and the window is then closed, which ends the loop.
class StepTask : public TTask {
public:
	explicit StepTask(std::function<bool()> step) : step(std::move(step)) {}

	bool DoTask() override
	{
		if (!closing && !step()) {
			closing = true;
			SDL_Event e{};
			e.type = SDL_WINDOWEVENT;
			e.window.event = SDL_WINDOWEVENT_CLOSE;
			e.window.windowID = SDL_GetWindowID(
				TPlatform::GetInstance()->GetPlatformData()->GetWindow());
			SDL_PushEvent(&e);
		}
		return true;
	}

private:
	std::function<bool()> step;
	bool closing = false;
};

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

TEST_F(GalleryX11Test, XdotoolDragsTheSliderAndTypesAName)
{
	pid_t child = -1;
	int waitedFrames = 0;
	bool finished = false;
	int exitStatus = -1;
	Run([&] {
		if (gFrames < 20)
			return true;
		if (child < 0) {
			OvGUI::GraphicButton* handle = page->getSlider()->getHandle();
			int hx = handle->getLeft() + handle->getPixWidth() / 2;
			int hy = handle->getTop() + handle->getPixHeight() / 2;
			int target = page->getSlider()->getLeft() + page->getSlider()->getPixWidth() / 2;
			OvGUI::TextInput* input = page->getTextInput();
			int ix = input->getLeft() + input->getPixWidth() / 2;
			int iy = input->getTop() + input->getPixHeight() / 2;
			std::vector<std::string> args = {"xdotool", "search", "--sync", "--name",
				std::string("^") + kTitle + "$",
				"mousemove", "--window", "%1", std::to_string(hx), std::to_string(hy),
				"sleep", "0.3", "mousedown", "1", "sleep", "0.3",
				"mousemove", "--window", "%1", std::to_string((hx + target) / 2),
				std::to_string(hy), "sleep", "0.3",
				"mousemove", "--window", "%1", std::to_string(target), std::to_string(hy),
				"sleep", "0.3", "mouseup", "1", "sleep", "0.3",
				"mousemove", "--window", "%1", std::to_string(ix), std::to_string(iy),
				"sleep", "0.3", "click", "1", "sleep", "0.3",
				"type", "--delay", "60", "Hello42"};
			std::vector<char*> argv;
			for (std::string& a : args)
				argv.push_back(a.data());
			argv.push_back(nullptr);
			if (posix_spawnp(&child, "xdotool", nullptr, nullptr, argv.data(), environ) != 0)
				return false;
			return true;
		}
		if (!finished) {
			int status = 0;
			if (waitpid(child, &status, WNOHANG) == child) {
				finished = true;
				exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
			}
			// Twenty seconds at most.
			return gFrames < 1250;
		}
		return ++waitedFrames < 30;
	});
	ASSERT_GT(child, 0) << "xdotool could not be started";
	if (!finished) {
		kill(child, SIGKILL);
		waitpid(child, nullptr, 0);
	}
	ASSERT_TRUE(finished) << "xdotool did not finish";
	EXPECT_EQ(exitStatus, 0);

	double value = page->getSlider()->getSliderValue();
	EXPECT_GT(value, 0.35);
	EXPECT_LT(value, 0.65);
	TSoundManager* sound = platform->GetSoundManager();
	ASSERT_NE(sound, nullptr);
	EXPECT_NEAR(sound->GetVolume(DemoGalleryPage::kMusicSoundType), value, 1e-6);
	EXPECT_STREQ(page->getTextInput()->getText().c_str(), "Hello42");
}

} // namespace
