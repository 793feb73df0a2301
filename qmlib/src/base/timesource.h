#pragma once

#include <cstdint>

// The clock behind TPlatform::Timer and every sleep the framework takes. The system source
// reads CLOCK_MONOTONIC; tests install a TManualTimeSource so that time moves only when they
// say so (a sleep advances it at once instead of waiting).
class TTimeSource {
public:
	virtual ~TTimeSource() = default;

	// Monotonic microseconds from an arbitrary origin.
	virtual uint64_t NowMicroseconds() = 0;
	virtual void Sleep(uint32_t ms) = 0;

	// The source in use: the installed one, else the system source.
	static TTimeSource& Get();
	// Installs a source (not owned); null restores the system source. The program's origin
	// goes back to the new source's own.
	static void Install(TTimeSource* source);

	// Milliseconds since the program's origin (the source's own origin until one is set),
	// clamped at 4294967295: the value of TPlatform::Timer, here so that clocks below the
	// platform can read it.
	static uint32_t ProgramMilliseconds();
	// Sets the program's origin to the source's time now. The platform data does it when it is
	// made; the origin is kept after it is gone, so the timer never jumps back.
	static void StartProgramClock();
};

class TManualTimeSource : public TTimeSource {
public:
	uint64_t NowMicroseconds() override { return mNow; }
	void Sleep(uint32_t ms) override;

	void AdvanceMs(uint64_t ms) { mNow += ms * 1000; }
	void SetMicroseconds(uint64_t us) { mNow = us; }

	// Total of the sleeps asked for, and the last one.
	uint64_t SleptMs() const { return mSlept; }
	uint32_t LastSleepMs() const { return mLastSleep; }
	uint32_t SleepCount() const { return mSleepCount; }

private:
	uint64_t mNow = 0;
	uint64_t mSlept = 0;
	uint32_t mLastSleep = 0;
	uint32_t mSleepCount = 0;
};

// Installs a manual source for the lifetime of the object.
class TScopedTimeSource {
public:
	explicit TScopedTimeSource(TTimeSource& source) { TTimeSource::Install(&source); }
	~TScopedTimeSource() { TTimeSource::Install(nullptr); }
	TScopedTimeSource(TScopedTimeSource const&) = delete;
	TScopedTimeSource& operator=(TScopedTimeSource const&) = delete;
};
