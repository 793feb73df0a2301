// The demo program's dialog page played the way a player would, in the real program under the
// X server: "5" shows the page, a letter opens one of the framework's Lua dialogs over the game,
// Escape closes it and the page's result line then tells what it closed with; a second dialog
// opens after the first. The keys come from xdotool; what the program shows is read back from
// its window.
#include <gtest/gtest.h>

// After the test framework: the X headers define names such as None and Bool.
#include "game_testutil.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Areas of the 800 x 600 window: the middle, which both dialogs cover and the page leaves
// plain, and the start of the page's result line, which the dialogs leave uncovered.
struct TArea {
	int left, top, right, bottom;
};
constexpr TArea kMiddle = {300, 200, 500, 400};
constexpr TArea kResultLine = {55, 390, 175, 420};

using TPicture = std::vector<uint32_t>;

// The window's pixels as 0xRRGGBB, row by row; empty when they cannot be read.
TPicture Grab(Display* display, ::Window window)
{
	XImage* image = XGetImage(display, window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
	if (!image)
		return {};
	TPicture picture(size_t(kWidth) * kHeight);
	for (int y = 0; y < kHeight; ++y)
		for (int x = 0; x < kWidth; ++x)
			picture[size_t(y) * kWidth + x] = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
	XDestroyImage(image);
	return picture;
}

// The share of the area's pixels that differ between two pictures.
double Difference(TPicture const& a, TPicture const& b, TArea area)
{
	int differing = 0;
	for (int y = area.top; y < area.bottom; ++y)
		for (int x = area.left; x < area.right; ++x)
			differing += a[size_t(y) * kWidth + x] != b[size_t(y) * kWidth + x];
	return double(differing) / ((area.right - area.left) * (area.bottom - area.top));
}

// The dialog page: its middle is nearly all one light colour (the first page has a blue panel
// there, the loading screen is black).
bool ShowsDialogPage(TPicture const& p)
{
	uint32_t first = p[size_t(kMiddle.top) * kWidth + kMiddle.left];
	int same = 0;
	for (int y = kMiddle.top; y < kMiddle.bottom; ++y)
		for (int x = kMiddle.left; x < kMiddle.right; ++x)
			same += p[size_t(y) * kWidth + x] == first;
	int all = (kMiddle.right - kMiddle.left) * (kMiddle.bottom - kMiddle.top);
	return same > all * 95 / 100 && (first >> 16) > 0xA0 && ((first >> 8) & 0xFF) > 0xA0;
}

class DemoDialogsX11Test : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (!std::getenv("DISPLAY"))
			GTEST_SKIP() << "needs an X server (DISPLAY)";
		mDisplay = XOpenDisplay(nullptr);
		ASSERT_NE(mDisplay, nullptr);
		// The pointer goes to the screen's corner, away from the areas read: the game draws
		// its own pointer, and the dialogs light up what lies under it.
		XWarpPointer(mDisplay, None, DefaultRootWindow(mDisplay), 0, 0, 0, 0, 1, 1);
		XSync(mDisplay, False);
	}

	void TearDown() override { gametest::EndGameAndDisplay(mPid, mDisplay); }

	// Starts the game with the demo data and waits for its window.
	bool StartGame()
	{
		mPid = gametest::SpawnGame();
		if (mPid == 0)
			return false;
		return gametest::PollUntil(
			std::chrono::steady_clock::now() + std::chrono::seconds(90),
			[&] { return (mWindow = gametest::FindGameWindow(mDisplay, kWidth, kHeight)) != 0; });
	}

	// Types one key (an xdotool key name) into the game's window.
	bool Type(char const* key)
	{
		XSetInputFocus(mDisplay, mWindow, RevertToParent, CurrentTime);
		XSync(mDisplay, False);
		char const* argv[] = {"xdotool", "key", key, nullptr};
		pid_t child = 0;
		if (posix_spawnp(&child, "xdotool", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
			return false;
		int status = 0;
		waitpid(child, &status, 0);
		return WIFEXITED(status) && WEXITSTATUS(status) == 0;
	}

	// Reads the window until the picture satisfies the test, for a minute at most (a loaded
	// machine under the sanitizers is slow). The last picture read is kept in mPicture either
	// way.
	bool WaitFor(std::function<bool(TPicture const&)> const& test, int seconds = 60)
	{
		return gametest::PollUntil(
			std::chrono::steady_clock::now() + std::chrono::seconds(seconds), [&] {
				mPicture = Grab(mDisplay, mWindow);
				return !mPicture.empty() && test(mPicture);
			});
	}

	// Exit status of the game, or -1 when it does not end within the time.
	int WaitForExit(int seconds)
	{
		int code = gametest::WaitForExit(mPid, seconds);
		if (code != -1)
			mPid = 0;
		return code;
	}

	Display* mDisplay = nullptr;
	pid_t mPid = 0;
	::Window mWindow = 0;
	TPicture mPicture;
};

TEST_F(DemoDialogsX11Test, TwoDialogsInARowOpenCloseAndReportOnThePage)
{
	ASSERT_TRUE(StartGame()) << "the game's 800 x 600 window did not appear";

	// Keys typed while the game still loads are not seen: "5" is typed until the page shows.
	bool shown = false;
	auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
	while (!shown && std::chrono::steady_clock::now() < deadline) {
		ASSERT_TRUE(Type("5")) << "xdotool failed";
		shown = WaitFor(ShowsDialogPage, 1);
	}
	ASSERT_TRUE(shown) << "the dialog page did not show";
	TPicture const page = mPicture;
	std::vector<TPicture> results = {page};

	for (char const* letter : {"b", "x"}) {
		SCOPED_TRACE(letter);
		ASSERT_TRUE(Type(letter)) << "xdotool failed";
		ASSERT_TRUE(WaitFor([&](TPicture const& p) { return Difference(p, page, kMiddle) > 0.5; }))
			<< "the dialog did not open";
		ASSERT_TRUE(Type("Escape")) << "xdotool failed";
		ASSERT_TRUE(WaitFor([&](TPicture const& p) { return Difference(p, page, kMiddle) < 0.01; }))
			<< "the dialog did not close";
		// The result line names the dialog that closed: it differs from every earlier one.
		bool changed = WaitFor([&](TPicture const& p) {
			for (TPicture const& earlier : results)
				if (Difference(p, earlier, kResultLine) < 0.05)
					return false;
			return true;
		});
		ASSERT_TRUE(changed) << "the page's result line did not change";
		results.push_back(mPicture);
	}

	gametest::RequestClose(mDisplay, mWindow);
	EXPECT_EQ(WaitForExit(gametest::kExitPatience), 0);
}

} // namespace
