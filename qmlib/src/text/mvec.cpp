/*
 * Turns a block of font bytes into glyph lookups and metrics without copying the outlines. The
 * constructor validates first, because the record readers do no bounds check of their own. It then
 * copies the code points for searching and derives ascent, descent and one fit factor per glyph.
 * The per-glyph getters check their index before touching a record.
 */
#include "text/mvec.h"

#include <algorithm>
#include <cstring>

#include "base/byteorder.h"

float gLSTop = 0.15f;
float gLSBot = 0.05f;

namespace {

int32_t MvecReadS16(unsigned char const* p) { return int16_t(LoadLE16(p)); }

constexpr uint32_t kCodeW = 87;
constexpr uint32_t kCodeUnderscore = 95;

// Ascent plus descent with the leading above and below, split into the boxes above and below
// the baseline that a glyph must fit.
struct TLineBoxes {
	float upper;
	float lower;
};

// Solves for the leading that takes up share of the whole line: with share 0.2, ink of 0.8 needs
// 0.8 * 0.2 / 0.8 = 0.2, a line of 1.0. The two shares must add up to less than 1.
float TotalLeading(float ascent, float descent)
{
	float const share = gLSTop + gLSBot;
	return (ascent + descent) * share / (1.0f - share);
}

} // namespace

TMvecFont::TMvecFont(unsigned char* data, uint32_t size) : mData(data), mSize(data ? size : 0)
{
	if (!mData)
		return;
	if (!Validate(&mDamage)) {
		// Nothing of a rejected file is ever read again.
		mDamaged = true;
		delete[] mData;
		mData = nullptr;
		mSize = 0;
		return;
	}

	int const count = int(LoadLE16(mData + 4));
	// Set before FindFlaw and GetGlyphIndex run, as both take their range from it.
	mGlyphCount = count;
	mFlaw = FindFlaw();
	mCodes = new uint32_t[count];
	mFitFactors = new float[count];
	for (int i = 0; i < count; ++i)
		mCodes[i] = RecordU32(i, 0);

	// The lookup searches mCodes, so it has to follow the loop that fills them. Tops are negative
	// above the baseline, hence the sign change: a record value of -96 gives an ascent of 0.75.
	int const w = GetGlyphIndex(kCodeW);
	if (w >= 0)
		mAscent = -float(RecordS16(w, 8)) / 128.0f;
	if (mAscent <= 0.0f && count > 0) {
		// Without a usable 'W' the tallest ASCII glyph stands in, so the line boxes and the
		// layout's division by ascent plus descent stay meaningful.
		int32_t top = 0;
		for (int i = 0; i < count; ++i) {
			if (mCodes[i] < 128)
				top = std::min(top, RecordS16(i, 8));
		}
		mAscent = -float(top) / 128.0f;
	}

	int32_t bottom = 0;
	for (int i = 0; i < count; ++i) {
		if (mCodes[i] < 128 && mCodes[i] != kCodeUnderscore)
			bottom = std::max(bottom, RecordS16(i, 10));
	}
	mDescent = float(bottom) / 128.0f;

	float const total = TotalLeading(mAscent, mDescent);
	float const share = gLSTop + gLSBot;
	// With shares 0.15 and 0.05, ascent 0.75 and descent 0.25 the total leading is 0.25, so the
	// upper box is 0.1875 + 0.75 = 0.9375 and the lower 0.0625 + 0.25 = 0.3125.
	TLineBoxes const boxes{gLSTop * total / share + mAscent, gLSBot * total / share + mDescent};
	for (int i = 0; i < count; ++i) {
		mFitFactors[i] = 1.0f;
		// A font without height has no boxes to fit into.
		if (boxes.upper <= 0.0f || boxes.lower <= 0.0f)
			continue;
		float const up = (-float(RecordS16(i, 8)) / 128.0f) / boxes.upper;
		float const down = (float(RecordS16(i, 10)) / 128.0f) / boxes.lower;
		// The larger overshoot decides: a glyph reaching 1.25 times its box gets 0.8. Glyphs that
		// fit keep 1 and are not enlarged.
		if (up > 1.0f || down > 1.0f)
			mFitFactors[i] = 1.0f / std::max(up, down);
	}
}

TMvecFont::~TMvecFont()
{
	delete[] mData;
	delete[] mCodes;
	delete[] mFitFactors;
}

bool TMvecFont::Validate(std::string* why) const
{
	if (mSize == 0) {
		*why = "the file is empty";
		return false;
	}
	// Compares no more bytes than there are, so a file holding just "MV" passes here and is
	// reported as cut short below.
	if (std::memcmp(mData, "MVC4", std::min<uint32_t>(mSize, 4)) != 0) {
		*why = "not an MVC4 vector font";
		return false;
	}
	if (mSize < uint32_t(kHeaderSize)) {
		*why = "cut short in its header";
		return false;
	}
	uint32_t const count = LoadLE16(mData + 4);
	uint64_t const tableEnd = uint64_t(kHeaderSize) + uint64_t(kRecordSize) * count;
	// Has to precede the offset loop, which reads records all the way up to tableEnd.
	if (tableEnd > mSize) {
		*why = "its table of " + std::to_string(count) + " glyphs needs " + std::to_string(tableEnd) +
		       " bytes, the file has " + std::to_string(mSize);
		return false;
	}
	for (uint32_t i = 0; i < count; ++i) {
		uint32_t const offset = LoadLE32(mData + kHeaderSize + kRecordSize * i + 14);
		if (offset >= mSize) {
			*why = "the outline of glyph " + std::to_string(i) + " starts at byte " +
			       std::to_string(offset) + ", past the end of the file (" + std::to_string(mSize) +
			       " bytes)";
			return false;
		}
	}
	return true;
}

std::string TMvecFont::FindFlaw() const
{
	// The operand bytes of each opcode (see the table above); a program may also end with the
	// file's bytes.
	static constexpr uint32_t kOperands[9] = {0, 0, 1, 1, 4, 4, 8, 3, 0};
	for (int i = 0; i < mGlyphCount; ++i) {
		uint32_t at = RecordU32(i, 14);
		while (at < mSize) {
			unsigned char const op = mData[at];
			if (op == 8)
				break;
			if (op == 0 || op > 8) {
				return "the outline of glyph " + std::to_string(i) + " holds the invalid opcode " +
				       std::to_string(op) + " at byte " + std::to_string(at);
			}
			// Steps over the opcode and its operands: a quadratic curve (6) moves on by 9 bytes.
			at += 1 + kOperands[op];
		}
	}
	return std::string();
}

int32_t TMvecFont::RecordS16(int index, int offset) const
{
	return MvecReadS16(mData + kHeaderSize + kRecordSize * index + offset);
}

uint32_t TMvecFont::RecordU32(int index, int offset) const
{
	return LoadLE32(mData + kHeaderSize + kRecordSize * index + offset);
}

// Binary search, which depends on the records being in ascending code point order. An empty font
// starts with hi at -1 and returns -1 at once.
int TMvecFont::GetGlyphIndex(unsigned long codePoint) const
{
	int lo = 0;
	int hi = mGlyphCount - 1;
	while (lo <= hi) {
		int const mid = (lo + hi) / 2;
		if (mCodes[mid] == codePoint)
			return mid;
		if (mCodes[mid] < codePoint)
			lo = mid + 1;
		else
			hi = mid - 1;
	}
	return -1;
}

unsigned char const* TMvecFont::GetGlyphData(int index) const
{
	if (index < 0 || index >= mGlyphCount)
		return nullptr;
	return mData + RecordU32(index, 14);
}

float TMvecFont::GetGlyphMinX(int index) const
{
	if (index < 0 || index >= mGlyphCount)
		return 0.0f;
	return float(RecordS16(index, 4)) / 128.0f;
}

float TMvecFont::GetGlyphMaxX(int index) const
{
	if (index < 0 || index >= mGlyphCount)
		return 0.0f;
	return float(RecordS16(index, 6)) / 128.0f;
}

float TMvecFont::GetGlyphAdvance(int index) const
{
	if (index < 0 || index >= mGlyphCount)
		return 0.0f;
	return float(RecordS16(index, 12)) / 128.0f;
}

float TMvecFont::GetGlyphScaleY(int index) const
{
	if (index < 0 || index >= mGlyphCount)
		return 1.0f;
	return mFitFactors[index];
}

// Uses the shares as they are at the call, while the fit factors were fixed in the constructor;
// changing gLSTop or gLSBot later does not update those factors.
float TMvecFont::GetLeading(bool above) const
{
	float const total = TotalLeading(mAscent, mDescent);
	float const share = gLSTop + gLSBot;
	return total * (above ? gLSTop : gLSBot) / share;
}

float TMvecFont::GetLinePercent() { return 1.0f - gLSTop - gLSBot; }
