#pragma once

// Helpers of the game tests that run a manager on a real window with the OpenGL back end and
// the game's hooks: one frame drawn and read back, and the singletons such a test leaves
// behind.

#include "base/color.h"
#include "render/renderer.h"
#include "game/levels/tileelementdefs.h"
#include "game/objects/prioritymusicplayer.h"
#include "game/levels/options.h"
#include "game/screens/sabrgamehooks.h"
#include "game/singletons_testutil.h"
#include "game/story/cheats.h"
#include "game/story/tutorialmanager.h"
#include "support/golden.h"
#include "toolkit/pictures/animationdefs.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/core/gamehooks.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/manager.h"
#include "toolkit/files/random.h"
#include "toolkit/files/savereplay.h"
#include "toolkit/core/window.h"

#include "app/platform.h"
#include "base/task.h"
#include "base/timesource.h"
#include "platform/platformdata.h"
#include "window/windowmanager.h"

#include <gtest/gtest.h>
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "support/sourcedir.h"

namespace gametest {

// Runs a step of a test on the main loop's thread between frames; the step answers false
// once it is done, and the window is then closed, which ends the loop. With a manual clock,
// each frame advances it by 16 ms first.
class StepTask : public TTask {
public:
	explicit StepTask(std::function<bool()> step, TManualTimeSource* time = nullptr)
		: step(std::move(step)), time(time)
	{
	}

	bool DoTask() override
	{
		if (time)
			time->AdvanceMs(16);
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
	TManualTimeSource* time; // not owned; null for the real clock
	bool closing = false;
};


// Draws the manager's windows once over the background colour and reads the width x height
// frame back (rows top first).
inline void DrawManagerFrame(int32_t width, int32_t height, TColor const& background,
                             std::vector<TColor32>* pixels)
{
	TRenderer* renderer = TRenderer::GetInstance();
	ASSERT_TRUE(renderer->BeginDraw(false));
	renderer->FillRect(TURect(0, 0, width, height), background);
	ASSERT_TRUE(renderer->Begin2d());
	OvGUI::Manager::instance()->draw();
	renderer->End2d();
	*pixels = goldentest::ReadFrame(0, 0, width, height);
	renderer->EndDraw(false);
}

// As DrawManagerFrame, keeping only the rectangle from (left, top) to (right, bottom)
// (exclusive), rows top first.
inline void DrawManagerFrameRect(int32_t width, int32_t height, TColor const& background,
                                 int left, int top, int right, int bottom,
                                 std::vector<TColor32>* pixels)
{
	std::vector<TColor32> frame;
	ASSERT_NO_FATAL_FAILURE(DrawManagerFrame(width, height, background, &frame));
	pixels->clear();
	pixels->reserve(size_t(right - left) * size_t(bottom - top));
	for (int y = top; y < bottom; ++y)
		for (int x = left; x < right; ++x)
			pixels->push_back(frame[size_t(y) * size_t(width) + size_t(x)]);
}

// Deletes the manager and the singletons that running it makes, takes the game's hooks out
// and puts the loading state back, so that the next test starts afresh.
inline void DeleteManagerAndSingletons()
{
	// The game's first, as the program deletes them: the tile and body layer definitions
	// point into the manager's image maps and animations.
	deleteGameSingletons();
	OvGUI::Manager::deleteInstance();
	OvGUI::installGameHooks(nullptr);
	LeaveNothingBehind();
	OvGUI::Manager::finishedLoading = false;
	OvGUI::Manager::loadedChunks = 0;
}

// A running toolkit manager of width x height on a real window, reading the demo data of the
// source tree, on the fake clock, with one demo page of type Page added to it.
template <class Page>
class DemoPageTest : public ::testing::Test {
protected:
	static constexpr int kWidth = 800;
	static constexpr int kHeight = 600;
	static constexpr uint32_t kRandomSeed = 20261216;

	explicit DemoPageTest(char const* name) : name(name) {}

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
		manager = new OvGUI::Manager(kWidth, kHeight, -1, true, name);
		page = new Page();
		manager->addWindow(page);
		// The game's random source would seed itself from the clock on first use, so that
		// what happens before a test seeds it (a title's fade, the smoke of a cannon, the
		// first steps of the characters) would differ from run to run.
		OvGUI::Random::instance()->seed(kRandomSeed);
	}

	void TearDown() override
	{
		if (!platform)
			return;
		if (page) {
			manager->getRoot()->removeWindow(page);
			delete page;
		}
		DeleteManagerAndSingletons();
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

	char const* name;
	SabrGameHooks hooks;
	TManualTimeSource time;
	TScopedTimeSource scopedTime{time};
	std::optional<std::string> oldResources;
	std::unique_ptr<TPlatform> platform;
	std::unique_ptr<TWindowManager> windowManager;
	OvGUI::Manager* manager = nullptr;
	Page* page = nullptr;
};

} // namespace gametest
