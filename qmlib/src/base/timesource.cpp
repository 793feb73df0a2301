/*
 * Supplies monotonic microseconds and sleeps through one replaceable clock, and derives the
 * program's millisecond timer from it. Each timer read asks Get for the source in use and
 * subtracts a shared origin. Installing a source zeroes that origin, so StartProgramClock must
 * come after Install for the timer to count from there.
 */
#include "base/timesource.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace {

class TSystemTimeSource : public TTimeSource {
public:
	uint64_t NowMicroseconds() override
	{
		timespec ts{};
		clock_gettime(CLOCK_MONOTONIC, &ts);
		return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
	}

	void Sleep(uint32_t ms) override
	{
		timespec req{time_t(ms / 1000), long(ms % 1000) * 1000000L};
		// When a signal interrupts it, nanosleep writes the time left into req, so the retry
		// sleeps only the remainder.
		while (nanosleep(&req, &req) != 0 && errno == EINTR) {
		}
	}
};

TSystemTimeSource gSystemSource;
std::atomic<TTimeSource*> gInstalled{nullptr};
std::atomic<uint64_t> gProgramStart{0};

} // namespace

TTimeSource& TTimeSource::Get()
{
	TTimeSource* source = gInstalled.load(std::memory_order_acquire);
	return source ? *source : gSystemSource;
}

void TTimeSource::Install(TTimeSource* source)
{
	gInstalled.store(source, std::memory_order_release);
	// An origin read from the source before is a time of another clock.
	gProgramStart.store(0, std::memory_order_relaxed);
}

void TManualTimeSource::Sleep(uint32_t ms)
{
	mNow += uint64_t(ms) * 1000;
	mSlept += ms;
	mLastSleep = ms;
	++mSleepCount;
}

uint32_t TTimeSource::ProgramMilliseconds()
{
	uint64_t now = Get().NowMicroseconds();
	uint64_t start = gProgramStart.load(std::memory_order_relaxed);
	// A manual source can be set back below the origin; that reads as 0 rather than wrapping to a
	// huge value.
	uint64_t ms = now >= start ? (now - start) / 1000 : 0;
	return ms > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(ms);
}

void TTimeSource::StartProgramClock()
{
	gProgramStart.store(Get().NowMicroseconds(), std::memory_order_relaxed);
}
