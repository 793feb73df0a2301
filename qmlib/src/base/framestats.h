#pragma once

#include <cstdint>
#include <ctime>

// What the frame loop spent, for the frame benchmark: the process's processor time (every
// thread, the graphics driver's included) in the top window's tasks (the game's update), in
// drawing the window stack and in presenting the frame. Off unless a measuring run switches
// it on: each reading of the clock is a system call.
//
// Main thread only.
struct TFrameStats {
	bool mTiming = false;
	// Frames drawn and presented, and frames that were due but showed what was on screen.
	uint64_t mDrawn = 0;
	uint64_t mUnchanged = 0;
	// Frames drawn of which only the part that changed was drawn again.
	uint64_t mLimited = 0;
	double mUpdateMs = 0.0;
	// Drawing and presenting together.
	double mDrawMs = 0.0;
	double mPresentMs = 0.0;
	// CLOCK_MONOTONIC milliseconds of the first frame drawn since the last reset (0: none).
	double mFirstDrawnAt = 0.0;

	static TFrameStats& Get()
	{
		static TFrameStats stats;
		return stats;
	}

	static double CpuMs()
	{
		timespec ts{};
		clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
		return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
	}

	static double MonotonicMs()
	{
		timespec ts{};
		clock_gettime(CLOCK_MONOTONIC, &ts);
		return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
	}

	// Zeroes the figures; the switch stays.
	void Reset()
	{
		bool const timing = mTiming;
		*this = TFrameStats();
		mTiming = timing;
	}
};
