#pragma once

#include <cstdint>

#include "base/task.h"

class TClock;

// A timed task: ready when its next time on its clock has come, then runs Animate once per
// interval. After a stall of more than a second the schedule restarts from the current time
// instead of running every missed interval; with catch-up on (and from-now off) it runs once
// per interval missed within that second.
//
// Times are unsigned 32-bit milliseconds compared through their signed difference, so the
// schedule survives the wrap of the millisecond value.
class TAnimTask : public TTask {
public:
	// The gap, in milliseconds, past which a late task resynchronises instead of catching up.
	static constexpr int32_t kMaxLateness = 1000;

	// A null clock means the platform timer. The task is due at once and does not repeat.
	explicit TAnimTask(TClock* clock = nullptr);

	// Next run in ms: from now when fromNow is set or the task is paused, otherwise from the
	// previous next time. Repeats every ms when repeat is set. Resumes a paused task.
	// Returns the new interval (0 when not repeating).
	uint32_t SetDelay(uint32_t ms, bool repeat = false, bool fromNow = true, bool catchUp = false);
	// Never ready until the next SetDelay.
	void Pause();
	// -1 when paused; otherwise the clock time minus the next time (negative while waiting,
	// 0 or more once due).
	int32_t GetTimeUntilReady() const;
	// Moves the task onto another clock (null: the platform timer). A paused task stays
	// paused, a due task is due at once on the new clock, a waiting one waits as long.
	void SetClock(TClock* clock);

	bool IsPaused() const { return mPaused; }
	uint32_t GetNextTime() const { return mNextTime; }
	uint32_t GetInterval() const { return mInterval; }

	bool Ready(ETaskContext context) override;
	bool DoTask() override;

	// One step of the timed work; false ends the task.
	virtual bool Animate() = 0;

private:
	uint32_t Now() const;

	// Readiness in the draw context; timed tasks run only in the update context.
	bool mDraw = false;
	// Held apart from the next time so that a next time that happens to be all ones is not
	// taken for a pause.
	bool mPaused = false;
	uint32_t mNextTime = 0;
	uint32_t mInterval = 0;
	bool mFromNow = false;
	bool mCatchUp = false;
	// Not owned; null means the platform timer.
	TClock* mClock = nullptr;
};
