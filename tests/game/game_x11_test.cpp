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
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

using gametest::FindGameWindow;
using gametest::kExitPatience;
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

	int code = WaitForExit(pid, kExitPatience);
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

// Every file below the folder with its bytes and its time of change.
std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> Snapshot(
	std::string const& folder)
{
	std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> files;
	for (auto const& entry : std::filesystem::recursive_directory_iterator(folder))
		if (entry.is_regular_file())
			files[entry.path().string()] = {ReadWhole(entry.path()), entry.last_write_time()};
	return files;
}

// The viewable top-level window with that title (_NET_WM_NAME, which SDL sets in UTF-8 for
// its windows and message boxes); 0 when there is none.
::Window FindWindowNamed(Display* display, char const* name)
{
	Atom const property = XInternAtom(display, "_NET_WM_NAME", False);
	return gametest::FindTopLevelWindow(display, [&](::Window window, XWindowAttributes const&) {
		Atom type = 0;
		int format = 0;
		unsigned long count = 0;
		unsigned long after = 0;
		unsigned char* value = nullptr;
		bool same = XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType,
						&type, &format, &count, &after, &value) == Success &&
			value && format == 8 && std::string(reinterpret_cast<char*>(value), count) == name;
		if (value)
			XFree(value);
		return same;
	});
}

// Waits for the message box with that title a game shows when it cannot have the player
// folder to itself and closes it as a player would; the game's exit code, or -1 when it did
// not end.
int DismissFolderBox(Display* display, pid_t game, char const* title)
{
	::Window box = 0;
	bool const shown = gametest::PollUntil(std::chrono::steady_clock::now() + std::chrono::seconds(90),
		[&] { return (box = FindWindowNamed(display, title)); });
	EXPECT_TRUE(shown) << "no message box";
	if (box)
		gametest::RequestClose(display, box);
	return WaitForExit(game, kExitPatience);
}

// Two games on one player folder would tear each other's saves: a start that finds the folder
// taken, or that cannot lock it because a folder stands in the lock file's place, says so in a
// message box and the log, and ends without writing anything. Here the test itself holds the
// folder's lock, so that nothing else writes there meanwhile.
TEST(GameX11Test, AGameThatCannotHaveItsPlayerFolderSaysSoAndWritesNothing)
{
	if (!std::getenv("DISPLAY"))
		GTEST_SKIP() << "needs an X server (DISPLAY)";
	Display* display = XOpenDisplay(nullptr);
	ASSERT_NE(display, nullptr);
	struct Case {
		bool folderInPlace;
		char const* title;
		char const* said;
	} const cases[] = {
		{false, "The game is already running", "is in use by another running game"},
		{true, "The player folder cannot be locked", "instance.lock: a folder stands in its place"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.title);
		gametest::TDataHome home;
		std::string const prefs = gametest::PreferencesFolder(home.Path());
		gametest::WriteWindowedOptions(home.Path());
		std::string const lockFile = prefs + "/instance.lock";
		int holder = -1;
		if (c.folderInPlace) {
			std::filesystem::create_directories(lockFile);
		} else {
			holder = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
			ASSERT_GE(holder, 0);
			ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
		}
		auto const before = Snapshot(home.Path());

		std::string const log = home.Path() + "-stderr.txt";
		pid_t game = gametest::SpawnGame(home.Path(), true, "", log);
		ASSERT_NE(game, 0);
		int code = DismissFolderBox(display, game, c.title);
		if (code == -1) {
			kill(game, SIGKILL);
			waitpid(game, nullptr, 0);
		}
		EXPECT_EQ(code, 0);
		std::string const said = ReadWhole(log);
		std::filesystem::remove(log);
		EXPECT_NE(said.find(c.said), std::string::npos) << said;
		EXPECT_TRUE(Snapshot(home.Path()) == before) << "the game wrote into the folder";
		if (holder >= 0)
			close(holder);
	}
	XCloseDisplay(display);
}

// A running game keeps its folder from a second one; killed, it lets the folder go.
TEST(GameX11Test, OneRunningGameAPlayerFolderEvenWhenKilled)
{
	if (!std::getenv("DISPLAY"))
		GTEST_SKIP() << "needs an X server (DISPLAY)";
	Display* display = XOpenDisplay(nullptr);
	ASSERT_NE(display, nullptr);
	gametest::TDataHome home;
	std::vector<pid_t> running;
	auto const end = [&] {
		for (pid_t pid : running) {
			kill(pid, SIGKILL);
			waitpid(pid, nullptr, 0);
		}
		running.clear();
	};
	auto const appears = [&](::Window& window) {
		return gametest::PollUntil(std::chrono::steady_clock::now() + std::chrono::seconds(90),
			[&] { return (window = FindGameWindow(display, 800, 600)); });
	};

	::Window window = 0;
	running.push_back(gametest::SpawnGame(home.Path(), true));
	if (running.back() == 0 || !appears(window)) {
		end();
		XCloseDisplay(display);
		FAIL() << "the first game's window did not appear";
	}
	pid_t second = gametest::SpawnGame(home.Path(), true, "", "/dev/null");
	ASSERT_NE(second, 0);
	int code = DismissFolderBox(display, second, "The game is already running");
	if (code == -1)
		running.push_back(second);
	EXPECT_EQ(code, 0);

	end();
	running.push_back(gametest::SpawnGame(home.Path(), true));
	bool const runs = running.back() != 0 && appears(window);
	EXPECT_TRUE(runs) << "the game after the killed one did not start";
	if (runs) {
		gametest::RequestClose(display, window);
		EXPECT_EQ(WaitForExit(running.back(), kExitPatience), 0);
		running.clear();
	}
	end();
	XCloseDisplay(display);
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
		int code = WaitForExit(pid, kExitPatience);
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
