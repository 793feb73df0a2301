// The game program itself under the X server, as a player starts it for the first time (its
// preferences folder holds only a windowed "options.xml"): it opens its 800 x 600 window, runs
// until the window system asks it to close (WM_DELETE_WINDOW, as a window manager sends it),
// ends with exit code 0, and has then written its settings, the profile "Player 1" it made,
// and that profile's saved game under the file names of the install prefix.
#include <gtest/gtest.h>

// After the test framework: the X headers define names such as None and Bool.
#include "game_testutil.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace {

using gametest::FindGameWindow;
using gametest::WaitForExit;

std::string ReadWhole(std::filesystem::path const& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(GameX11Test, AFirstStartRunsUntilClosedAndLeavesSettingsAndPlayerOne)
{
	if (!std::getenv("DISPLAY"))
		GTEST_SKIP() << "needs an X server (DISPLAY)";
	Display* display = XOpenDisplay(nullptr);
	ASSERT_NE(display, nullptr);

	gametest::TDataHome home;
	pid_t pid = gametest::SpawnGame(home.Path(), false);
	ASSERT_NE(pid, 0);

	auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
	::Window window = 0;
	if (!gametest::PollUntil(deadline, [&] { return (window = FindGameWindow(display, 800, 600)); })) {
		kill(pid, SIGKILL);
		waitpid(pid, nullptr, 0);
		XCloseDisplay(display);
		FAIL() << "the game's 800 x 600 window did not appear";
	}
	EXPECT_EQ(WaitForExit(pid, 0), -1) << "the program ended by itself";

	gametest::RequestClose(display, window);

	int code = WaitForExit(pid, 60);
	if (code == -1) {
		kill(pid, SIGKILL);
		waitpid(pid, nullptr, 0);
	}
	XCloseDisplay(display);
	EXPECT_EQ(code, 0);

	// The settings keep the window mode they were read with and name the install prefix;
	// the profiles file and Player 1's files begin with that prefix.
	std::string const prefs = gametest::PreferencesFolder(home.Path());
	std::string const options = ReadWhole(prefs + "/options.xml");
	std::smatch lih;
	ASSERT_TRUE(std::regex_search(options, lih, std::regex("lih=\"([0-9]{5})\""))) << options;
	EXPECT_NE(options.find("windowed=\"true\""), std::string::npos) << options;
	std::string const prefix = lih[1];
	std::string const profiles = ReadWhole(prefs + "/" + prefix + "p123.xml");
	EXPECT_NE(profiles.find("active=\"Player 1\""), std::string::npos) << profiles;
	EXPECT_NE(profiles.find("name=\"Player 1\"", profiles.find("<profile")), std::string::npos) << profiles;
	EXPECT_TRUE(std::filesystem::exists(prefs + "/" + prefix + "0210365pe.xml"))
		<< "Player 1's statistics, saved as the session ended";
}

} // namespace
