// The game program itself under the X server: it opens its 800 x 600 window, and a close
// request from the window system (WM_DELETE_WINDOW, as a window manager sends it) ends it
// with exit code 0.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

// The first top-level window of the given size that takes WM_DELETE_WINDOW.
Window FindGameWindow(Display* display, int width, int height)
{
	::Window rootReturn = 0;
	::Window parent = 0;
	::Window* children = nullptr;
	unsigned count = 0;
	if (!XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children, &count))
		return 0;
	::Window found = 0;
	for (unsigned i = 0; i < count && !found; ++i) {
		XWindowAttributes a;
		if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable)
			continue;
		if (a.width != width || a.height != height)
			continue;
		Atom* list = nullptr;
		int n = 0;
		if (XGetWMProtocols(display, children[i], &list, &n) && n > 0)
			found = children[i];
		if (list)
			XFree(list);
	}
	if (children)
		XFree(children);
	return found;
}

// Exit status of the child, or -1 when it does not end within the time.
int WaitFor(pid_t pid, int seconds)
{
	for (int i = 0; i < seconds * 20; ++i) {
		int status = 0;
		pid_t r = waitpid(pid, &status, WNOHANG);
		if (r == pid)
			return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
		usleep(50000);
	}
	return -1;
}

TEST(GameX11Test, ClosingTheWindowEndsTheProgramWithCodeZero)
{
	if (!std::getenv("DISPLAY"))
		GTEST_SKIP() << "needs an X server (DISPLAY)";
	Display* display = XOpenDisplay(nullptr);
	ASSERT_NE(display, nullptr);

	char const* path = QM_GAME_PROGRAM;
	char* argv[] = {const_cast<char*>(path), nullptr};
	// In the sanitizer build the program is checked for memory errors, but not for leaks:
	// the X and OpenGL libraries keep allocations for the whole process, which only the
	// test programs' own entry point knows to set aside.
	std::vector<std::string> env;
	for (char** e = environ; *e; ++e)
		if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0)
			env.emplace_back(*e);
	char const* asan = std::getenv("ASAN_OPTIONS");
	env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0");
	std::vector<char*> envp;
	for (std::string& e : env)
		envp.push_back(e.data());
	envp.push_back(nullptr);
	pid_t pid = 0;
	ASSERT_EQ(posix_spawn(&pid, path, nullptr, nullptr, argv, envp.data()), 0);

	::Window window = 0;
	for (int i = 0; i < 400 && !window; ++i) {
		usleep(50000);
		window = FindGameWindow(display, 800, 600);
	}
	if (!window) {
		kill(pid, SIGKILL);
		waitpid(pid, nullptr, 0);
		XCloseDisplay(display);
		FAIL() << "the game's 800 x 600 window did not appear";
	}
	// Let the loading steps run and the screen show before the close.
	usleep(2000000);
	EXPECT_EQ(WaitFor(pid, 0), -1) << "the program ended by itself";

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

	int code = WaitFor(pid, 30);
	if (code == -1) {
		kill(pid, SIGKILL);
		waitpid(pid, nullptr, 0);
	}
	XCloseDisplay(display);
	EXPECT_EQ(code, 0);
}

} // namespace
