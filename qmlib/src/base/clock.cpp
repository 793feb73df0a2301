#include "base/clock.h"

#include "base/timesource.h"

void TClock::Start()
{
	if (!mPaused)
		return;
	mPaused = false;
	uint32_t now = TTimeSource::ProgramMilliseconds();
	if (!mStarted) {
		mStarted = true;
		mStartTime = now;
		mTimeAtPause = 0;
		mPausedTotal = 0;
		return;
	}
	// Choose the paused total so that the clock reads the time at pause right now.
	mPausedTotal = now - mStartTime - mTimeAtPause;
}

bool TClock::Pause()
{
	if (mPaused)
		return true;
	mTimeAtPause = GetTime();
	mPaused = true;
	return false;
}

void TClock::Reset()
{
	mStartTime = TTimeSource::ProgramMilliseconds();
	mTimeAtPause = 0;
	mPausedTotal = 0;
	mPaused = true;
}

uint32_t TClock::GetTime() const
{
	if (mPaused)
		return mTimeAtPause;
	return TTimeSource::ProgramMilliseconds() - mStartTime - mPausedTotal;
}
