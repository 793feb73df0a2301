#pragma once

// Waiting for what can be seen. A test that waits on another thread, another process, the X
// server or a sound device asks for the state it expects again and again until it holds or a
// wall-clock deadline passes: never a fixed sleep, never a count of frames or tries, so a
// slow or loaded machine only makes the test slower, not wrong.

#include <chrono>
#include <thread>

namespace testpoll {

using Clock = std::chrono::steady_clock;

// How long a wait may take before the test gives up: enough for a loaded two-core machine
// running the sanitizer build.
constexpr std::chrono::seconds kPatience{60};

// Asks done() again every few milliseconds until it answers true or the deadline passes; its
// last answer.
template <typename Done>
bool PollUntil(Clock::time_point deadline, Done done,
               std::chrono::milliseconds every = std::chrono::milliseconds(20))
{
	while (!done()) {
		if (Clock::now() >= deadline)
			return false;
		std::this_thread::sleep_for(every);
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
