#pragma once

#include <cstdint>

#include "base/color.h"
#include "base/str.h"

class TMvecFont;
class TTextState;

// A stretch of laid-out text in one style. x positions are whole pixels from the line's
// origin; the baseline is in quarter pixels below the line top.
class TTextRun {
public:
	// Marks a run whose end is not found yet.
	static constexpr int32_t kOpen = -2;

	// A new open run at byte index start in the state's current style; with a fallback font
	// the run draws with it and remembers the state's font as the preferred one.
	TTextRun(TTextState* state, int start, TMvecFont* fallback);

	TMvecFont* mFont = nullptr;
	// Quarter pixels per font unit.
	float mScale = 0.0f;
	// Pixels; 0 for a run without content.
	int32_t mSize = 0;
	int32_t mBaseline = 0;
	TMvecFont* mPreferredFont = nullptr;
	TColor mColor;
	bool mBold = false;
	bool mItalic = false;
	bool mUnderline = false;
	bool mCursor = false;
	// Byte indices of the first and last character; last may be first - 1 (empty run).
	int32_t mFirst = 0;
	int32_t mLast = kOpen;
	int32_t mStartX = 0;
	int32_t mEndX = 0;
	str mLinkId;
	TColor mLinkColor;
	float mOutlineSize = 0.0f;
	TColor mOutlineColor;
	// Quarter pixels; 0 = none.
	int32_t mTab = 0;
	int32_t mFontDepth = 0;
};
