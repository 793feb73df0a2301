#pragma once

#include <cstdint>

// A pausable millisecond clock over TPlatform::Timer, so that a group of timed tasks can be
// frozen and resumed together. All arithmetic is unsigned 32-bit with wrap-around.
class TClock {
public:
	// Paused and never started; reads 0 until the first Start.
	TClock() = default;
	virtual ~TClock() = default;

	// Runs the clock. The first start counts from 0; a later one resumes from the time at
	// which the clock was paused. Nothing happens when the clock is already running.
	void Start();
	// Stops the clock at its current time; true when it was already paused.
	bool Pause();
	// Pauses the clock at 0; the next Start counts from 0.
	void Reset();
	// Milliseconds the clock has run.
	uint32_t GetTime() const;

	bool IsPaused() const { return mPaused; }

private:
	bool mPaused = true;
	bool mStarted = false;
	// Platform timer at the first start (or the last reset).
	uint32_t mStartTime = 0;
	// Clock time when it was paused.
	uint32_t mTimeAtPause = 0;
	// Platform milliseconds spent paused since the start.
	uint32_t mPausedTotal = 0;
};
