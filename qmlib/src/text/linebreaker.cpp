/*
 * Records a line's latest blank and soft hyphen and turns them into a break on overflow. Break
 * trims the runs and sets where the last one ends, leaving the recorded positions as they are.
 */
#include "text/linebreaker.h"

void TLineBreaker::Blank(int32_t at, int32_t next, float x)
{
	mBlankAt = at;
	mBlankNext = next;
	mXAtBlank = x;
	mSoftAt = -1;
}

void TLineBreaker::SoftHyphen(int32_t at, int32_t next, size_t run, float x)
{
	mSoftAt = at;
	mSoftNext = next;
	mSoftRun = run;
	mXAtSoft = x;
}

TLineBreaker::TBreak TLineBreaker::Break(std::vector<TTextRun>& runs, TTextRun& current,
                                         int32_t at, int32_t next, bool lineHadChar,
                                         bool legacyWrap) const
{
	TBreak cut;
	if (mSoftAt >= 0 && mSoftRun < runs.size()) {
		runs.erase(runs.begin() + std::ptrdiff_t(mSoftRun + 1), runs.end());
		cut.mKind = kAtSoftHyphen;
		cut.mLastRun = &runs[mSoftRun];
		// The hyphen stays in the run: for one at [5, 7) mLast becomes 6 and the next line starts
		// at 7.
		cut.mLastRun->mLast = mSoftNext - 1;
		cut.mKeepRun = false;
		cut.mX = mXAtSoft;
		cut.mNext = mSoftNext;
		current.mLast = at - 1;
		return cut;
	}
	if (mXAtBlank != 0.0f) {
		// The blank lies in the run being laid out or in a finished one; a blank in a run
		// that was dropped gives no break.
		if (mBlankAt >= current.mFirst) {
			cut.mLastRun = &current;
		} else {
			for (size_t i = runs.size(); i-- > 0;) {
				if (runs[i].mFirst <= mBlankAt && runs[i].mLast >= mBlankAt) {
					runs.erase(runs.begin() + std::ptrdiff_t(i + 1), runs.end());
					cut.mLastRun = &runs[i];
					cut.mKeepRun = false;
					break;
				}
			}
		}
		if (cut.mLastRun) {
			cut.mKind = kAtBlank;
			cut.mLastRun->mLast = mBlankAt - 1;
			// While mKeepRun is true, mLastRun is current, and this would undo the cut at the
			// blank.
			if (!cut.mKeepRun)
				current.mLast = at - 1;
			cut.mX = mXAtBlank;
			cut.mNext = mBlankNext;
			return cut;
		}
	}
	// For a character at [8, 9) the run ends at 8 when it stays, at 7 when it moves down.
	if (legacyWrap || !lineHadChar) {
		cut.mKind = kAfterChar;
		current.mLast = next - 1;
	} else {
		cut.mKind = kBeforeChar;
		current.mLast = at - 1;
	}
	return cut;
}
