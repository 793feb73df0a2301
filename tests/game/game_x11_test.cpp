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
#include <vector>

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

// When the display goes, the program ends at once with one line, without running its
// tear-down under the sound thread (in the sanitizer build a use of freed memory or of an
// object already destroyed ends it with a report instead). Each case has an X server of its
// own: one stopped under the running program, one without OpenGL.
TEST(GameX11Test, LosingTheDisplayEndsTheProgramAtOnce)
{
	struct Case {
		char const* name;
		std::vector<std::string> serverArguments;
		bool stopServer; // once the window shows
		int exitCode;
		char const* line;
	} const cases[] = {
		{"the X server goes away", {}, true, 1, "The connection to the X server was lost"},
		{"no OpenGL on the X server", {"-extension", "GLX"}, false, 254, "SDL_CreateWindow: "},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		gametest::TOwnXServer server(c.serverArguments);
		ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
		Display* display = XOpenDisplay(server.Display().c_str());
		ASSERT_NE(display, nullptr);
		gametest::TDataHome home;
		std::string const log = home.Path() + "/stderr.txt";
		pid_t pid = gametest::SpawnGame(home.Path(), true, server.Display(), log);
		ASSERT_NE(pid, 0);
		if (c.stopServer) {
			auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
			bool shown = gametest::PollUntil(deadline, [&] { return FindGameWindow(display, 800, 600) != 0; });
			EXPECT_TRUE(shown) << "the game's window did not appear";
			XCloseDisplay(display);
			display = nullptr;
			server.Stop();
		}
		int code = WaitForExit(pid, 90);
		if (code == -1) {
			kill(pid, SIGKILL);
			waitpid(pid, nullptr, 0);
		}
		if (display)
			XCloseDisplay(display);
		EXPECT_EQ(code, c.exitCode);
		std::string const text = ReadWhole(log);
		EXPECT_NE(text.find(c.line), std::string::npos) << text;
		for (char const* report : {"runtime error", "AddressSanitizer", "LeakSanitizer"})
			EXPECT_EQ(text.find(report), std::string::npos) << text;
	}
}

} // namespace
