/*
 * Keeps a timed task's schedule in one next time: SetDelay and SetClock place it, Ready tests it,
 * and DoTask moves it on before each Animate.
 */
#include "base/animtask.h"

#include "base/clock.h"
#include "base/timesource.h"

TAnimTask::TAnimTask(TClock* clock) : mClock(clock)
{
	mNextTime = Now();
}

uint32_t TAnimTask::Now() const
{
	return mClock ? mClock->GetTime() : TTimeSource::ProgramMilliseconds();
}

uint32_t TAnimTask::SetDelay(uint32_t ms, bool repeat, bool fromNow, bool catchUp)
{
	mFromNow = fromNow;
	mCatchUp = catchUp;
	mInterval = repeat ? ms : 0;
	// A paused task's next time is all ones, which is no base to add to.
	if (fromNow || mPaused)
		mNextTime = Now() + ms;
	else
		mNextTime += ms;
	mPaused = false;
	return mInterval;
}

void TAnimTask::Pause()
{
	mPaused = true;
	mNextTime = 0xFFFFFFFFu;
	mDraw = false;
}

int32_t TAnimTask::GetTimeUntilReady() const
{
	if (mPaused)
		return -1;
	return int32_t(Now() - mNextTime);
}

void TAnimTask::SetClock(TClock* clock)
{
	if (mPaused) {
		mClock = clock;
		return;
	}
	// Negative when overdue; the clamp below keeps that lateness off the new clock.
	int32_t wait = int32_t(mNextTime - Now());
	mClock = clock;
	mNextTime = Now() + uint32_t(wait > 0 ? wait : 0);
}

bool TAnimTask::Ready(ETaskContext context)
{
	if (context == kDrawContext)
		return mDraw;
	if (mPaused)
		return false;
	return int32_t(Now() - mNextTime) >= 0;
}

bool TAnimTask::DoTask()
{
	uint32_t now = Now();
	if (int32_t(now - mNextTime) > kMaxLateness)
		mNextTime = now;

	for (;;) {
		// Set before Animate, so that a SetDelay or Pause made inside it stands. Catching up by
		// 100 from 1000 at now 1250 runs three times, ending at 1300.
		mNextTime = mFromNow ? now + mInterval : mNextTime + mInterval;
		if (!Animate())
			return false;
		// Animate may have paused or rescheduled the task; a paused task must not be run
		// again by the catch-up loop.
		if (mPaused || !mCatchUp || mInterval == 0 || int32_t(now - mNextTime) <= 0)
			return true;
	}
}
