// The game program under the X server, given something that once froze it so that only a
// SIGKILL ended it: each case is started, waited for until it is where the hostile input
// holds it (its first frame, a line it prints just before, or a message box), then asked to
// close once by SIGTERM and once by the window's close (WM_DELETE_WINDOW, as a window manager
// sends it). Either way it ends within ten seconds, with its exit code and its line in the
// log: a line naming what it refused, or the close watch's line naming what held it.
//
// In the sanitizer build the leak checker is left out of these runs: its scan at the exit
// takes as long as the machine is slow, and the other tests of the program run it.
#include <gtest/gtest.h>

// After the test framework: the X headers define names such as None and Bool.
#include "game_testutil.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How long the program may take to get where the case holds it: the sanitizer build on a busy
// machine is slow, and nothing here depends on it being fast.
constexpr auto kReadyDeadline = std::chrono::seconds(120);
// How long it has to end once asked to close.
constexpr auto kEndDeadline = std::chrono::seconds(10);

std::string ReadWhole(fs::path const& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteWhole(fs::path const& path, std::string const& bytes)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(bytes.data(), std::streamsize(bytes.size()));
}

void AppendTo(fs::path const& path, std::string const& text)
{
	std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

// What the program prints once a start-up script has reached its hostile line.
constexpr char kReached[] = "the hostile line comes next";

// Where the case holds the program when it is asked to close.
enum class Ready { kFirstFrame, kPrinted, kMessageBox };

struct Hang {
	char const* name;
	// Puts the hostile input into the copied data folder or the player's folder.
	std::function<void(fs::path const& data, fs::path const& player)> make;
	Ready ready;
	// What the log says; null: the program is told nothing worth an error line.
	char const* line;
	// The exit code after each way of closing.
	int codeAfterSignal;
	int codeAfterClose;
};

// The demo's first start-up script ends with the text.
std::function<void(fs::path const&, fs::path const&)> StartUpScriptEndingWith(std::string lua)
{
	return [lua](fs::path const& data, fs::path const&) {
		AppendTo(data / "assets/scripts/utilities.lua", "\n" + lua + "\n");
	};
}

Hang const kHangs[] = {
	// The profile's name goes through every loop that measured the text at each character.
	{"ProfileNameOf10MiB",
		[](fs::path const&, fs::path const& player) {
			std::string const name(10 << 20, 'n');
			WriteWhole(player / "88780p123.xml", "<profiles active=\"" + name + "\"><profile name=\"" +
				name + "\"/></profiles>\n");
		},
		Ready::kFirstFrame, nullptr, 0, 0},
	// At the session's start, once the game's own functions are there.
	{"ComicOf10MiBNames",
		StartUpScriptEndingWith("onSessionStart(function()\n"
			"  local big = string.rep(\"x\", 10 * 1024 * 1024)\n"
			"  createComic(big, big, big)\n"
			"end)"),
		Ready::kFirstFrame, nullptr, 0, 0},
	// Opening a FIFO to read waits for a writer, before the window exists.
	{"FifoForTheStringTable",
		[](fs::path const& data, fs::path const&) {
			fs::remove(data / "assets/strings.xml");
			mkfifo((data / "assets/strings.xml").c_str(), 0600);
		},
		Ready::kFirstFrame, "strings.xml: not a regular file", 0, 0},
	// Lua runs a finalizer with its hooks off, out of every budget: this one froze the end.
	{"LoopingFinalizer",
		StartUpScriptEndingWith("setmetatable({}, {__gc = function() while true do end end})"),
		Ready::kFirstFrame, "utilities.lua: a finalizer (__gc) of a table is never run", 0, 0},
	// Backtracking inside C, where the instruction budget's hook never runs.
	{"PatternThatBacktracksForHours",
		StartUpScriptEndingWith(std::string("print(\"") + kReached + "\")\n"
			"string.find(string.rep(\"a\", 40000), string.rep(\"a-\", 60) .. \"b\")"),
		Ready::kPrinted,
		"did not answer a request to close within 5 seconds (busy with script "
		"scripts/utilities.lua, its main chunk); it ends now",
		1, 1},
	// A second game finds the player folder taken (here by the test) and says so in a message
	// box; a close of the box ends it as the player's answer, a signal through the watch.
	{"SecondGamesMessageBox", {}, Ready::kMessageBox, "is in use by another running game", 1, 0},
};

// One run of the program on a copy of the demo data, with a player folder of its own, all in
// a temporary folder that goes with the run.
class ProgramRun {
public:
	ProgramRun() = default;
	~ProgramRun() { End(); }
	ProgramRun(ProgramRun const&) = delete;
	ProgramRun& operator=(ProgramRun const&) = delete;

	fs::path Root() const { return mHome.Path(); }
	fs::path Data() const { return Root() / "data"; }
	fs::path Home() const { return Root() / "xdg"; }
	fs::path Player() const { return gametest::PreferencesFolder(Home().string()); }
	std::string Log() const { return ReadWhole(Root() / "log.txt"); }

	bool Start()
	{
		std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
		asan += std::string(asan.empty() ? "" : ":") + "detect_leaks=0";
		pid = gametest::SpawnGameAsIs(Home().string(), "--demoscreen", "",
			(Root() / "log.txt").string(), Data().string(), {"ASAN_OPTIONS=" + asan});
		return pid > 0;
	}

	// The exit code once the program has ended (128 + the signal for a signal), else -1.
	int Poll()
	{
		if (pid > 0 && code == -1) {
			int status = 0;
			if (waitpid(pid, &status, WNOHANG) == pid)
				code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
		}
		return code;
	}

	// Ends a program still running, and the processes it made (a message box).
	void End()
	{
		if (pid <= 0 || Poll() != -1)
			return;
		std::error_code ignored;
		for (fs::directory_entry const& task :
			fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored)) {
			std::ifstream children(task.path() / "children");
			for (pid_t child = 0; children >> child;)
				kill(child, SIGKILL);
		}
		kill(pid, SIGKILL);
		waitpid(pid, nullptr, 0);
		code = 128 + SIGKILL;
	}

	pid_t pid = 0;

private:
	gametest::TDataHome mHome;
	int code = -1;
};

enum class Closing { kSigterm, kWindowClose };

// Failures name the case and the way of closing, not their bytes.
void PrintTo(Hang const& hang, std::ostream* out)
{
	*out << hang.name;
}

void PrintTo(Closing closing, std::ostream* out)
{
	*out << (closing == Closing::kSigterm ? "SIGTERM" : "window close");
}

class HangX11Test : public ::testing::TestWithParam<std::tuple<Hang, Closing>> {};

TEST_P(HangX11Test, ACloseEndsTheProgramWithinTenSecondsWithItsLine)
{
	if (!std::getenv("DISPLAY"))
		GTEST_SKIP() << "needs an X server (DISPLAY)";
	Hang const& hang = std::get<0>(GetParam());
	Closing const closing = std::get<1>(GetParam());

	ProgramRun run;
	ASSERT_FALSE(run.Root().empty());
	fs::copy(std::string(QM_SOURCE_DIR) + "/data", run.Data(), fs::copy_options::recursive);
	gametest::WriteWindowedOptions(run.Home().string());
	if (hang.make)
		hang.make(run.Data(), run.Player());
	int lock = -1;
	if (hang.ready == Ready::kMessageBox) {
		lock = open((run.Player() / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
		ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
	}

	Display* display = XOpenDisplay(nullptr);
	ASSERT_NE(display, nullptr);
	ASSERT_TRUE(run.Start());
	::Window window = 0;
	bool const ready = gametest::PollUntil(Clock::now() + kReadyDeadline, [&] {
		if (run.Poll() != -1)
			return true;
		switch (hang.ready) {
		case Ready::kFirstFrame:
			window = gametest::FindGameWindow(display, 800, 600);
			return window && gametest::ShowsDemoScreen(display, window);
		case Ready::kPrinted:
			window = gametest::FindGameWindow(display, 800, 600);
			return window && run.Log().find(kReached) != std::string::npos;
		case Ready::kMessageBox:
			window = gametest::FindTopLevelWindow(display, [](::Window, XWindowAttributes const&) {
				return true;
			});
			return window != 0;
		}
		return false;
	}, std::chrono::milliseconds(100));
	ASSERT_TRUE(ready && run.Poll() == -1)
		<< "the program did not get where the case holds it; status " << run.Poll() << ", log:\n"
		<< run.Log();

	if (closing == Closing::kSigterm)
		kill(run.pid, SIGTERM);
	else
		gametest::RequestClose(display, window);
	bool const ended =
		gametest::PollUntil(Clock::now() + kEndDeadline, [&] { return run.Poll() != -1; });
	run.End();
	XCloseDisplay(display);
	if (lock >= 0)
		close(lock);

	std::string const log = run.Log();
	ASSERT_TRUE(ended) << "the program did not end within ten seconds; its log:\n" << log;
	EXPECT_EQ(run.Poll(), closing == Closing::kSigterm ? hang.codeAfterSignal : hang.codeAfterClose)
		<< log;
	if (hang.line)
		EXPECT_NE(log.find(hang.line), std::string::npos) << "no line with: " << hang.line << "\n"
		                                                  << log;
	else
		EXPECT_EQ(log.find("error: "), std::string::npos) << log;
	for (char const* report : {"runtime error", "AddressSanitizer"})
		EXPECT_EQ(log.find(report), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Hangs, HangX11Test,
	::testing::Combine(::testing::ValuesIn(kHangs),
		::testing::Values(Closing::kSigterm, Closing::kWindowClose)),
	[](::testing::TestParamInfo<std::tuple<Hang, Closing>> const& info) {
		return std::string(std::get<0>(info.param).name) +
		       (std::get<1>(info.param) == Closing::kSigterm ? "_Sigterm" : "_WindowClose");
	});

} // namespace
