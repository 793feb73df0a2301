// The game program under the X server, given something that once froze it so that only a
// SIGKILL ended it, or that once lost the session at a close: each case is started, waited
// for until it is where the hostile input holds it (its first frame, a line it prints just
// before, a message box, or a standard error stream full), then asked to close in the ways
// its row names: SIGTERM, SIGHUP, the window's close (WM_DELETE_WINDOW, as a window manager
// sends it) or, for a game that shows a message box, SIGKILL. Each way it ends within ten
// seconds (a story frame that the program has to stop first, within fifteen), with its exit
// code and its line in the log: a line naming what it refused or stopped, or the close
// watch's line naming what held it; no process it made stays behind; and where the case says
// so, the session's saves are there and whole. A start with a standard stream closed plays
// and ends in the same way.
//
// In the sanitizer build the leak checker is left out of these runs: its scan at the exit
// takes as long as the machine is slow, and the other tests of the program run it.
#include <gtest/gtest.h>

// After the test framework: the X headers define names such as None and Bool.
#include "game_testutil.h"

#include "platform/closewatchdog.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How long the program may take to get where the case holds it: the sanitizer build on a busy
// machine is slow, and nothing here depends on it being fast.
constexpr auto kReadyDeadline = std::chrono::seconds(120);
// How long it has to end once asked to close.
constexpr auto kEndDeadline = std::chrono::seconds(10);
// How long, when a script frame runs on after the close until the program stops it.
constexpr auto kStoppedFrameEndDeadline = std::chrono::seconds(15);
// How long the processes it made may outlive it.
constexpr auto kChildrenDeadline = std::chrono::seconds(5);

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
// What the log says of a story frame still running long after the close.
constexpr char kScriptStoppedAfterClose[] =
	"Script scripts/utilities.lua stopped: it was still running 8 seconds after the program was "
	"asked to close";

// Where the case holds the program when it is asked to close.
enum class Ready { kFirstFrame, kPrinted, kMessageBox, kStandardErrorFull };

enum class Closing { kSigterm, kSighup, kWindowClose, kSigkill };

struct Hang {
	char const* name;
	// Puts the hostile input into the copied data folder or the player's folder.
	std::function<void(fs::path const& data, fs::path const& player)> make;
	Ready ready;
	// What the log says; null: the program is told nothing worth an error line.
	char const* line;
	// The exit code after a signal that asks to close (SIGTERM, SIGHUP) and after the window's
	// close; a SIGKILL ends it with 137.
	int codeAfterSignal;
	int codeAfterClose;
	std::vector<Closing> closings = {Closing::kSigterm, Closing::kWindowClose};
	// The session (which the game loads behind the developer's demo screen) is saved at the
	// close: its saves are there and whole after it.
	bool saves = false;
	// Standard error is a pipe that nobody reads (a stalled terminal or log collector).
	bool standardErrorUnread = false;
	// Once the case holds it, the program shares one core with a busy loop.
	bool busyCore = false;
	// The script frame the case holds goes on until scripts/release.lua returns true, which
	// the test makes it do once the close watch's patience has passed after the close.
	bool releasedAfterPatience = false;
	std::chrono::seconds endDeadline = kEndDeadline;
	// The standard stream (0, 1 or 2) the program is started with closed; -1: none.
	int closedStream = -1;
};

// The demo's first start-up script (or the one named) ends with the text.
std::function<void(fs::path const&, fs::path const&)> StartUpScriptEndingWith(std::string lua,
	std::string file = "utilities.lua")
{
	return [lua, file](fs::path const& data, fs::path const&) {
		AppendTo(data / "assets/scripts" / file, "\n" + lua + "\n");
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
	// A second game finds the player folder taken (here by the test, as a first game would)
	// and says so in a message box, which SDL shows from a process of its own; a close of the
	// box ends it as the player's answer, a signal through the watch, and a SIGKILL of the
	// game takes the box's process with it.
	{"SecondGamesMessageBox", {}, Ready::kMessageBox, "is in use by another running game", 1, 0,
		{Closing::kSigterm, Closing::kWindowClose, Closing::kSigkill}},
	// A story that logs thousands of lines into a standard error nobody reads: the log drops
	// what the stream cannot take, and the game plays on and ends as asked.
	{"LogFloodIntoAStandardErrorNobodyReads",
		StartUpScriptEndingWith("onSessionStart(function()\n"
			"  for i = 1, 5000 do save(\"bad\\1\" .. i .. string.rep(\"y\", 40)) end\n"
			"end)"),
		Ready::kStandardErrorFull, "save refused the save name \"bad\\x011yyy", 0, 0,
		{Closing::kSigterm, Closing::kWindowClose}, true, true},
	// Closing the terminal the game was started from, on a first start: the session is saved.
	{"FirstStartHungUp",
		StartUpScriptEndingWith(std::string("onSessionStart(function() print(\"") + kReached +
			"\") end)"),
		Ready::kPrinted, nullptr, 0, 0, {Closing::kSighup}, true},
	// A story frame that runs Lua for longer than the watch's patience, within its instruction
	// budget, on a core it shares: it finishes, the session is saved and the game ends.
	{"LongScriptFrameOnABusyCore",
		[](fs::path const& data, fs::path const& player) {
			WriteWhole(data / "assets/scripts/release.lua", "return false\n");
			StartUpScriptEndingWith(std::string("onSessionStart(function()\n"
				"  print(\"") + kReached + "\")\n"
				"  while not loadfile(\"scripts/release.lua\")() do\n"
				"    local s = string.rep(\"ab\", 1000)\n"
				"  end\n"
				"end)")(data, player);
		},
		Ready::kPrinted, nullptr, 0, 0, {Closing::kSigterm}, true, false, true, true},
	// A story frame that loops over C calls of a millisecond each: the instruction budget
	// would let it run for hours. Once the close has waited a few seconds it is stopped as a
	// failed script, and the program saves and ends.
	{"LoopOverShortCCalls",
		StartUpScriptEndingWith(std::string("onSessionStart(function()\n"
			"  local s = string.rep(\"a\", 131072)\n"
			"  print(\"") + kReached + "\")\n"
			"  while true do string.find(s, \"[b]\") end\n"
			"end)"),
		Ready::kPrinted,
		kScriptStoppedAfterClose,
		0, 0, {Closing::kSigterm, Closing::kWindowClose}, true, false, false, false,
		kStoppedFrameEndDeadline},
	// The same with calls that write files: the story saving over and over.
	{"LoopOverSaves",
		StartUpScriptEndingWith(std::string("onSessionStart(function()\n"
			"  print(\"") + kReached + "\")\n"
			"  while true do save(\"again\") end\n"
			"end)"),
		Ready::kPrinted,
		kScriptStoppedAfterClose,
		0, 0, {Closing::kSigterm, Closing::kWindowClose}, true, false, false, false,
		kStoppedFrameEndDeadline},

	// Lua that once ran where no hook reached it, so that it froze the game for good.
	// A message handler runs where the error is raised: for the stop after the close, inside
	// the hook. The frame is stopped, its handler never runs, and the session is saved.
	{"XpcallHandlerThatLoopsAfterTheStop",
		StartUpScriptEndingWith(std::string("onSessionStart(function()\n"
			"  local s = string.rep(\"a\", 131072)\n"
			"  print(\"") + kReached + "\")\n"
			"  xpcall(function() while true do string.find(s, \"[b]\") end end,\n"
			"    function() while true do end end)\n"
			"end)"),
		Ready::kPrinted, kScriptStoppedAfterClose, 0, 0,
		{Closing::kSigterm, Closing::kWindowClose}, true, false, false, false,
		kStoppedFrameEndDeadline},
	// The same for the close of a coroutine the stop ended.
	{"CloseOfACoroutineThatLoopsAfterTheStop",
		StartUpScriptEndingWith(std::string("onSessionStart(function()\n"
			"  local s = string.rep(\"a\", 131072)\n"
			"  print(\"") + kReached + "\")\n"
			"  coroutine.wrap(function()\n"
			"    local x <close> = setmetatable({}, {__close = function() while true do end end})\n"
			"    while true do string.find(s, \"[b]\") end\n"
			"  end)()\n"
			"end)"),
		Ready::kPrinted, kScriptStoppedAfterClose, 0, 0,
		{Closing::kSigterm, Closing::kWindowClose}, true, false, false, false,
		kStoppedFrameEndDeadline},
	// The host calls the story's functions under "_ALERT", which a script may redefine: one
	// that loops on a character's init function that fails is stopped as any script is (by
	// its budget, or by the close), and the start goes on.
	{"AlertThatLoopsOnAFailedInit",
		StartUpScriptEndingWith(std::string("_ALERT = function()\n"
			"  print(\"") + kReached + "\")\n"
			"  while true do end\n"
			"end\n"
			"function init_laundress() error(\"the init fails\") end",
			"characters.lua"),
		Ready::kPrinted, "Script scripts/characters.lua stopped: it ", 0, 0,
		{Closing::kSigterm, Closing::kWindowClose}, true, false, false, false,
		kStoppedFrameEndDeadline},
	// The host looks a character's init function up by name, outside every call: an __index
	// of the globals that loops for that name is never run, and the function is missing.
	{"GlobalsIndexThatLoopsForAnInitFunction",
		StartUpScriptEndingWith("init_laundress = nil\n"
			"setmetatable(_G, {__index = function(t, k)\n"
			"  if k == \"init_laundress\" then while true do end end\n"
			"end})",
			"characters.lua"),
		Ready::kFirstFrame, "runInitScript: no function init_laundress", 0, 0,
		{Closing::kSigterm, Closing::kWindowClose}, true},

	// What scripts make through the host, made to its bounds (and past them): the session that
	// ends at the close deletes each label and each item once, and is saved.
	{"LabelsAndItemsMadeToTheirBounds",
		StartUpScriptEndingWith(std::string("onSessionStart(function()\n"
			"  for i = 1, 1001 do addLabel() end\n"
			"  for i = 1, 5001 do createItem('', 'ointment', 'france', 0, 0, false) end\n"
			"  print(\"") + kReached + "\")\n"
			"end)"),
		Ready::kPrinted, "addLabel refused", 0, 0, {Closing::kSigterm, Closing::kWindowClose},
		true},
};

// Releases the frame of a case that holds one until the test says so.
void Release(fs::path const& data)
{
	WriteWhole(data / "assets/scripts/release.lua", "return true\n");
}

// The processes a program made, as the kernel lists them for each of its threads.
std::vector<pid_t> ChildrenOf(pid_t pid)
{
	std::vector<pid_t> children;
	std::error_code ignored;
	for (fs::directory_entry const& task :
		fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored)) {
		std::ifstream list(task.path() / "children");
		for (pid_t child = 0; list >> child;)
			children.push_back(child);
	}
	return children;
}

// Whether a process has ended: it is gone, or a zombie that nobody has reaped yet.
bool Ended(pid_t pid)
{
	std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
	std::string line;
	if (!std::getline(stat, line))
		return true;
	size_t const name = line.rfind(')');
	return name == std::string::npos || name + 2 >= line.size() || line[name + 2] == 'Z';
}

// The session's saves in the player's folder: the progress pair and the statistics pair, each
// XML ending with its root's close and each binary not empty, and nothing of a save left half
// done (a pending or temporary file).
::testing::AssertionResult SessionSavedWhole(fs::path const& player)
{
	struct Part {
		char const* ending;
		char const* close;
	} const parts[] = {{"pr.xml", "</progress>\n"}, {"pr.bin", nullptr},
		{"pe.xml", "</persistentstats>\n"}, {"pe.bin", nullptr}};
	std::error_code ignored;
	for (Part const& part : parts) {
		bool found = false;
		for (fs::directory_entry const& file : fs::directory_iterator(player, ignored)) {
			std::string const name = file.path().filename().string();
			if (name.size() < 6 || name.compare(name.size() - 6, 6, part.ending) != 0)
				continue;
			std::string const bytes = ReadWhole(file.path());
			std::string const close = part.close ? part.close : "";
			if (bytes.empty() || bytes.size() < close.size() ||
			    bytes.compare(bytes.size() - close.size(), close.size(), close) != 0)
				return ::testing::AssertionFailure() << name << " is not whole: " << bytes.size()
				                                     << " bytes";
			found = true;
		}
		if (!found)
			return ::testing::AssertionFailure() << "no saved *" << part.ending;
	}
	for (fs::directory_entry const& file : fs::directory_iterator(player, ignored)) {
		std::string const extension = file.path().extension().string();
		if (extension == ".pending" || extension == ".tmp")
			return ::testing::AssertionFailure() << "a save left half done: " << file.path();
	}
	return ::testing::AssertionSuccess();
}

// One run of the program on a copy of the demo data, with a player folder of its own, all in
// a temporary folder that goes with the run; with its standard error on a pipe the test does
// not read when the case asks for it.
class ProgramRun {
public:
	ProgramRun() = default;
	~ProgramRun()
	{
		End();
		if (mUnread >= 0)
			close(mUnread);
	}
	ProgramRun(ProgramRun const&) = delete;
	ProgramRun& operator=(ProgramRun const&) = delete;

	fs::path Root() const { return mHome.Path(); }
	fs::path Data() const { return Root() / "data"; }
	fs::path Home() const { return Root() / "xdg"; }
	fs::path Player() const { return gametest::PreferencesFolder(Home().string()); }
	// What the program wrote, and what lies in the pipe of a standard error nobody read.
	std::string Log() const
	{
		std::string log = ReadWhole(Root() / "log.txt");
		if (mUnread >= 0) {
			fcntl(mUnread, F_SETFL, O_NONBLOCK);
			char bytes[65536];
			for (ssize_t got; (got = read(mUnread, bytes, sizeof bytes)) > 0;)
				mUnreadText.append(bytes, size_t(got));
			log += "standard error:\n" + mUnreadText;
		}
		return log;
	}

	// Whether the pipe of a standard error nobody reads is full.
	bool StandardErrorFull() const
	{
		int const capacity = fcntl(mUnread, F_GETPIPE_SZ);
		int waiting = 0;
		// A line that does not fit into the last page of the pipe starts a page of its own.
		return capacity > 0 && ioctl(mUnread, FIONREAD, &waiting) == 0 && waiting >= capacity - 2048;
	}

	bool Start(Hang const& hang)
	{
		std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
		asan += std::string(asan.empty() ? "" : ":") + "detect_leaks=0";
		std::vector<std::string> env = gametest::EnvironmentWith({"VELLUMKIT_RESOURCES=" +
				Data().string(),
			"XDG_DATA_HOME=" + Home().string(), "ASAN_OPTIONS=" + asan});
		std::vector<char*> envp = gametest::Pointers(env);
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (Root() / "log.txt").c_str(),
			O_WRONLY | O_CREAT | O_TRUNC, 0600);
		int error[2] = {-1, -1};
		if (hang.standardErrorUnread && pipe2(error, O_CLOEXEC) == 0) {
			posix_spawn_file_actions_adddup2(&actions, error[1], STDERR_FILENO);
			mUnread = error[0];
		} else {
			posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
		}
		if (hang.closedStream >= 0)
			posix_spawn_file_actions_addclose(&actions, hang.closedStream);
		char const* path = ::qmtest::gameProgram();
		char demo[] = "--demoscreen";
		char* argv[] = {const_cast<char*>(path), demo, nullptr};
		if (posix_spawn(&pid, path, &actions, nullptr, argv, envp.data()) != 0)
			pid = 0;
		posix_spawn_file_actions_destroy(&actions);
		if (error[1] >= 0)
			close(error[1]);
		return pid > 0;
	}

	// Puts every thread of the program on one core, and a busy loop beside it.
	bool ShareOneCoreWithABusyLoop()
	{
		cpu_set_t allowed;
		if (sched_getaffinity(pid, sizeof allowed, &allowed) != 0)
			return false;
		int cpu = CPU_SETSIZE - 1;
		while (cpu > 0 && !CPU_ISSET(cpu, &allowed))
			--cpu;
		cpu_set_t one;
		CPU_ZERO(&one);
		CPU_SET(cpu, &one);
		char const* busy[] = {"sh", "-c", "while :; do :; done", nullptr};
		if (posix_spawnp(&mBusy, "sh", nullptr, nullptr, const_cast<char**>(busy), environ) != 0) {
			mBusy = 0;
			return false;
		}
		bool pinned = sched_setaffinity(mBusy, sizeof one, &one) == 0;
		std::error_code ignored;
		for (fs::directory_entry const& task :
			fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored))
			pinned = sched_setaffinity(pid_t(std::stol(task.path().filename().string())),
				sizeof one, &one) == 0 && pinned;
		return pinned;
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

	// Ends a program still running, the processes it made (a message box) and the busy loop.
	void End()
	{
		if (mBusy > 0) {
			kill(mBusy, SIGKILL);
			waitpid(mBusy, nullptr, 0);
			mBusy = 0;
		}
		if (pid <= 0 || Poll() != -1)
			return;
		for (pid_t child : ChildrenOf(pid))
			kill(child, SIGKILL);
		kill(pid, SIGKILL);
		waitpid(pid, nullptr, 0);
		code = 128 + SIGKILL;
	}

	pid_t pid = 0;

private:
	gametest::TDataHome mHome;
	int code = -1;
	int mUnread = -1;
	mutable std::string mUnreadText;
	pid_t mBusy = 0;
};

// Failures name the case and the way of closing, not their bytes.
void PrintTo(Hang const& hang, std::ostream* out)
{
	*out << hang.name;
}

char const* NameOf(Closing closing)
{
	switch (closing) {
	case Closing::kSigterm: return "Sigterm";
	case Closing::kSighup: return "Sighup";
	case Closing::kWindowClose: return "WindowClose";
	case Closing::kSigkill: return "Sigkill";
	}
	return "?";
}

void PrintTo(Closing closing, std::ostream* out)
{
	*out << NameOf(closing);
}

// Starts the case, closes it in the way given and checks how it ended.
void CloseAndCheck(Hang const& hang, Closing closing)
{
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
	ASSERT_TRUE(run.Start(hang));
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
			return window && ReadWhole(run.Root() / "log.txt").find(kReached) != std::string::npos;
		case Ready::kMessageBox:
			window = gametest::FindTopLevelWindow(display, [](::Window, XWindowAttributes const&) {
				return true;
			});
			return window != 0;
		case Ready::kStandardErrorFull:
			window = gametest::FindGameWindow(display, 800, 600);
			return window && run.StandardErrorFull();
		}
		return false;
	}, std::chrono::milliseconds(100));
	ASSERT_TRUE(ready && run.Poll() == -1)
		<< "the program did not get where the case holds it; status " << run.Poll() << ", log:\n"
		<< run.Log();

	if (hang.busyCore)
		ASSERT_TRUE(run.ShareOneCoreWithABusyLoop());
	std::vector<pid_t> const children = ChildrenOf(run.pid);
	Clock::time_point const asked = Clock::now();
	switch (closing) {
	case Closing::kSigterm: kill(run.pid, SIGTERM); break;
	case Closing::kSighup: kill(run.pid, SIGHUP); break;
	case Closing::kWindowClose: gametest::RequestClose(display, window); break;
	case Closing::kSigkill: kill(run.pid, SIGKILL); break;
	}
	if (hang.releasedAfterPatience) {
		// The frame goes on past the watch's patience, and the program with it.
		bool const endedEarly = gametest::PollUntil(asked +
				std::chrono::milliseconds(TCloseWatchdog::kPatienceMs) + std::chrono::seconds(1),
			[&] { return run.Poll() != -1; });
		EXPECT_FALSE(endedEarly) << "the program ended before its frame was over";
		Release(run.Data());
	}
	bool const ended =
		gametest::PollUntil(asked + hang.endDeadline, [&] { return run.Poll() != -1; });
	bool const childrenEnded = gametest::PollUntil(Clock::now() + kChildrenDeadline, [&] {
		return std::all_of(children.begin(), children.end(), Ended);
	});
	for (pid_t child : children)
		if (!Ended(child))
			kill(child, SIGKILL);
	run.End();
	XCloseDisplay(display);
	if (lock >= 0)
		close(lock);

	std::string const log = run.Log();
	ASSERT_TRUE(ended) << "the program did not end within " << hang.endDeadline.count()
	                   << " seconds; its log:\n" << log;
	EXPECT_TRUE(childrenEnded) << "a process the program made outlived it by five seconds";
	int const expected = closing == Closing::kSigkill ? 128 + SIGKILL
		: closing == Closing::kWindowClose           ? hang.codeAfterClose
		                                             : hang.codeAfterSignal;
	EXPECT_EQ(run.Poll(), expected) << log;
	if (hang.line)
		EXPECT_NE(log.find(hang.line), std::string::npos) << "no line with: " << hang.line << "\n"
		                                                  << log;
	else
		EXPECT_EQ(log.find("error: "), std::string::npos) << log;
	for (char const* report : {"runtime error", "AddressSanitizer"})
		EXPECT_EQ(log.find(report), std::string::npos) << log;
	if (hang.saves)
		EXPECT_TRUE(SessionSavedWhole(run.Player()));
}

class HangX11Test : public ::testing::TestWithParam<std::tuple<Hang, Closing>> {};

TEST_P(HangX11Test, ACloseEndsTheProgramWithinItsDeadlineWithItsLine)
{
	if (!std::getenv("DISPLAY"))
		GTEST_SKIP() << "needs an X server (DISPLAY)";
	CloseAndCheck(std::get<0>(GetParam()), std::get<1>(GetParam()));
}

// A launcher may start the game with standard input, output or error closed: it plays (no
// descriptor the program opens may take a closed stream's number: the close watch's pipe in
// place of standard error took the log's first line for a request to close), and ends on
// SIGTERM with its session saved.
TEST(ClosedStandardStreamX11Test, AStartWithAStandardStreamClosedPlaysAndEndsSaved)
{
	if (!std::getenv("DISPLAY"))
		GTEST_SKIP() << "needs an X server (DISPLAY)";
	for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
		SCOPED_TRACE(stream);
		Hang hang{"StandardStreamClosed", {}, Ready::kFirstFrame, nullptr, 0, 0,
			{Closing::kSigterm}, true};
		hang.closedStream = stream;
		CloseAndCheck(hang, Closing::kSigterm);
	}
}

// Each case with each of its ways of closing.
std::vector<std::tuple<Hang, Closing>> CasesAndClosings()
{
	std::vector<std::tuple<Hang, Closing>> all;
	for (Hang const& hang : kHangs)
		for (Closing closing : hang.closings)
			all.emplace_back(hang, closing);
	return all;
}

INSTANTIATE_TEST_SUITE_P(Hangs, HangX11Test, ::testing::ValuesIn(CasesAndClosings()),
	[](::testing::TestParamInfo<std::tuple<Hang, Closing>> const& info) {
		return std::string(std::get<0>(info.param).name) + "_" +
		       NameOf(std::get<1>(info.param));
	});

} // namespace
