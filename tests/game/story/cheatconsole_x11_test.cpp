// The game program under the X server, played as a developer would: typing the cheat access
// code and then the backquote key opens the console, a dark band across the top of the
// window; the backquote again closes it. The keys come from xdotool; what the program shows
// is read back from its window.
#include <gtest/gtest.h>

// After the test framework: the X headers define names such as None and Bool.
#include "../game_testutil.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <vector>

extern char** environ;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// A point of the demo screen's plain parchment that the console's band covers.
constexpr int kBandX = 600;
constexpr int kBandY = 100;

class CheatConsoleX11Test : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (!std::getenv("DISPLAY"))
			GTEST_SKIP() << "needs an X server (DISPLAY)";
		mDisplay = XOpenDisplay(nullptr);
		ASSERT_NE(mDisplay, nullptr);
		// The game draws its own pointer: it goes to the screen's corner, away from the band.
		XWarpPointer(mDisplay, None, DefaultRootWindow(mDisplay), 0, 0, 0, 0, 1, 1);
		XSync(mDisplay, False);
	}

	void TearDown() override { gametest::EndGameAndDisplay(mPid, mDisplay); }

	// Types the keys (xdotool key names) one after another into the game's window.
	bool Type(std::vector<char const*> const& keys)
	{
		XSetInputFocus(mDisplay, mWindow, RevertToParent, CurrentTime);
		XSync(mDisplay, False);
		std::vector<char const*> argv = {"xdotool", "key"};
		argv.insert(argv.end(), keys.begin(), keys.end());
		argv.push_back(nullptr);
		pid_t child = 0;
		char** args = const_cast<char**>(argv.data());
		if (posix_spawnp(&child, "xdotool", nullptr, nullptr, args, environ) != 0)
			return false;
		int status = 0;
		waitpid(child, &status, 0);
		return WIFEXITED(status) && WEXITSTATUS(status) == 0;
	}

	// Whether the point of the band shows the parchment (the console is closed).
	bool BandIsParchment()
	{
		int rgb[3];
		return gametest::ReadPixel(mDisplay, mWindow, kBandX, kBandY, rgb) &&
			gametest::Near(rgb, 229, 206, 158);
	}

	// Polls until the test holds, for a minute at most (a loaded machine under the
	// sanitizers is slow).
	bool WaitFor(std::function<bool()> const& test)
	{
		return gametest::PollUntil(std::chrono::steady_clock::now() + std::chrono::seconds(60), test);
	}

	Display* mDisplay = nullptr;
	pid_t mPid = 0;
	::Window mWindow = 0;
};

TEST_F(CheatConsoleX11Test, TheAccessCodeAndTheBackquoteOpenAndCloseTheConsole)
{
	mPid = gametest::SpawnGame();
	ASSERT_NE(mPid, 0);
	ASSERT_TRUE(gametest::PollUntil(std::chrono::steady_clock::now() + std::chrono::seconds(90),
		[&] { return (mWindow = gametest::FindGameWindow(mDisplay, kWidth, kHeight)) != 0; }))
		<< "the game's 800 x 600 window did not appear";
	// Keys typed while the game still loads are not seen.
	ASSERT_TRUE(WaitFor([&] { return gametest::ShowsDemoScreen(mDisplay, mWindow); }))
		<< "the demo screen did not show";
	ASSERT_TRUE(BandIsParchment());

	ASSERT_TRUE(Type({"p", "y", "r", "n", "e", "l", "k", "grave"})) << "xdotool failed";
	EXPECT_TRUE(WaitFor([&] { return !BandIsParchment(); })) << "the console did not open";
	ASSERT_TRUE(Type({"grave"})) << "xdotool failed";
	EXPECT_TRUE(WaitFor([&] { return BandIsParchment(); })) << "the console did not close";

	gametest::RequestClose(mDisplay, mWindow);
	int code = gametest::WaitForExit(mPid, 30);
	if (code != -1)
		mPid = 0;
	EXPECT_EQ(code, 0);
}

} // namespace
