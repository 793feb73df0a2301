#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

struct SDL_Window;

// Ends the program when it does not answer a request to close, so that a window close or a
// SIGTERM ends the game within seconds whatever holds its main thread: C code a script
// called that runs for hours (a pattern match that backtracks, where no instruction budget
// reaches), a file that blocks, a message box.
//
// A request is a SIGTERM, SIGINT or SIGHUP (taken by the watch's own handlers, in place of
// SDL's; one that the program was started with ignored, as "nohup" starts it, stays ignored),
// the window's close or the system's quit as SDL reports them, or the window's close found by
// the watch itself on the window's X connection while the main thread stays away from the
// event pump (nothing reads that connection then). A request from outside the pump
// is handed to the pump (TakeOutsideRequest), which reports it as a close-requested event.
// The handlers stay until the process ends: a signal after the watch has stopped, while the
// program takes its last steps, asks for nothing more (the program saved and is ending).
//
// The main thread answers a request by deciding to end (TPlatform::Exit); until then it counts
// as answering while it keeps coming back to the event pump, while a script runs Lua code
// within its instruction budget (the budget's hook says so, TActivity::StillWorking; a frame
// stopped half way would leave the story half run), or while it goes from one step of its work
// to the next (a TActivity scope opens or ends: a script's call, a level's load): a long
// loading pumps between its steps and a long script frame finishes, and the request is acted
// on then; the rest of a start after a script was stopped goes on to the first pump. The
// budget alone does not bound that wait (a loop over C calls of a millisecond each lasts
// hours within it): a script still running TCloseRequest::kScriptGraceMs after the request is
// stopped by the budget's hook, as a failed script is, and so is every run into Lua after it
// while the request waits, so that the main loop comes back to answer. When kPatienceMs pass
// after the request and after the last sign of any of these with none, the program ends at
// once with exit code 1, after one error line (written without waiting, straight to standard
// error) that says what the main thread was busy with (TActivity): what none reaches, such as
// C code a script called or a call that blocks. Ending there writes nothing half done: every
// save is written whole, to a file of its own, before it replaces the old one. Processes the
// program made end with it: a process it forks (SDL shows a message box in one) takes the
// default action of the close signals the watch took, and one forked by the main thread ends
// when the program ends, however it ends.
//
// Pumped, Requested, Answered and TakeOutsideRequest only change a few atomic values; they
// are cheap enough for every turn of the pump and work whether or not a watch runs.
class TCloseWatchdog {
public:
	static constexpr uint64_t kPatienceMs = 5000;
	// The event pump away this long: the window's close is looked for on its X connection.
	static constexpr uint64_t kAwayMs = 1000;

	// Starts watching: the signal handlers (the first watch of the process puts them in place)
	// and the watch's two threads. The destructor stops the threads. One watch at a time.
	TCloseWatchdog();
	~TCloseWatchdog();
	TCloseWatchdog(TCloseWatchdog const&) = delete;
	TCloseWatchdog& operator=(TCloseWatchdog const&) = delete;

	// A turn of the event pump (main thread).
	static void Pumped();
	// A close request came in; the first one that is not answered yet starts the patience.
	static void Requested();
	// The program has decided to end: no request is waiting any more.
	static void Answered();
	// True once for a request that came from outside the event pump.
	static bool TakeOutsideRequest();
	// The window whose close is looked for while the pump is away; null before it goes (its
	// X connection must not be used after that). Main thread.
	static void WatchWindow(SDL_Window* window);

	// Whether a request made at `requested` (0: none waiting) ends the program at `now`, with
	// the pump's last turn at `pumped` (milliseconds of one monotonic clock; 0: never).
	static bool Overdue(uint64_t now, uint64_t requested, uint64_t pumped);

private:
	void WatchSignals();
	void LookForWindowClose();

	std::atomic<bool> mStop{false};
	std::thread mSignalWatch;
	std::thread mWindowWatch;
};
