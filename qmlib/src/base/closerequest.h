#pragma once

#include <atomic>
#include <cstdint>

// The request to close that waits for the main thread's answer (a window close, a SIGTERM),
// shared by the two that look at it from either side: the close watch, which takes the
// requests and ends a program that does not answer in time (TCloseWatchdog), and the script
// host's hook, which stops a script that keeps running Lua long after a request came, so that
// the main thread comes back to answer it (TScriptLimits). Any thread.
class TCloseRequest {
public:
	// How long a script may go on running Lua after a request: longer than the close watch's
	// patience, so that a long frame of the story that ends soon after the patience still ends
	// as written; short enough that the program has saved and ended within 15 seconds of the
	// request, the watch's patience after the script's last sign of work included.
	static constexpr uint64_t kScriptGraceMs = 8000;

	// Milliseconds of the monotonic clock, never 0 (which stands for "none").
	static uint64_t Now();
	// A request came now; the first one that is not answered yet is kept.
	static void Came();
	// The program has decided to end: no request waits any more.
	static void Answered();
	// When the waiting request came (Now); 0 when none waits.
	static uint64_t Time() { return sTime.load(std::memory_order_relaxed); }
	// For a hook that looks often: false, at the cost of one atomic load, while no request
	// waits; else true, with when the waiting request came and how long it has waited.
	static bool Waiting(uint64_t* time, uint64_t* waitedMs);

	// Test seam: a request that came this many milliseconds ago waits.
	static void CameAgo(uint64_t ms);

private:
	static inline std::atomic<uint64_t> sTime{0};
};
