// The game program's very first start on bare X servers of two sizes, with no window manager
// (a bare xvfb-run, a kiosk): it runs full screen, its window covers the whole screen and
// shows the whole 800 x 600 picture scaled up and centred between black bars, as in its
// picture in tests/data/golden, and a click on the HUD's inventory button, where the player
// sees it, opens the inventory. Run with QM_UPDATE_GOLDEN=1 to take the pictures anew (then
// look at them before keeping them).
#include <gtest/gtest.h>

#include "base/color.h"
#include "support/golden.h"

// After the test framework: the X headers define names such as None and Bool.
#include "game_testutil.h"

#include <chrono>
#include <csignal>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using gametest::PollUntil;

// The program starts, loads and shows two logos before the game: slow in the sanitizer build
// on a busy machine, and nothing here depends on it being fast.
constexpr auto kGameDeadline = std::chrono::seconds(180);
// Until the first start has settled: at the full size of a large screen, in the sanitizer build
// and beside other work, the logos, the title and the welcome box have taken over three
// minutes. Each look reads and compares the whole screen, which takes a good part of a second
// there, so the test looks once a second and leaves the processor to the game in between.
constexpr auto kSettleDeadline = std::chrono::seconds(600);
constexpr auto kSettlePoll = std::chrono::seconds(1);
// The townsfolk stand about, turning and shifting; everything else holds still: at most this
// part of the screen may differ from the picture, by more than 2 in a channel. The picture
// cannot be exact: this is the program itself, on its own wall clock and with its random
// source seeded from that clock, so the frame the screen is read at, and where each of the
// townsfolk happens to stand then, depend on the run.
constexpr int kTolerance = 2;
constexpr int kDifferingPercent = 2;

// The whole screen as the player sees it, rows top first; empty when it cannot be read.
std::vector<TColor32> Screen(Display* display, int width, int height)
{
	std::vector<TColor32> pixels;
	XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, unsigned(width),
		unsigned(height), AllPlanes, ZPixmap);
	if (!image)
		return pixels;
	auto shiftOf = [](unsigned long mask) {
		int shift = 0;
		while (mask && !(mask & 1)) {
			mask >>= 1;
			++shift;
		}
		return shift;
	};
	int const r = shiftOf(image->red_mask);
	int const g = shiftOf(image->green_mask);
	int const b = shiftOf(image->blue_mask);
	pixels.reserve(size_t(width) * size_t(height));
	for (int y = 0; y < height; ++y)
		for (int x = 0; x < width; ++x) {
			unsigned long const p = XGetPixel(image, x, y);
			pixels.emplace_back(uint8_t(p >> r), uint8_t(p >> g), uint8_t(p >> b), 255);
		}
	XDestroyImage(image);
	return pixels;
}

// Where the game's picture lies on a screen of that size: the largest box of its
// proportions, centred.
struct TBox {
	int x, y, width, height;
	// The screen point of a point of the game's picture.
	int ScreenX(int gameX) const { return x + gameX * width / 800; }
	int ScreenY(int gameY) const { return y + gameY * height / 600; }
};

TBox PictureBox(int width, int height)
{
	int w = width;
	int h = width * 600 / 800;
	if (h > height) {
		h = height;
		w = height * 800 / 600;
	}
	return TBox{(width - w) / 2, (height - h) / 2, w, h};
}

struct TScreenSize {
	int width, height;
	char const* golden;
};

void PrintTo(TScreenSize const& size, std::ostream* out)
{
	*out << size.width << "x" << size.height;
}

// Each size is a test of its own: a first start at full size takes minutes in the sanitizer
// build, and two of them side by side take half as long as one after the other.
class FullScreenX11Test : public ::testing::TestWithParam<TScreenSize> {
protected:
	void TearDown() override { gametest::EndGameAndDisplay(pid, display); }

	TColor32 At(std::vector<TColor32> const& screen, int x, int y) const
	{
		return screen[size_t(y) * size_t(size.width) + size_t(x)];
	}
	static bool IsBlack(TColor32 c) { return c.Red() == 0 && c.Green() == 0 && c.Blue() == 0; }

	// The game's picture once the first start has settled: the logos gone, the title faded,
	// the welcome box come and gone. With QM_UPDATE_GOLDEN set there is no picture to wait
	// for: the welcome box is seen to open and close, then the screen to hold still.
	std::vector<TColor32> SettledGame(TBox const& box, std::vector<TColor32> const& golden)
	{
		int const most = size.width * size.height / 100 * kDifferingPercent;
		std::vector<TColor32> shown;
		Clock::time_point const deadline = Clock::now() + kSettleDeadline;
		auto poll = [&](auto done) {
			return PollUntil(deadline, [&] {
				shown = Screen(display, size.width, size.height);
				return !shown.empty() && done();
			}, kSettlePoll);
		};
		if (!goldentest::UpdatingGolden()) {
			poll([&] {
				return goldentest::ComparePictures(shown, golden, size.width, kTolerance).count <= most;
			});
			return shown;
		}
		// The welcome box's parchment, above its text.
		auto boxShown = [&] {
			TColor32 const c = At(shown, box.ScreenX(470), box.ScreenY(125));
			return c.Red() == 0xef && c.Green() == 0xe0 && c.Blue() == 0xb9;
		};
		EXPECT_TRUE(poll(boxShown)) << "the welcome box opened";
		EXPECT_TRUE(poll([&] { return !boxShown(); })) << "the welcome box closed";
		std::vector<TColor32> still;
		Clock::time_point since;
		poll([&] {
			if (still.empty() ||
			    goldentest::ComparePictures(shown, still, size.width, kTolerance).count > most) {
				still = shown;
				since = Clock::now();
			}
			return Clock::now() - since > std::chrono::seconds(2);
		});
		return shown;
	}

	// Starts the program for the first time on a bare server of the size, waits for the game's
	// picture and clicks the inventory button.
	void FirstStart(TScreenSize const& screenSize)
	{
		size = screenSize;
		gametest::TXServer server(size.width, size.height);
		ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
		display = XOpenDisplay(server.Name().c_str());
		ASSERT_NE(display, nullptr);
		std::vector<TColor32> golden;
		if (!goldentest::UpdatingGolden()) {
			ASSERT_TRUE(goldentest::ReadPng(goldentest::GoldenPath(size.golden), size.width,
				size.height, &golden)) << size.golden;
		}

		gametest::TDataHome home; // empty: no profile, no settings
		pid = gametest::SpawnGameAsIs(home.Path(), nullptr, server.Name());
		ASSERT_NE(pid, 0);

		// The window covers the screen from its top-left corner.
		int x = -1;
		int y = -1;
		bool const covers = PollUntil(Clock::now() + kGameDeadline, [&] {
			::Window window = gametest::FindGameWindow(display, size.width, size.height);
			::Window child = 0;
			return window && XTranslateCoordinates(display, window, DefaultRootWindow(display),
				0, 0, &x, &y, &child) && x == 0 && y == 0;
		});
		ASSERT_TRUE(covers) << "no window covers the screen";

		TBox const box = PictureBox(size.width, size.height);
		std::vector<TColor32> const shown = SettledGame(box, golden);
		ASSERT_FALSE(shown.empty());
		goldentest::ExpectMatchesGolden(size.golden, size.width, size.height, shown, kTolerance,
			size.width * size.height / 100 * kDifferingPercent);
		// Nothing but black beside the picture.
		int lit = 0;
		for (int sy = 0; sy < size.height; ++sy)
			for (int sx = 0; sx < size.width; ++sx) {
				bool const inside = sx >= box.x && sx < box.x + box.width && sy >= box.y &&
				                    sy < box.y + box.height;
				lit += !inside && !IsBlack(At(shown, sx, sy)) ? 1 : 0;
			}
		EXPECT_EQ(lit, 0) << "pixels lit beside the picture";

		// The inventory button, second of the HUD's row at the bottom left: the inventory
		// opens over black, its slots in the middle.
		ASSERT_TRUE(gametest::RunXdotool({"mousemove", std::to_string(box.ScreenX(80)),
			std::to_string(box.ScreenY(572)), "click", "1"}, server.Name()));
		std::vector<TColor32> inventory;
		bool const opened = PollUntil(Clock::now() + kGameDeadline, [&] {
			inventory = Screen(display, size.width, size.height);
			return !inventory.empty() &&
			       IsBlack(At(inventory, box.ScreenX(10), box.ScreenY(300))) &&
			       IsBlack(At(inventory, box.ScreenX(400), box.ScreenY(592))) &&
			       !IsBlack(At(inventory, box.ScreenX(250), box.ScreenY(300)));
		}, std::chrono::milliseconds(200));
		EXPECT_TRUE(opened) << "the click on the inventory button opened the inventory";

		gametest::RequestClose(display, gametest::FindGameWindow(display, size.width, size.height));
		EXPECT_EQ(gametest::WaitForExit(pid, gametest::kExitPatience), 0);
		pid = 0;
		XCloseDisplay(display);
		display = nullptr;
	}

	TScreenSize size{};
	Display* display = nullptr;
	pid_t pid = 0;
};

TEST_P(FullScreenX11Test, AFirstStartFillsABareScreenAndTheHudTakesClicksWhereTheyAreSeen)
{
	FirstStart(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Sizes, FullScreenX11Test,
	::testing::Values(TScreenSize{1024, 768, "firststart_1024x768.png"},
		TScreenSize{1920, 1080, "firststart_1920x1080.png"}),
	[](::testing::TestParamInfo<TScreenSize> const& info) {
		return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
	});

} // namespace
