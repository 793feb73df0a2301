#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/textrun.h"

// Where a line of a text graphic breaks when a character does not fit the box. The layout
// tells the breaker of each break opportunity it passes; on an overflow the breaker picks,
// in this order:
//   - after the last soft hyphen that follows the last blank: the run before the hyphen
//     ends the line and draws it as a hyphen;
//   - before the last blank, which is dropped (a blank at the very start of the line, with
//     the pen still at 0, is no opportunity);
//   - inside the word: before the overflowing character, or after it when nothing precedes
//     it on the line (the line would never end otherwise) or when legacy wrapping is on.
// Positions are byte indices into the text; pen positions are quarter pixels.
class TLineBreaker {
public:
	enum EKind {
		kAtSoftHyphen,
		kAtBlank,
		kAfterChar,  // the overflowing character stays on this line
		kBeforeChar, // the overflowing character starts the next line
	};

	struct TBreak {
		EKind mKind = kBeforeChar;
		// kAtSoftHyphen and kAtBlank only: the run that now ends the line (the style of the
		// next line carries on from it), whether the run being laid out stays on the line,
		// the pen at the end of the line and where the next line starts.
		TTextRun* mLastRun = nullptr;
		bool mKeepRun = true;
		float mX = 0.0f;
		int32_t mNext = 0;
	};

	// A line starting at byte index lineStart.
	explicit TLineBreaker(int32_t lineStart) : mBlankAt(lineStart), mBlankNext(lineStart) {}

	// A blank at [at, next) with the pen at x before it; a soft hyphen before it no longer
	// counts.
	void Blank(int32_t at, int32_t next, float x);
	// A soft hyphen at [at, next) that fitted; the run that ends before it becomes the line's
	// run number `run`, and x is the pen after the hyphen's width.
	void SoftHyphen(int32_t at, int32_t next, size_t run, float x);

	// Breaks the line for the character at [at, next) that does not fit. runs are the line's
	// finished runs, cut back when the break lies in one of them; current is the run being
	// laid out. Sets the last character of the run that ends the line (and of current when
	// it ends here); lineHadChar tells whether a character came before on the line.
	TBreak Break(std::vector<TTextRun>& runs, TTextRun& current, int32_t at, int32_t next,
	             bool lineHadChar, bool legacyWrap) const;

private:
	int32_t mBlankAt;
	int32_t mBlankNext;
	float mXAtBlank = 0.0f;
	int32_t mSoftAt = -1;
	int32_t mSoftNext = -1;
	size_t mSoftRun = 0;
	float mXAtSoft = 0.0f;
};
