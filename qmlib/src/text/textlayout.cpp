// Layout of a text graphic: the markup is applied run by run, runs are measured in the
// font's metrics (x in quarter pixels while laying out), lines are broken where the line
// breaker chooses (at blanks, soft hyphens or, inside an over-long word, at the overflowing
// character), and each line is anchored for its alignment. Also the queries on the laid-out
// lines.
#include "text/textgraphic.h"

#include <algorithm>
#include <cmath>

#include "text/fontdata.h"
#include "text/linebreaker.h"
#include "text/mvec.h"
#include "text/textline.h"
#include "text/textstate.h"

namespace {

constexpr uint32_t kLineFeed = 0x0A;
constexpr uint32_t kBlank = 0x20;
constexpr uint32_t kSoftHyphen = 0xAD;

// Rounded half away from zero; outside values saturate, NaN gives 0.
int32_t LayoutRoundHalf(double v)
{
	if (!(v == v))
		return 0;
	// The clamp comes first because converting a double outside the int32_t range is undefined.
	return int32_t(std::round(std::clamp(v, -2.0e9, 2.0e9)));
}

// Quarter pixels to the whole pixels runs store.
int32_t ToPixels(float x) { return LayoutRoundHalf(x) / 4; }

int32_t LayoutTrunc(double v)
{
	if (!(v == v))
		return 0;
	return int32_t(std::clamp(v, -2.0e9, 2.0e9));
}

} // namespace

// Walks the text once: each LayoutLine call starts at p and moves it to the start of the next
// line, so an empty text gives no lines. The fallback choice and the pending alignment live here
// because both carry over from line to line.
void TTextGraphic::RenderText()
{
	++mLayoutCount;
	mLines.clear();
	mState->Reset(mFontName, mLineHeight, mColor);
	TMvecFont* const fallback = GetFontData()->GetMvec(TFontData::kFallbackFile);
	bool useFallback = false;
	int32_t pendingAlign = -1;
	int64_t total = 0;
	int32_t p = 0;
	int32_t const length = int32_t(mText.length());
	while (p < length) {
		auto line = std::make_shared<TTextLine>();
		LayoutLine(*line, &p, length, fallback, &pendingAlign, &useFallback);
		total += line->mHeight;
		mLines.push_back(std::move(line));
	}
	mTotalHeight = int32_t(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));

	// Box height 100 and lines totalling 40, centred: anchor 50, offset -20, so the first line
	// starts at 30. The two stay apart because GetTextBounds scales the offset but not the anchor.
	if (mFlags & kVCenter) {
		mTextTop = mHeight / 2;
		mVerticalOffset = -float(mTotalHeight) / 2.0f;
	} else if (mFlags & kBottom) {
		mTextTop = mHeight;
		mVerticalOffset = -float(mTotalHeight);
	} else {
		mTextTop = 0;
		mVerticalOffset = 0.0f;
	}
}

// The outer loop makes runs; the inner loop extends one run until a tag, a line feed, a font
// switch, a soft hyphen, an overflow or the text's end closes it. Height and alignment are settled
// only after the line has ended, when its runs are final.
void TTextGraphic::LayoutLine(TTextLine& line, int32_t* pos, int32_t length, TMvecFont* fallback,
                              int32_t* pendingAlign, bool* useFallback)
{
	char const* const text = mText.c_str();
	int32_t p = *pos;

	float x = 0.0f;
	float overhang = 0.0f;
	float firstAdjust = 0.0f;
	bool first = true;
	bool previousItalic = false;
	float lineStartOutline = 0.0f;
	float currentOutline = 0.0f;
	int32_t pad = 0;
	bool lineEnded = false;
	bool alignEnded = false;
	bool lineHasChar = false;
	TLineBreaker breaker(p);
	float softWidth = 0.0f;
	// Where the run last ended to change between the preferred and the fallback font: never
	// twice at one character, so the two fonts cannot hand it back and forth.
	int32_t switchedAt = -1;

	while (!lineEnded && p < length) {
		TTextRun run(mState.get(), p, *useFallback ? fallback : nullptr);
		run.mStartX = ToPixels(x);
		float italicStep = 0.0f;
		if (run.mItalic != previousItalic) {
			// Entering italics adds a third of the descent, leaving them a third of the ascent: 12
			// quarter pixels of ascent give a step of 4, one pixel.
			italicStep = run.mScale / 3.0f *
				(run.mItalic ? run.mFont->GetDescent() : run.mFont->GetAscent());
			x += italicStep;
			previousItalic = run.mItalic;
		}
		bool content = false;
		bool runHasChar = false;
		bool keepRun = true;

		// An empty run at byte 0 gets mLast -1, which still differs from kOpen, so the loop ends.
		while (run.mLast == TTextRun::kOpen) {
			if (p >= length) {
				run.mLast = p - 1;
				break;
			}
			int consumed = 0;
			bool lineBreak = false;
			bool cursor = false;
			bool alignChanged = false;
			int tagPad = 0;
			int tab = 0;
			if (mState->ParseTag(text + p, &consumed, &lineBreak, &tagPad, &cursor, &alignChanged,
			                     &tab)) {
				run.mLast = p - 1;
				if (cursor) {
					run.mCursor = true;
					if (!runHasChar)
						x -= italicStep;
					content = true;
				}
				// Counting as content keeps the run's size, so a line with nothing but this tag is
				// as tall as its font.
				if (lineBreak) {
					content = true;
					lineEnded = true;
					pad = tagPad;
				}
				// The line ends even when nothing stands on it: a center tag at the start of the
				// text gives a first line of height 0.
				if (alignChanged) {
					lineEnded = true;
					alignEnded = true;
				}
				// Tabs count from the line's start, not from x: pos 50 arrives as 200 quarter
				// pixels and x becomes 200. Position 0 does nothing.
				if (tab != 0) {
					x = float(tab);
					run.mTab = tab;
				}
				p += consumed;
				break;
			}

			uint32_t code = 0;
			int32_t const charAt = p;
			int32_t const next = TTextState::NextChar(text, length, p, &code);
			if (code == kLineFeed) {
				// The line ends here; a final line feed stays in the last line's run.
				run.mLast = next >= length ? next - 1 : charAt - 1;
				content = true;
				p = next;
				lineEnded = true;
				break;
			}
			// Reported before the blank's width is added, so a line cut here ends at the text
			// before it.
			if (code == kBlank)
				breaker.Blank(charAt, next, x);
			// A fallback run ends once the preferred font has the character; p stays, so the next
			// run reads the same character again.
			if (run.mPreferredFont && switchedAt != charAt &&
			    run.mPreferredFont->GetGlyphIndex(code) >= 0) {
				run.mLast = charAt - 1;
				*useFallback = false;
				switchedAt = charAt;
				break;
			}
			int const glyph = run.mFont->GetGlyphIndex(code);
			if (glyph < 0 && !run.mPreferredFont && fallback && fallback != run.mFont &&
			    switchedAt != charAt && fallback->GetGlyphIndex(code) >= 0) {
				run.mLast = charAt - 1;
				*useFallback = true;
				switchedAt = charAt;
				break;
			}

			bool const soft = code == kSoftHyphen;
			bool const hadChar = lineHasChar;
			float const xBefore = x;
			float const overhangBefore = overhang;
			if (soft)
				softWidth = 0.0f;
			if (glyph >= 0) {
				float const advance = run.mFont->GetGlyphAdvance(glyph);
				float const right = run.mFont->GetGlyphMaxX(glyph);
				float const width = std::max(advance, right) * run.mScale;
				// x covers the last glyph's ink, and overhang gives back the excess when another
				// follows: at scale 1, advance 10 and right edge 12 move x by 12, and the next
				// glyph is added from 2 less.
				x = x + overhang + width;
				overhang = right > advance ? (advance - right) * run.mScale : 0.0f;
				if (soft)
					softWidth = width;
				if (first) {
					// Puts the first glyph's ink one pixel (4 quarters) in: at scale 1, a left
					// edge of 2 gives a shift of 2.
					firstAdjust = 4.0f - run.mScale * run.mFont->GetGlyphMinX(glyph);
					x += firstAdjust;
					lineStartOutline = run.mOutlineSize;
					first = false;
				}
				currentOutline = run.mOutlineSize;
			}
			p = next;

			// Outlines and one spare pixel must fit too: a box of 100 pixels allows 400 quarters,
			// of which outlines of 2 at both ends take 20.
			int32_t const w = LayoutRoundHalf((lineStartOutline + 1.0f + currentOutline) * 4.0 + x);
			if (int64_t(w) <= 4 * int64_t(mWidth)) {
				if (soft) {
					// Invisible and without width unless the line breaks here.
					run.mLast = charAt - 1;
					// x includes the hyphen's width here, for a line that ends at it. The index is
					// the one this run gets when it is pushed below.
					breaker.SoftHyphen(charAt, next, line.mRuns.size(), x);
					x -= softWidth;
					break;
				}
				content = true;
				runHasChar = true;
				lineHasChar = true;
				continue;
			}

			// The character does not fit: break the line.
			lineEnded = true;
			TLineBreaker::TBreak const cut =
				breaker.Break(line.mRuns, run, charAt, next, hadChar, mLegacyLineWrap);
			switch (cut.mKind) {
			case TLineBreaker::kAtSoftHyphen:
			case TLineBreaker::kAtBlank:
				// The next line goes on in the style of the run that ends this one.
				cut.mLastRun->mEndX = ToPixels(cut.mX);
				mState->mFontDepth = cut.mLastRun->mFontDepth;
				*useFallback = cut.mLastRun->mPreferredFont != nullptr;
				keepRun = cut.mKeepRun;
				// The scan may be well past the break, so x and p go back to it and the alignment
				// measures only what stays.
				x = cut.mX;
				p = cut.mNext;
				break;
			case TLineBreaker::kAfterChar:
				content = true;
				break;
			case TLineBreaker::kBeforeChar:
				x = xBefore;
				overhang = overhangBefore;
				p = charAt;
				break;
			}
			break;
		}

		if (keepRun) {
			run.mEndX = ToPixels(x);
			// A run closed before any character must not raise the line: a size 40 font tag
			// directly followed by a size 12 one adds nothing.
			if (!content) {
				run.mSize = 0;
				run.mBaseline = 0;
			}
			line.mRuns.push_back(run);
		}
	}

	// Only runs that stay on the line give it its height.
	for (TTextRun const& run : line.mRuns) {
		line.mHeight = std::max(line.mHeight, run.mSize);
		line.mBaseline = std::max(line.mBaseline, run.mBaseline);
	}
	line.mHeight += pad;
	int32_t const width = LayoutRoundHalf(x) / 4;
	int32_t const align = *pendingAlign != -1 ? *pendingAlign : int32_t(mFlags);
	if (align & kCenter) {
		line.mX = mWidth / 2;
		line.mXAdjust = -float(width) / 2.0f;
	} else if (align & kRight) {
		line.mX = mWidth - LayoutRoundHalf(currentOutline) - 1;
		line.mXAdjust = -float(width);
	} else {
		line.mX = LayoutRoundHalf(lineStartOutline);
		line.mXAdjust = 0.0f;
	}
	line.mXAdjust += firstAdjust / 4.0f + 0.5f;
	// Stored after this line is anchored, so the new alignment starts with the next line.
	if (alignEnded)
		*pendingAlign = mState->GetAlignment();
	*pos = p;
}

size_t TTextGraphic::FirstVisibleLine() const
{
	float const scroll = mScroll >= 0.0f ? mScroll : 0.0f; // NaN too
	// A scroll past the end gives the line count, so loops starting there do nothing, and the cast
	// sees only values in range.
	if (!(scroll < float(mLines.size())))
		return mLines.size();
	return size_t(scroll);
}

// Adds heights from the last line upwards until the box overflows. Five lines of 20 in a box of
// 50, unscaled and without spacing, sum to 20, 40, 60, so the result is 3. A last line too tall by
// itself gives the line count.
int TTextGraphic::GetMaxScroll(float scale, int extraSpacing) const
{
	float sum = 0.0f;
	for (int k = int(mLines.size()) - 1; k >= 0; --k) {
		sum += float(extraSpacing + mLines[size_t(k)]->mHeight) * scale;
		if (sum > float(mHeight))
			return k + 1;
	}
	return 0;
}

// The sides come from the lines in view, top and bottom from the whole text.
void TTextGraphic::GetTextBounds(TRect* rect, float scale)
{
	bool any = false;
	int32_t left = 0;
	int32_t right = 0;
	for (size_t i = FirstVisibleLine(); i < mLines.size(); ++i) {
		TTextLine const& line = *mLines[i];
		if (line.mRuns.empty())
			continue;
		double const base = double(scale) * line.mXAdjust;
		int32_t const l = LayoutTrunc(base + line.mRuns.front().mStartX * double(scale) + line.mX);
		int32_t const r = LayoutTrunc(base + line.mRuns.back().mEndX * double(scale) + line.mX);
		left = any ? std::min(left, l) : l;
		right = any ? std::max(right, r) : r;
		any = true;
	}
	rect->left = left;
	rect->right = right;
	rect->top = LayoutTrunc(double(scale) * mVerticalOffset) + mTextTop;
	rect->bottom = LayoutTrunc(rect->top + double(mTotalHeight) * scale);
}

str TTextGraphic::Pick(TPoint const& point, int extraSpacing)
{
	float y = float(mTextTop) + mVerticalOffset;
	for (size_t i = FirstVisibleLine(); i < mLines.size(); ++i) {
		TTextLine const& line = *mLines[i];
		// The spacing above a line belongs to it, so the bands meet without gaps: height 16 and
		// spacing 4 give -4 to 16, then 16 to 36.
		if (point.y >= y - float(extraSpacing) && point.y < y + float(line.mHeight)) {
			for (TTextRun const& run : line.mRuns) {
				float const start = float(LayoutTrunc(double(line.mX) + run.mStartX)) + line.mXAdjust;
				float const end = float(LayoutTrunc(double(line.mX) + run.mEndX)) + line.mXAdjust;
				if (point.x >= start && point.x < end)
					return run.mLinkId;
			}
		}
		y += float(extraSpacing + line.mHeight);
	}
	return str();
}

bool TTextGraphic::Rollover(TPoint const* point, int extraSpacing)
{
	str const id = point ? Pick(*point, extraSpacing) : str();
	if (id == mRolloverId)
		return false;
	mRolloverId = id;
	return true;
}
