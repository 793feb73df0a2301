#pragma once

// Waiting for what can be seen. A test that waits on another thread, another process, the X
// server or a sound device asks for the state it expects again and again until it holds or a
// wall-clock deadline passes: never a fixed sleep, never a count of frames or tries, so a
// slow or loaded machine only makes the test slower, not wrong.

#include <algorithm>
#include <chrono>
#include <thread>

namespace testpoll {

using Clock = std::chrono::steady_clock;

// How long a wait may take before the test gives up: enough for a loaded two-core machine
// running the sanitizer build.
constexpr std::chrono::seconds kPatience{60};

// Asks done() until it answers true or the deadline passes; its last answer. Between two
// questions the thread rests until the next is due (every, never past the deadline, so the
// last question is asked at the deadline itself) rather than spinning against the code it
// waits for.
template <typename Done>
bool PollUntil(Clock::time_point deadline, Done done,
               std::chrono::milliseconds every = std::chrono::milliseconds(20))
{
	while (!done()) {
		Clock::time_point const now = Clock::now();
		if (now >= deadline)
			return false;
		std::this_thread::sleep_until(std::min(now + every, deadline));
	}
	return true;
}

// PollUntil with the usual patience from now.
template <typename Done>
bool Poll(Done done, std::chrono::milliseconds every = std::chrono::milliseconds(20))
{
	return PollUntil(Clock::now() + kPatience, done, every);
}

} // namespace testpoll
