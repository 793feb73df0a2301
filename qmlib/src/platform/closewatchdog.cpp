#include "platform/closewatchdog.h"

#include "base/activity.h"
#include "base/debug.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <string>

namespace {

// How often the watch looks at the time while nothing wakes it.
constexpr int kTickMs = 100;
constexpr auto kWindowLookInterval = std::chrono::milliseconds(250);

std::atomic<uint64_t> gPumped{0};
std::atomic<uint64_t> gRequested{0};
std::atomic<bool> gOutsideRequest{false};

// The signal handlers write a byte here, which wakes the watch. A process SDL forks for a
// message box keeps the handlers and the pipe, so a signal sent to it reaches the watch too.
int gSignalPipe[2] = {-1, -1};
struct sigaction gOldTerm;
struct sigaction gOldInt;

// The window whose close is looked for, and the atoms that name a close; under gWindowLock.
std::mutex gWindowLock;
Display* gDisplay = nullptr;
::Window gXWindow = 0;
Atom gProtocols = 0;
Atom gDeleteWindow = 0;
// Wakes the window watch when the watch stops.
std::condition_variable gWindowWake;

uint64_t Now()
{
	timespec t{};
	clock_gettime(CLOCK_MONOTONIC, &t);
	// Never 0, which stands for "none".
	return uint64_t(t.tv_sec) * 1000u + uint64_t(t.tv_nsec) / 1000000u + 1u;
}

void OnSignal(int)
{
	int const saved = errno;
	char const byte = 1;
	ssize_t written = write(gSignalPipe[1], &byte, 1);
	(void)written; // a full pipe already holds a wake-up
	errno = saved;
}

// The close a window manager sends (WM_DELETE_WINDOW) to the game's window. Called by Xlib
// with the display locked: it looks at the event only.
Bool IsWindowClose(Display*, XEvent* event, XPointer)
{
	return event->type == ClientMessage && event->xclient.window == gXWindow &&
	       event->xclient.message_type == gProtocols && event->xclient.format == 32 &&
	       Atom(event->xclient.data.l[0]) == gDeleteWindow;
}

// The processes this one made (through any of its threads) end with it.
void EndChildren()
{
	DIR* tasks = opendir("/proc/self/task");
	if (!tasks)
		return;
	while (dirent* task = readdir(tasks)) {
		if (task->d_name[0] == '.')
			continue;
		std::ifstream children(std::string("/proc/self/task/") + task->d_name + "/children");
		long pid = 0;
		while (children >> pid)
			if (pid > 0)
				kill(pid_t(pid), SIGKILL);
	}
	closedir(tasks);
}

[[noreturn]] void EndNow()
{
	std::string busy = TActivity::Current();
	if (busy.empty())
		busy = "start-up";
	WriteDbgError("The program did not answer a request to close within %llu seconds (busy with "
	              "%s); it ends now",
		static_cast<unsigned long long>(TCloseWatchdog::kPatienceMs / 1000), busy.c_str());
	EndChildren();
	std::_Exit(1);
}

} // namespace

TCloseWatchdog::TCloseWatchdog()
{
	gRequested = 0;
	gOutsideRequest = false;
	if (pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
		WriteDbgWarning("The close watch cannot start (%s); a signal ends the program at once",
			std::strerror(errno));
		gSignalPipe[0] = gSignalPipe[1] = -1;
		return;
	}
	struct sigaction action = {};
	action.sa_handler = OnSignal;
	sigemptyset(&action.sa_mask);
	action.sa_flags = SA_RESTART;
	sigaction(SIGTERM, &action, &gOldTerm);
	sigaction(SIGINT, &action, &gOldInt);
	mSignalWatch = std::thread([this] { WatchSignals(); });
	mWindowWatch = std::thread([this] { LookForWindowClose(); });
}

TCloseWatchdog::~TCloseWatchdog()
{
	if (gSignalPipe[0] < 0)
		return;
	sigaction(SIGTERM, &gOldTerm, nullptr);
	sigaction(SIGINT, &gOldInt, nullptr);
	{
		std::lock_guard<std::mutex> lock(gWindowLock);
		mStop = true;
		gDisplay = nullptr;
	}
	gWindowWake.notify_all();
	OnSignal(0);
	mSignalWatch.join();
	mWindowWatch.join();
	close(gSignalPipe[0]);
	close(gSignalPipe[1]);
	gSignalPipe[0] = gSignalPipe[1] = -1;
}

void TCloseWatchdog::Pumped()
{
	gPumped.store(Now(), std::memory_order_relaxed);
}

void TCloseWatchdog::Requested()
{
	uint64_t none = 0;
	gRequested.compare_exchange_strong(none, Now());
}

void TCloseWatchdog::Answered()
{
	gRequested = 0;
}

bool TCloseWatchdog::TakeOutsideRequest()
{
	return gOutsideRequest.load(std::memory_order_relaxed) && gOutsideRequest.exchange(false);
}

void TCloseWatchdog::WatchWindow(SDL_Window* window)
{
	std::lock_guard<std::mutex> lock(gWindowLock);
	gDisplay = nullptr;
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
	    !info.info.x11.display)
		return;
	gDisplay = info.info.x11.display;
	gXWindow = info.info.x11.window;
	gProtocols = XInternAtom(gDisplay, "WM_PROTOCOLS", False);
	gDeleteWindow = XInternAtom(gDisplay, "WM_DELETE_WINDOW", False);
}

bool TCloseWatchdog::Overdue(uint64_t now, uint64_t requested, uint64_t pumped)
{
	if (requested == 0)
		return false;
	uint64_t const since = std::max(requested, pumped);
	return now >= since && now - since >= kPatienceMs;
}

void TCloseWatchdog::WatchSignals()
{
	for (;;) {
		pollfd wake{gSignalPipe[0], POLLIN, 0};
		int const ready = poll(&wake, 1, kTickMs);
		if (mStop)
			return;
		if (ready > 0 && (wake.revents & POLLIN)) {
			char bytes[64];
			while (read(gSignalPipe[0], bytes, sizeof bytes) > 0) {
			}
			Requested();
			gOutsideRequest = true;
		}
		if (Overdue(Now(), gRequested.load(), gPumped.load()))
			EndNow();
	}
}

void TCloseWatchdog::LookForWindowClose()
{
	std::unique_lock<std::mutex> lock(gWindowLock);
	while (!mStop) {
		gWindowWake.wait_for(lock, kWindowLookInterval);
		if (mStop || !gDisplay || Now() - gPumped.load() < kAwayMs)
			continue;
		// Xlib is thread-safe (XInitThreads); only the close is taken from the queue, every
		// other event stays there for the pump.
		XEvent event;
		if (XCheckIfEvent(gDisplay, &event, IsWindowClose, nullptr)) {
			Requested();
			gOutsideRequest = true;
		}
	}
}
