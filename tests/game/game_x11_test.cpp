// The game program itself under the X server: it opens its 800 x 600 window, and a close
// request from the window system (WM_DELETE_WINDOW, as a window manager sends it) ends it
// with exit code 0.
#include <gtest/gtest.h>

// After the test framework: the X headers define names such as None and Bool.
#include "game_testutil.h"

#include <chrono>
#include <csignal>
#include <cstdlib>

namespace {

using gametest::FindGameWindow;
using gametest::WaitForExit;

TEST(GameX11Test, ClosingTheWindowEndsTheProgramWithCodeZero)
{
	if (!std::getenv("DISPLAY"))
		GTEST_SKIP() << "needs an X server (DISPLAY)";
	Display* display = XOpenDisplay(nullptr);
	ASSERT_NE(display, nullptr);

	pid_t pid = gametest::SpawnGame();
	ASSERT_NE(pid, 0);

	auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
	::Window window = 0;
	if (!gametest::PollUntil(deadline, [&] { return (window = FindGameWindow(display, 800, 600)); })) {
		kill(pid, SIGKILL);
		waitpid(pid, nullptr, 0);
		XCloseDisplay(display);
		FAIL() << "the game's 800 x 600 window did not appear";
	}
	// The loading steps run and the demo screen shows before the close.
	bool shown = false;
	gametest::PollUntil(deadline, [&] {
		return (shown = gametest::ShowsDemoScreen(display, window)) || WaitForExit(pid, 0) != -1;
	});
	EXPECT_TRUE(shown) << "the demo screen did not show";
	EXPECT_EQ(WaitForExit(pid, 0), -1) << "the program ended by itself";

	gametest::RequestClose(display, window);

	int code = WaitForExit(pid, 30);
	if (code == -1) {
		kill(pid, SIGKILL);
		waitpid(pid, nullptr, 0);
	}
	XCloseDisplay(display);
	EXPECT_EQ(code, 0);
}

} // namespace
