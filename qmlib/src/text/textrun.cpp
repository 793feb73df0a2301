/*
 * Freezes the text state's current style into a run when the run is opened, so tags parsed later
 * affect only the runs made after them, and derives scale and baseline from the chosen font's
 * metrics.
 */
#include "text/textrun.h"

#include <algorithm>
#include <cmath>

#include "text/fontdata.h"
#include "text/mvec.h"
#include "text/textgraphic.h"
#include "text/textstate.h"

TTextRun::TTextRun(TTextState* state, int start, TMvecFont* fallback)
{
	TTextState::TFontEntry const& top = state->GetFont();
	TMvecFont* font = TTextGraphic::GetFontData()->GetMvec(top.mFace);
	if (fallback) {
		mPreferredFont = font;
		font = fallback;
	}
	mFont = font;
	mSize = top.mSize;
	float const height = font->GetAscent() + font->GetDescent();
	// An empty font has no height to divide by: its runs take no space.
	mScale = height > 0.0f ? TMvecFont::GetLinePercent() * float(mSize) * 4.0f / height : 0.0f;
	float const baseline = mScale * (font->GetAscent() + font->GetLeading(true));
	// Casting a float outside the int32_t range is undefined, hence the clamp; infinity and NaN
	// give 0.
	mBaseline = std::isfinite(baseline) ? int32_t(std::clamp(baseline, -1e9f, 1e9f)) : 0;
	mColor = top.mColor;
	mBold = state->mBold;
	mItalic = state->mItalic;
	mUnderline = state->mUnderline;
	mFirst = start;
	mLast = kOpen;
	mLinkId = state->mLinkId;
	mLinkColor = state->mLinkColor;
	mOutlineSize = state->mOutlineSize;
	mOutlineColor = state->mOutlineColor;
	mFontDepth = state->mFontDepth;
}
