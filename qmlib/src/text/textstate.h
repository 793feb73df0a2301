#pragma once

#include <cstdint>

#include "base/color.h"
#include "base/str.h"

// The markup state of one text graphic while its text is laid out: the font stack, the
// styles, the alignment stack, the link and the outline in effect. Tags in the text change
// it through ParseTag.
//
// Markup: a tag runs from "<" to the next ">". Blanks outside quotes are dropped and letters
// lower-cased, except from each "=" up to the next blank; a tag is at most kMaxTag bytes
// after that (the rest of a longer tag is laid out as text). Tag names match by prefix in the
// order below, so "<bold>" is "b" and "<abc>" is "a":
//
//   br [pad]  /p  a [id color]  /a  b /b  i /i  u /u  cursor  center left right
//   /center /left /right  font [size color face]  /font  outline [color size]  /outline
//   tab [pos]
//
// Font sizes are held to kMaxFontSize pixels either way, without a log line.
//
// Anything else is consumed and ignored. Attribute values are quoted ('...' or "...");
// colours are hexadecimal with an optional "#": RRGGBB, or RRGGBBAA for "font".
class TTextState {
public:
	static constexpr int32_t kStackSize = 32;
	static constexpr int32_t kMaxTag = 128;
	// Integer attributes (sizes, pads, tab positions) are held to this magnitude, so that
	// the layout's arithmetic on them cannot overflow.
	static constexpr int32_t kMaxAttributeValue = 100000;
	// Outline sizes in pixels.
	static constexpr float kMaxOutline = 256.0f;
	// Font sizes in pixels, from "font" tags and from the graphic's own line height, are held
	// to this magnitude: a larger glyph shows nothing useful on any screen or texture, and the
	// rasteriser's work and the bold band's width grow with the size.
	static constexpr int32_t kMaxFontSize = 512;

	struct TFontEntry {
		str mFace;
		int32_t mSize = 16;
		TColor mColor;
	};

	TTextState();

	// Back to the graphic's own font, line height and colour, nothing else in effect.
	void Reset(str face, int32_t size, TColor const& color);

	// When text starts with a complete tag: applies it, sets the out-values it concerns and
	// answers true with consumed = the tag's length in bytes. tab is set to 0 on every call
	// and to the position in quarter pixels by a tab tag with "pos".
	bool ParseTag(char const* text, int* consumed, bool* lineBreak, int* pad, bool* cursor,
	              bool* alignChanged, int* tab);

	// Copies an attribute's quoted value out of a tag (as ParseTag's buffer holds it) into
	// value, which has room for kMaxTag + 1 bytes; false when the attribute or a quote is
	// missing.
	static bool GetAttribute(char const* tag, char const* name, char* value);

	// Decodes the character at index p of text (length bytes): UTF-8 by its lead byte, never
	// past the end, a backslash taking the following character literally. Returns the index
	// after it; code is the character (U+FFFD for a sequence cut short by the end).
	static int32_t NextChar(char const* text, int32_t length, int32_t p, uint32_t* code);

	// The top entries. Stack depths count every nested tag; storage holds kStackSize
	// entries, and tags nested deeper leave the top entry as it is until they are closed.
	TFontEntry const& GetFont() const { return mFonts[FontSlot()]; }
	int32_t GetAlignment() const { return mAlign[AlignSlot()]; }

	TFontEntry mFonts[kStackSize];
	int32_t mFontDepth = 0;
	bool mBold = false;
	bool mItalic = false;
	bool mUnderline = false;
	int32_t mAlign[kStackSize];
	int32_t mAlignDepth = 0;
	str mLinkId;
	TColor mLinkColor;
	float mOutlineSize = 0.0f;
	TColor mOutlineColor;

private:
	int32_t FontSlot() const { return mFontDepth < kStackSize ? mFontDepth : kStackSize - 1; }
	int32_t AlignSlot() const { return mAlignDepth < kStackSize ? mAlignDepth : kStackSize - 1; }
	void PushAlignment(int32_t alignment);
	void PopAlignment();
};
