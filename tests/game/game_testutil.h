#pragma once

// The game program run as a child process under the X server: starting it on the demo data,
// finding its window, asking it to close the way a window manager does, and waiting for it.

#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace gametest {

// The first mapped top-level window of the given size that takes WM_DELETE_WINDOW.
inline ::Window FindGameWindow(Display* display, int width, int height)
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
		if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable ||
		    a.width != width || a.height != height)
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

// Starts the game on the demo data; 0 when it cannot be started. In the sanitizer build the
// program is checked for memory errors, but not for leaks: the X and OpenGL libraries keep
// allocations for the whole process, which only the test programs' own entry point knows to
// set aside.
inline pid_t SpawnGame()
{
	std::vector<std::string> env;
	for (char** e = environ; *e; ++e)
		if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0 &&
		    std::strncmp(*e, "VELLUMKIT_RESOURCES=", 20) != 0)
			env.emplace_back(*e);
	char const* asan = std::getenv("ASAN_OPTIONS");
	env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0");
	env.push_back(std::string("VELLUMKIT_RESOURCES=") + QM_SOURCE_DIR + "/data");
	std::vector<char*> envp;
	for (std::string& e : env)
		envp.push_back(e.data());
	envp.push_back(nullptr);
	char const* path = QM_GAME_PROGRAM;
	char* argv[] = {const_cast<char*>(path), nullptr};
	pid_t pid = 0;
	if (posix_spawn(&pid, path, nullptr, nullptr, argv, envp.data()) != 0)
		return 0;
	return pid;
}

// Exit status of the child, or -1 when it does not end within the time.
inline int WaitForExit(pid_t pid, int seconds)
{
	for (int i = 0; i < seconds * 20 || i == 0; ++i) {
		int status = 0;
		if (waitpid(pid, &status, WNOHANG) == pid)
			return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
		if (seconds > 0)
			usleep(50000);
	}
	return -1;
}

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
