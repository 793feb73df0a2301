#pragma once

// The game program run as a child process under the X server: starting it on the demo data,
// finding its window, asking it to close the way a window manager does, and waiting for it.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/poll.h"
#include "support/sourcedir.h"

extern char** environ;

namespace gametest {

// Windows can go away between listing them and asking about them: the failed request then
// just finds nothing, instead of ending the test program as Xlib's default handler would.
inline int IgnoreXError(Display*, XErrorEvent*)
{
	return 0;
}

// The first viewable top-level window that accept(window, attributes) takes; 0 when none.
template <typename Accept>
::Window FindTopLevelWindow(Display* display, Accept accept)
{
	XSetErrorHandler(IgnoreXError);
	::Window rootReturn = 0;
	::Window parent = 0;
	::Window* children = nullptr;
	unsigned count = 0;
	if (!XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children, &count))
		return 0;
	::Window found = 0;
	for (unsigned i = 0; i < count && !found; ++i) {
		XWindowAttributes a;
		if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable &&
		    accept(children[i], a))
			found = children[i];
	}
	if (children)
		XFree(children);
	return found;
}

// The first mapped top-level window of the given size that takes WM_DELETE_WINDOW.
inline ::Window FindGameWindow(Display* display, int width, int height)
{
	return FindTopLevelWindow(display, [&](::Window window, XWindowAttributes const& a) {
		if (a.width != width || a.height != height)
			return false;
		Atom* list = nullptr;
		int n = 0;
		bool const closable = XGetWMProtocols(display, window, &list, &n) && n > 0;
		if (list)
			XFree(list);
		return closable;
	});
}

// The pixel at (x, y) of the window as red, green and blue; false when it cannot be read.
inline bool ReadPixel(Display* display, ::Window window, int x, int y, int rgb[3])
{
	XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
	if (!image)
		return false;
	unsigned long const pixel = XGetPixel(image, 0, 0);
	unsigned long const masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
	for (int i = 0; i < 3; ++i) {
		unsigned long mask = masks[i];
		int shift = 0;
		while (mask && !(mask & 1)) {
			mask >>= 1;
			++shift;
		}
		rgb[i] = mask ? int(((pixel >> shift) & mask) * 255 / mask) : 0;
	}
	XDestroyImage(image);
	return true;
}

// The pixels of an area of the drawable (a window, or the screen's root window), row by row,
// as 0xRRGGBB; empty when they cannot be read.
inline std::vector<uint32_t> GrabArea(Display* display, ::Drawable drawable, int x, int y,
                                      int width, int height)
{
	XImage* image = XGetImage(display, drawable, x, y, unsigned(width), unsigned(height),
	                          AllPlanes, ZPixmap);
	if (!image)
		return {};
	std::vector<uint32_t> pixels;
	for (int j = 0; j < height; ++j)
		for (int i = 0; i < width; ++i)
			pixels.push_back(uint32_t(XGetPixel(image, i, j)) & 0xFFFFFF);
	XDestroyImage(image);
	return pixels;
}

// The share of the pixels that differ between two grabs of one area; 0 when they cannot be
// compared (either is empty, or their sizes differ).
inline double ShareDiffering(std::vector<uint32_t> const& a, std::vector<uint32_t> const& b)
{
	if (a.empty() || a.size() != b.size())
		return 0.0;
	size_t differing = 0;
	for (size_t i = 0; i < a.size(); ++i)
		differing += a[i] != b[i];
	return double(differing) / double(a.size());
}

inline bool Near(int const rgb[3], int r, int g, int b)
{
	return std::abs(rgb[0] - r) <= 2 && std::abs(rgb[1] - g) <= 2 && std::abs(rgb[2] - b) <= 2;
}

// Whether the window shows the demo screen's first frame: its parchment, the brown panel at
// the top left and the blue one in the middle (away from the pointer, which starts at the
// centre). All three are drawn without pictures, so they show whatever data file is damaged.
inline bool ShowsDemoScreen(Display* display, ::Window window)
{
	struct Probe {
		int x, y, r, g, b;
	} const probes[] = {{400, 20, 229, 206, 158}, {100, 100, 150, 117, 51}, {460, 340, 51, 102, 153}};
	for (Probe const& p : probes) {
		int rgb[3];
		if (!ReadPixel(display, window, p.x, p.y, rgb) || !Near(rgb, p.r, p.g, p.b))
			return false;
	}
	return true;
}

// The game's preferences folder below a data home ($XDG_DATA_HOME), as the program names it.
inline std::string PreferencesFolder(std::string const& dataHome)
{
	return dataHome + "/orvanegames/orvanesabrenauts";
}

// Writes a windowed "options.xml" into the game's preferences folder below dataHome: a first
// start would run full screen, and these tests look for the program's 800 x 600 window.
inline void WriteWindowedOptions(std::string const& dataHome)
{
	std::filesystem::create_directories(PreferencesFolder(dataHome));
	std::ofstream out(PreferencesFolder(dataHome) + "/options.xml", std::ios::trunc);
	out << "<options><display windowed=\"true\"/></options>\n";
}

// A temporary data home for one spawned program, removed with it.
class TDataHome {
public:
	TDataHome()
	{
		std::string pattern = (std::filesystem::temp_directory_path() / "qmgame-XXXXXX").string();
		std::vector<char> buffer(pattern.begin(), pattern.end());
		buffer.push_back(0);
		if (mkdtemp(buffer.data()))
			mPath = buffer.data();
	}
	~TDataHome()
	{
		std::error_code ignored;
		if (!mPath.empty())
			std::filesystem::remove_all(mPath, ignored);
	}
	TDataHome(TDataHome const&) = delete;
	TDataHome& operator=(TDataHome const&) = delete;

	std::string const& Path() const { return mPath; }

private:
	std::string mPath;
};

// This process's environment with each "NAME=value" of set in place of the variable of that
// name.
inline std::vector<std::string> EnvironmentWith(std::vector<std::string> const& set)
{
	std::vector<std::string> env;
	for (char** e = environ; *e; ++e) {
		bool replaced = false;
		for (std::string const& variable : set)
			replaced = replaced ||
			           std::strncmp(*e, variable.c_str(), variable.find('=') + 1) == 0;
		if (!replaced)
			env.emplace_back(*e);
	}
	env.insert(env.end(), set.begin(), set.end());
	return env;
}

// The strings as the null-terminated list of pointers that posix_spawn takes; they must
// outlive it.
inline std::vector<char*> Pointers(std::vector<std::string>& strings)
{
	std::vector<char*> pointers;
	for (std::string& s : strings)
		pointers.push_back(s.data());
	pointers.push_back(nullptr);
	return pointers;
}

// Starts the game on the demo data (or the resources folder given) with its preferences below
// dataHome as they are (a very first start when the folder holds nothing), with the one
// argument when it is not null, on the X server named by display (the test's own when it is
// empty), with the further "NAME=value" variables; 0 when it cannot be started. It writes its
// log and what it prints to logFile (the test's standard error and output when empty). In the
// sanitizer build the program is checked for memory errors and leaks.
inline pid_t SpawnGameAsIs(std::string const& dataHome, char const* argument,
                           std::string const& display, std::string const& logFile = "",
                           std::string const& resources = "",
                           std::vector<std::string> const& variables = {})
{
	std::vector<std::string> set = {"VELLUMKIT_RESOURCES=" +
			(resources.empty() ? std::string(QM_SOURCE_DIR) + "/data" : resources),
		"XDG_DATA_HOME=" + dataHome};
	if (!display.empty())
		set.push_back("DISPLAY=" + display);
	set.insert(set.end(), variables.begin(), variables.end());
	std::vector<std::string> env = EnvironmentWith(set);
	std::vector<char*> envp = Pointers(env);
	char const* path = ::qmtest::gameProgram();
	char* argv[] = {const_cast<char*>(path), const_cast<char*>(argument), nullptr};
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	if (!logFile.empty()) {
		posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logFile.c_str(),
			O_WRONLY | O_CREAT | O_TRUNC, 0600);
		posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
	}
	pid_t pid = 0;
	int const failed = posix_spawn(&pid, path, &actions, nullptr, argv, envp.data());
	posix_spawn_file_actions_destroy(&actions);
	return failed ? 0 : pid;
}

// Starts the game on the demo data with its preferences below dataHome (made windowed when it
// holds no "options.xml"); 0 when it cannot be started. With demoScreen the program opens the
// developer's demo screen in place of the logo screens. It runs on the X server of display
// (the test's own when empty) and writes its log to logFile (the test's standard error when
// empty).
inline pid_t SpawnGame(std::string const& dataHome, bool demoScreen, std::string const& display = "",
	std::string const& logFile = "")
{
	if (!std::filesystem::exists(PreferencesFolder(dataHome) + "/options.xml"))
		WriteWindowedOptions(dataHome);
	return SpawnGameAsIs(dataHome, demoScreen ? "--demoscreen" : nullptr, display, logFile);
}

// An X server of the test's own (Xvfb, on a display it picks itself), which the test may stop
// under a program that runs on it. Extra arguments go to Xvfb.
class TOwnXServer {
public:
	explicit TOwnXServer(std::vector<std::string> const& extra = {})
	{
		int fds[2];
		if (pipe2(fds, O_CLOEXEC) != 0)
			return;
		std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
			"1024x768x24", "-nolisten", "tcp"};
		args.insert(args.end(), extra.begin(), extra.end());
		std::vector<char*> argv;
		for (std::string& a : args)
			argv.push_back(a.data());
		argv.push_back(nullptr);
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		// Xvfb writes the display's number to this descriptor: it must survive the exec.
		posix_spawn_file_actions_adddup2(&actions, fds[1], fds[1]);
		posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
		if (posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0)
			pid = 0;
		posix_spawn_file_actions_destroy(&actions);
		close(fds[1]);
		// The number arrives once the server listens; it closes the descriptor with a line end.
		std::string number;
		char c;
		while (pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
			number += c;
		close(fds[0]);
		if (!number.empty())
			display = ":" + number;
	}
	~TOwnXServer() { Stop(); }
	TOwnXServer(TOwnXServer const&) = delete;
	TOwnXServer& operator=(TOwnXServer const&) = delete;

	// ":N", or empty when the server did not start.
	std::string const& Display() const { return display; }

	// Ends the server at once, as a crash or a lost connection would.
	void Stop()
	{
		if (pid > 0) {
			kill(pid, SIGKILL);
			waitpid(pid, nullptr, 0);
		}
		pid = 0;
	}

private:
	pid_t pid = 0;
	std::string display;
};

// The developer's demo screen, with preferences in a data home of the process's own.
inline pid_t SpawnGame()
{
	static TDataHome home;
	return SpawnGame(home.Path(), true);
}

// Every wait of these tests on another process or the X server goes through the shared
// wall-clock poll: they wait for what can be seen, however slow the machine.
using testpoll::PollUntil;

// What a program asked to close is given to end: saving, freeing and, in the sanitizer build,
// the leak check at the exit may take minutes on a machine whose every core is busy.
inline constexpr int kExitPatience = 300;

// Exit status of the child, or -1 when it does not end within the time.
inline int WaitForExit(pid_t pid, int seconds)
{
	int code = -1;
	PollUntil(std::chrono::steady_clock::now() + std::chrono::seconds(seconds), [&] {
		int status = 0;
		if (waitpid(pid, &status, WNOHANG) == pid)
			code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
		return code != -1;
	});
	return code;
}

// A test's end: the game it started is killed and waited for, and its connection to the X
// server closed.
inline void EndGameAndDisplay(pid_t pid, Display* display)
{
	if (pid > 0) {
		kill(pid, SIGKILL);
		waitpid(pid, nullptr, 0);
	}
	if (display)
		XCloseDisplay(display);
}

// Runs xdotool with the arguments on the X server named by display (the test's own when it is
// empty) and waits for it; whether it ended well.
inline bool RunXdotool(std::vector<std::string> args, std::string const& display = "")
{
	args.insert(args.begin(), "xdotool");
	std::vector<char*> argv = Pointers(args);
	std::vector<std::string> set;
	if (!display.empty())
		set.push_back("DISPLAY=" + display);
	std::vector<std::string> env = EnvironmentWith(set);
	std::vector<char*> envp = Pointers(env);
	pid_t child = 0;
	if (posix_spawnp(&child, "xdotool", nullptr, nullptr, argv.data(), envp.data()) != 0)
		return false;
	int status = 0;
	return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// An X server of a chosen screen size for one test, with no window manager (as a bare server
// or a kiosk runs), stopped with the object. Its name is empty when it did not start.
class TXServer {
public:
	TXServer(int width, int height)
	{
		int fds[2];
		if (pipe(fds) != 0)
			return;
		std::string const fd = std::to_string(fds[1]);
		std::string const screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
		char const* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
			"-nolisten", "tcp", "-noreset", nullptr};
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_addclose(&actions, fds[0]);
		posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
		posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
		if (posix_spawnp(&mPid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
			mPid = 0;
		posix_spawn_file_actions_destroy(&actions);
		close(fds[1]);
		// The server writes its display number once it takes connections.
		std::string number;
		bool complete = false;
		bool ended = mPid == 0;
		PollUntil(std::chrono::steady_clock::now() + testpoll::kPatience, [&] {
			pollfd p{fds[0], POLLIN, 0};
			char c = 0;
			while (!complete && ::poll(&p, 1, 0) == 1 && read(fds[0], &c, 1) == 1) {
				if (c == '\n')
					complete = true;
				else
					number += c;
			}
			ended = ended || waitpid(mPid, nullptr, WNOHANG) == mPid;
			return complete || ended;
		});
		close(fds[0]);
		if (ended)
			mPid = 0;
		else if (complete && !number.empty())
			mName = ":" + number;
	}
	~TXServer()
	{
		if (mPid > 0) {
			kill(mPid, SIGTERM);
			waitpid(mPid, nullptr, 0);
		}
	}
	TXServer(TXServer const&) = delete;
	TXServer& operator=(TXServer const&) = delete;

	std::string const& Name() const { return mName; }

private:
	pid_t mPid = 0;
	std::string mName;
};

// Sends WM_DELETE_WINDOW, as a window manager does when the player closes the window.
inline void RequestClose(Display* display, ::Window window)
{
	XEvent e;
	std::memset(&e, 0, sizeof(e));
	e.xclient.type = ClientMessage;
	e.xclient.window = window;
	e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
	e.xclient.format = 32;
	e.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
	e.xclient.data.l[1] = CurrentTime;
	XSendEvent(display, window, False, NoEventMask, &e);
	XFlush(display);
}

} // namespace gametest
