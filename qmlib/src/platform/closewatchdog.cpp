#include "platform/closewatchdog.h"

#include "base/activity.h"
#include "base/closerequest.h"
#include "base/debug.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

namespace {

// How often the watch looks at the time while nothing wakes it.
constexpr int kTickMs = 100;
constexpr auto kWindowLookInterval = std::chrono::milliseconds(250);

// The signals that ask the program to close: a kill's default, the terminal's interrupt, and
// the hang-up of the terminal the game was started from (or of the session, at log-out).
constexpr int kCloseSignals[] = {SIGTERM, SIGINT, SIGHUP};
// Which of them the watch's handler takes. One the program was started with ignored stays
// ignored: whoever started it so ("nohup", a shell's background job) asked it to play on.
bool gHandled[std::size(kCloseSignals)] = {};

std::atomic<uint64_t> gPumped{0};
std::atomic<bool> gOutsideRequest{false};

// The signal handlers write a byte here, which wakes the watch. The handlers and the pipe stay
// from the first watch to the end of the process: a signal during the program's last steps,
// once the watch has stopped, must not end a program that has saved with a signal's status.
int gSignalPipe[2] = {-1, -1};

// The window whose close is looked for, and the atoms that name a close; under gWindowLock.
std::mutex gWindowLock;
Display* gDisplay = nullptr;
::Window gXWindow = 0;
Atom gProtocols = 0;
Atom gDeleteWindow = 0;
// Wakes the window watch when the watch stops.
std::condition_variable gWindowWake;

// A script is stopped after its grace, and the watch's patience runs from its last sign of
// work before that: the program is ended within 15 seconds of a request whatever runs.
static_assert(TCloseRequest::kScriptGraceMs > TCloseWatchdog::kPatienceMs &&
	TCloseRequest::kScriptGraceMs + TCloseWatchdog::kPatienceMs <= 15000);

uint64_t Now()
{
	return TCloseRequest::Now();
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

// The line goes straight to standard error, never through the log's lock: what holds the main
// thread may be the log itself, waiting for a stream nobody reads.
[[noreturn]] void EndNow()
{
	std::string busy = TActivity::Current();
	if (busy.empty())
		busy = "start-up";
	WriteDbgErrorNow("The program did not answer a request to close within %llu seconds (busy "
	                 "with %s); it ends now",
		static_cast<unsigned long long>(TCloseWatchdog::kPatienceMs / 1000), busy.c_str());
	EndChildren();
	std::_Exit(1);
}

// Whether the thread that forks is the main thread, whose end is the program's (the child
// sees the forking thread's copy).
thread_local bool tForkingFromMain = false;
thread_local pid_t tForkingProcess = 0;

void BeforeFork()
{
	tForkingProcess = getpid();
	tForkingFromMain = gettid() == tForkingProcess;
}

// In a process the program forks (SDL shows a message box in one): the close signals the
// watch took take their default action again, as its handlers would only write to a pipe that
// nobody reads there (an ignored one stays ignored); and a child of the main thread ends when
// the program does, even by SIGKILL, instead of staying on alone. Only calls that are safe
// after a fork.
void InForkedChild()
{
	for (size_t i = 0; i < std::size(kCloseSignals); ++i) {
		if (!gHandled[i])
			continue;
		int const signal = kCloseSignals[i];
		struct sigaction action = {};
		action.sa_handler = SIG_DFL;
		sigemptyset(&action.sa_mask);
		sigaction(signal, &action, nullptr);
	}
	if (!tForkingFromMain)
		return;
	prctl(PR_SET_PDEATHSIG, SIGKILL);
	// The program may have ended before the line above.
	if (getppid() != tForkingProcess)
		_exit(1);
}

// Once for the process: the handlers, their pipe and the fork handlers. False when there is
// no pipe, so that signals keep their default action.
bool InstallHandlers()
{
	static bool const installed = [] {
		if (pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
			WriteDbgWarning("The close watch cannot start (%s); a signal ends the program at once",
				std::strerror(errno));
			gSignalPipe[0] = gSignalPipe[1] = -1;
			return false;
		}
		struct sigaction action = {};
		action.sa_handler = OnSignal;
		sigemptyset(&action.sa_mask);
		action.sa_flags = SA_RESTART;
		for (size_t i = 0; i < std::size(kCloseSignals); ++i) {
			struct sigaction inherited = {};
			if (sigaction(kCloseSignals[i], nullptr, &inherited) == 0 &&
			    inherited.sa_handler == SIG_IGN)
				continue;
			gHandled[i] = sigaction(kCloseSignals[i], &action, nullptr) == 0;
		}
		pthread_atfork(BeforeFork, nullptr, InForkedChild);
		return true;
	}();
	return installed;
}

} // namespace

TCloseWatchdog::TCloseWatchdog()
{
	TCloseRequest::Answered();
	gOutsideRequest = false;
	if (!InstallHandlers())
		return;
	// A signal that came after an earlier watch had stopped asked nothing of this one.
	char bytes[64];
	while (read(gSignalPipe[0], bytes, sizeof bytes) > 0) {
	}
	mSignalWatch = std::thread([this] { WatchSignals(); });
	mWindowWatch = std::thread([this] { LookForWindowClose(); });
}

TCloseWatchdog::~TCloseWatchdog()
{
	if (!mSignalWatch.joinable())
		return;
	{
		std::lock_guard<std::mutex> lock(gWindowLock);
		mStop = true;
		gDisplay = nullptr;
	}
	gWindowWake.notify_all();
	OnSignal(0);
	mSignalWatch.join();
	mWindowWatch.join();
}

void TCloseWatchdog::Pumped()
{
	gPumped.store(Now(), std::memory_order_relaxed);
}

void TCloseWatchdog::Requested()
{
	TCloseRequest::Came();
}

void TCloseWatchdog::Answered()
{
	TCloseRequest::Answered();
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
	// When the main thread's work count was last seen to move (TActivity::StillWorking).
	uint64_t work = TActivity::WorkCount();
	uint64_t worked = 0;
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
		uint64_t const now = Now();
		if (TActivity::WorkCount() != work) {
			work = TActivity::WorkCount();
			worked = now;
		}
		if (Overdue(now, TCloseRequest::Time(), std::max(gPumped.load(), worked)))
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
