#pragma once

#include <cstdint>
#include <string>

// A vector font of the "MVC4" format (extension ".mvec"), read from one block of memory and
// used in place.
//
// File layout (all integers little-endian, offsets in bytes from the start of the file):
//
//   offset      size    field
//   0           4       magic "MVC4"
//   4           2       glyph count N (u16)
//   6           6       free for the writer; never read
//   12          18 * N  glyph records, sorted by code point, ascending, no two equal
//   12 + 18N    rest    outline programs, one per glyph, addressed by the records
//
// Glyph record (18 bytes):
//
//   0   u32   code point (Unicode scalar value)
//   4   s16   left edge of the ink (minimum x)
//   6   s16   right edge of the ink (maximum x)
//   8   s16   top of the ink (minimum y; negative above the baseline)
//   10  s16   bottom of the ink (maximum y; positive below the baseline)
//   12  s16   advance width
//   14  u32   offset of the glyph's outline program from the start of the file
//
// Every s16 metric and every outline coordinate is fixed point with 7 fraction bits (value /
// 128 gives font units). The y axis points down, the baseline is y = 0, the pen origin x = 0.
//
// Outline program: one-byte opcodes, each followed by its operands; coordinates are s16
// fixed-point values, x before y.
//
//   1               start a new layer above the previous ones; colour numbers that follow
//                   count after the colours defined so far; both fill colours become 0
//   2  u8 n         first fill colour = n (plus the layer's colour base when n is not 0)
//   3  u8 n         second fill colour = n (likewise)
//   4  x y          move the pen without drawing
//   5  x y          straight edge from the pen to (x, y)
//   6  cx cy x y    quadratic curve from the pen with control point (cx, cy) to (x, y)
//   7  u8 r g b     define the next colour number (1, 2, ...) as an opaque colour
//   8               end of the program
//
// Opcode 0 and opcodes above 8 are invalid; the rasteriser stops at them, and at the end of
// the file's bytes.
//
// Load-time checks: a file shorter than its record table, or with a record whose program
// offset lies outside the file, is damaged and gives an empty font, like a wrong magic. An
// outline holding an invalid opcode is told (GetFlaw) but the font is kept.

// Share of a line's height above the ascent and below the descent; the font's ascent plus
// descent fills the rest (0.8) of a line.
extern float gLSTop;
extern float gLSBot;

class TMvecFont {
public:
	static constexpr int32_t kHeaderSize = 12;
	static constexpr int32_t kRecordSize = 18;

	// Takes ownership of a whole font file (allocated with array new) of size bytes. A null
	// pointer, a wrong magic or a damaged file gives an empty font: no glyphs, ascent and
	// descent 0.
	TMvecFont(unsigned char* data, uint32_t size);
	~TMvecFont();
	TMvecFont(TMvecFont const&) = delete;
	TMvecFont& operator=(TMvecFont const&) = delete;

	// Index of the glyph for a code point, or -1.
	int GetGlyphIndex(unsigned long codePoint) const;
	// The glyph's outline program; null for an index outside 0..N-1.
	unsigned char const* GetGlyphData(int index) const;
	// One past the last byte of the file: outline programs must not be read beyond it.
	unsigned char const* GetDataEnd() const { return mData ? mData + mSize : nullptr; }

	// Record metrics in font units; 0 for an index out of range.
	float GetGlyphMinX(int index) const;
	float GetGlyphMaxX(int index) const;
	float GetGlyphAdvance(int index) const;
	// The glyph's vertical fit factor; 1.0 for an index out of range.
	float GetGlyphScaleY(int index) const;

	float GetAscent() const { return mAscent; }
	float GetDescent() const { return mDescent; }
	// Extra space above (true) or below (false) the ink of a line, in font units.
	float GetLeading(bool above) const;
	// The share of a line that ascent plus descent fill (0.8).
	static float GetLinePercent();

	bool GetForceBold() const { return mForceBold; }
	float GetBoldScale() const { return mBoldScale; }

	int GetGlyphCount() const { return mGlyphCount; }
	// True when bytes were given but rejected (wrong magic, truncated table, bad offset).
	bool IsDamaged() const { return mDamaged; }
	// What was wrong with rejected bytes, in a few words; empty otherwise.
	std::string const& GetDamage() const { return mDamage; }
	// A font that is used but has a glyph whose outline holds an invalid opcode (a byte
	// changed in the file): where, in a few words; empty otherwise. Such a glyph is drawn up
	// to that byte, as the rasteriser stops there.
	std::string const& GetFlaw() const { return mFlaw; }

private:
	// Reads the s16 at byte offset within glyph index's record.
	int32_t RecordS16(int index, int offset) const;
	uint32_t RecordU32(int index, int offset) const;
	// Checks the layout; false, with what was wrong, for a file that must not be used.
	bool Validate(std::string* why) const;
	// The first invalid opcode of the outlines (see GetFlaw); empty when there is none.
	std::string FindFlaw() const;

	unsigned char* mData = nullptr;
	uint32_t mSize = 0;
	int mGlyphCount = 0;
	uint32_t* mCodes = nullptr;
	float* mFitFactors = nullptr;
	float mAscent = 0.0f;
	float mDescent = 0.0f;
	bool mForceBold = false;
	float mBoldScale = 1.0f;
	bool mDamaged = false;
	std::string mDamage;
	std::string mFlaw;
};
