// The whole start-up stand-in on a real window with the OpenGL back end: the loading bar
// fills across its steps, the stand-in screen draws, and a window close ends the main loop.
// The screen asks the music player for the title music until G starts a session.
#include "app/platform.h"
#include "render/renderer.h"
#include "base/task.h"
#include "window/windowmanager.h"
#include "game/objects/prioritymusicplayer.h"
#include "game/screens/ovguimain.h"
#include "gl/gldisplayhandler.h"
#include "platform/platformdata.h"
#include "toolkit/manager.h"
#include "toolkit/ovgame.h"

#include <gtest/gtest.h>
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "support/logexpect.h"

namespace {

struct Samples {
	std::vector<int> barWidths;     // inside width of the bar in each loading frame
	std::vector<TColor32> screen;   // (400, 20) in each frame after loading
	std::vector<TColor32> panel;    // (400, 300) in each frame after loading
	// The music requests in each frame after loading: "song priority" (+ " keep" for
	// no-clear), oldest first, separated by commas.
	std::vector<std::string> music;
	int framesAfterLoading = 0;
};

Samples gSamples;

bool Near(TColor32 c, int r, int g, int b)
{
	return std::abs(c.Red() - r) <= 2 && std::abs(c.Green() - g) <= 2 && std::abs(c.Blue() - b) <= 2;
}

// Reads the drawing buffer before each frame is shown.
void SampleFrame()
{
	TGLDisplayHandler* handler = TGLDisplayHandler::GetInstance();
	if (!handler)
		return;
	if (!OvGUI::Manager::finishedLoading) {
		std::vector<TColor32> row(748);
		handler->ReadPixels(26, 570, 748, 1, row.data());
		int n = 0;
		while (n < 748 && Near(row[size_t(n)], 63, 48, 12))
			++n;
		gSamples.barWidths.push_back(n);
		return;
	}
	TColor32 c;
	handler->ReadPixels(400, 20, 1, 1, &c);
	gSamples.screen.push_back(c);
	handler->ReadPixels(400, 300, 1, 1, &c);
	gSamples.panel.push_back(c);
	std::string requests;
	PriorityMusicPlayer* player = PriorityMusicPlayer::instance();
	for (PriorityMusic const& r : player->getRequests()) {
		requests += (requests.empty() ? "" : ",") +
			std::string(player->idToString(r.getSongID()).c_str()) + " " +
			std::to_string(r.getPriority()) + (r.getNoClear() ? " keep" : "");
	}
	gSamples.music.push_back(requests);
	++gSamples.framesAfterLoading;
}

// Closes the window the way the window system does, once a few frames of the game showed;
// with typeG, first types G on the stand-in screen and closes once the session has asked for
// its music (or a generous time after the key).
class CloseAfterFrames : public TTask {
public:
	explicit CloseAfterFrames(TPlatform* platform, bool typeG = false)
		: platform(platform), typeG(typeG)
	{
	}

	bool DoTask() override
	{
		if (typeG && !typed && gSamples.framesAfterLoading >= 5) {
			typed = true;
			typedAt = std::chrono::steady_clock::now();
			SDL_Event e{};
			e.type = SDL_TEXTINPUT;
			e.text.windowID = SDL_GetWindowID(platform->GetPlatformData()->GetWindow());
			std::strcpy(e.text.text, "G");
			SDL_PushEvent(&e);
			return true;
		}
		if (sent || gSamples.framesAfterLoading < 5 || (typeG && !typed))
			return true;
		if (typeG && gSamples.music.back().find("float") == std::string::npos &&
			std::chrono::steady_clock::now() - typedAt < std::chrono::seconds(30))
			return true;
		sent = true;
		SDL_Event e{};
		e.type = SDL_WINDOWEVENT;
		e.window.event = SDL_WINDOWEVENT_CLOSE;
		e.window.windowID = SDL_GetWindowID(platform->GetPlatformData()->GetWindow());
		SDL_PushEvent(&e);
		return true;
	}

private:
	TPlatform* platform;
	bool typeG;
	bool typed = false;
	std::chrono::steady_clock::time_point typedAt;
	bool sent = false;
};

TEST(ManagerX11Test, LoadsDrawsAndEndsOnWindowClose)
{
	if (!std::getenv("DISPLAY"))
		GTEST_SKIP() << "needs an X server (DISPLAY)";
	ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
	{
		auto platform = std::make_unique<TPlatform>(new TPlatformData(0, nullptr, false));
		std::unique_ptr<TWindowManager> ownManager;
		if (!TWindowManager::GetInstance())
			ownManager = std::make_unique<TWindowManager>();
		platform->AdoptTask(new CloseAfterFrames(platform.get()));
		gPostDrawFunc = &SampleFrame;

		// The test's resources folder is empty, so the title music is not found.
		TExpectLogErrors noMusic("No valid sound file found: sounds/title", 1);
		OvGUImain();

		gPostDrawFunc = nullptr;
		EXPECT_TRUE(OvGUI::Manager::finishedLoading);
		EXPECT_EQ(OvGUI::Manager::getInstanceIfAny(), nullptr);
		ownManager.reset();
		TRenderer::DeleteInstance();
	}
	SDL_Quit();

	// The bar grew with each loading step (the manager's, then the built pages') to the
	// width of the steps taken.
	ASSERT_GE(gSamples.barWidths.size(), 2u);
	for (size_t i = 1; i < gSamples.barWidths.size(); ++i)
		EXPECT_GE(gSamples.barWidths[i], gSamples.barWidths[i - 1]);
	EXPECT_LE(gSamples.barWidths.front(), 44);
	EXPECT_GE(OvGUI::Manager::loadedChunks, 2);
	EXPECT_EQ(gSamples.barWidths.back(), OvGUI::OvGame::loadingBarWidth(OvGUI::Manager::loadedChunks));
	std::vector<int> distinct(gSamples.barWidths.begin(), gSamples.barWidths.end());
	distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
	EXPECT_GE(distinct.size(), 2u);

	// The stand-in screen (parchment) with its blue middle panel.
	ASSERT_GE(gSamples.framesAfterLoading, 5);
	EXPECT_TRUE(Near(gSamples.screen.back(), 229, 206, 158))
		<< int(gSamples.screen.back().Red()) << "," << int(gSamples.screen.back().Green()) << ","
		<< int(gSamples.screen.back().Blue());
	EXPECT_TRUE(Near(gSamples.panel.back(), 51, 102, 153))
		<< int(gSamples.panel.back().Red()) << "," << int(gSamples.panel.back().Green()) << ","
		<< int(gSamples.panel.back().Blue());
}

// The title music is the stand-in screen's request, kept through a session's clearing;
// G withdraws it before the session starts, whose first frame asks for its own song.
TEST(ManagerX11Test, TheScreenAsksForTheTitleMusicUntilGStartsASession)
{
	if (!std::getenv("DISPLAY"))
		GTEST_SKIP() << "needs an X server (DISPLAY)";
	gSamples = Samples{};
	ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
	{
		auto platform = std::make_unique<TPlatform>(new TPlatformData(0, nullptr, false));
		std::unique_ptr<TWindowManager> ownManager;
		if (!TWindowManager::GetInstance())
			ownManager = std::make_unique<TWindowManager>();
		platform->AdoptTask(new CloseAfterFrames(platform.get(), true));
		gPostDrawFunc = &SampleFrame;

		// The test's resources folder is empty: neither song is found when it starts.
		TExpectLogErrors noTitle("No valid sound file found: sounds/title.ogg", 1);
		TExpectLogErrors noFloat("No valid sound file found: sounds/float.ogg", 1);
		OvGUImain();

		gPostDrawFunc = nullptr;
		ownManager.reset();
		TRenderer::DeleteInstance();
	}
	SDL_Quit();

	ASSERT_GE(gSamples.framesAfterLoading, 6);
	for (int i = 0; i < 5; ++i)
		EXPECT_EQ(gSamples.music[size_t(i)], "title 1000 keep") << "frame " << i;
	EXPECT_EQ(gSamples.music.back(), "float 10") << "the session's song alone";
}

} // namespace
