/*
 * Turns markup into the current style and bytes into characters for the layout. ParseTag is tried
 * first at each position: it copies a tag into a small buffer, changes the style fields or the
 * font and alignment stacks, and reports through its out-parameters what the layout must act on
 * itself, such as line breaks and tabs. Where it finds no tag, NextChar decodes one character.
 * Reset has to come before each layout, since it sets the bottom font entry that later font tags
 * inherit from.
 */
#include "text/textstate.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include "base/hexdigit.h"

namespace {

// The tag names in matching order: a longer name sharing its start with a shorter one must
// come first ("br" before "b").
enum ETag {
	kBr, kEndP, kLink, kEndLink, kBold, kEndBold, kItalic, kEndItalic, kUnderline,
	kEndUnderline, kCursor, kCenter, kLeft, kRight, kEndCenter, kEndLeft, kEndRight, kFont,
	kEndFont, kOutline, kEndOutline, kTab, kUnknown
};

struct TTagName {
	char const* mName;
	ETag mTag;
};

constexpr TTagName kTags[] = {
	{"br", kBr}, {"/p", kEndP}, {"a", kLink}, {"/a", kEndLink}, {"b", kBold}, {"/b", kEndBold},
	{"i", kItalic}, {"/i", kEndItalic}, {"u", kUnderline}, {"/u", kEndUnderline},
	{"cursor", kCursor}, {"center", kCenter}, {"left", kLeft}, {"right", kRight},
	{"/center", kEndCenter}, {"/left", kEndLeft}, {"/right", kEndRight}, {"font", kFont},
	{"/font", kEndFont}, {"outline", kOutline}, {"/outline", kEndOutline}, {"tab", kTab},
};

// Only the start has to match, because ParseTag drops blanks outside quotes: a font tag with a
// size attribute arrives as fontsize= and so on.
ETag MatchTag(char const* name)
{
	for (TTagName const& t : kTags) {
		if (std::strncmp(name, t.mName, std::strlen(t.mName)) == 0)
			return t.mTag;
	}
	return kUnknown;
}

// The hexadecimal number after an optional "#"; digits counts the digits read.
uint32_t ReadHex(char const* value, int* digits)
{
	if (*value == '#')
		++value;
	uint32_t v = 0;
	*digits = 0;
	for (; HexDigitValue(*value) >= 0; ++value, ++*digits)
		v = (v << 4) | uint32_t(HexDigitValue(*value));
	return v;
}

TColor RgbColor(uint32_t v)
{
	return TColor(float((v >> 16) & 0xFF) / 255.0f, float((v >> 8) & 0xFF) / 255.0f,
	              float(v & 0xFF) / 255.0f, 1.0f);
}

// An integer attribute, held within the range the layout can compute with.
int32_t ToInt(char const* value)
{
	int32_t n = str(value).to_int();
	return std::clamp(n, -TTextState::kMaxAttributeValue, TTextState::kMaxAttributeValue);
}

// A number attribute in pixels ("C" number format, whatever the locale).
float ToFloat(char const* value)
{
	char const* end = value + std::strlen(value);
	// from_chars does not skip leading blanks itself. It stops at the first character that is not
	// part of the number, so "2px" reads as 2.
	while (value < end && *value == ' ')
		++value;
	float f = 0.0f;
	if (std::from_chars(value, end, f).ec != std::errc())
		return 0.0f;
	return f; // callers clamp (NaN included)
}

// A font size, held within the sizes the rasteriser draws.
int32_t ToFontSize(int32_t size)
{
	return std::clamp(size, -TTextState::kMaxFontSize, TTextState::kMaxFontSize);
}

} // namespace

TTextState::TTextState()
{
	std::fill(std::begin(mAlign), std::end(mAlign), -1);
}

void TTextState::Reset(str face, int32_t size, TColor const& color)
{
	// Resetting the bottom entries is enough: higher ones are written when a tag pushes them.
	mFontDepth = 0;
	mFonts[0].mFace = face;
	mFonts[0].mSize = ToFontSize(size);
	mFonts[0].mColor = color;
	mBold = mItalic = mUnderline = false;
	mAlignDepth = 0;
	mAlign[0] = -1;
	mLinkId = str();
	mLinkColor = TColor();
	mOutlineSize = 0.0f;
	mOutlineColor = TColor();
}

void TTextState::PushAlignment(int32_t alignment)
{
	// The depth goes on counting when the stack is full, though nothing is stored, so that closing
	// tags still pair with their opening ones.
	++mAlignDepth;
	if (mAlignDepth < kStackSize)
		mAlign[mAlignDepth] = alignment;
}

void TTextState::PopAlignment()
{
	if (mAlignDepth > 0)
		--mAlignDepth;
}

// Only tab is cleared here; the other out-parameters are written just when they apply, so the
// caller must initialise them. On false nothing was consumed and the style is unchanged.
bool TTextState::ParseTag(char const* text, int* consumed, bool* lineBreak, int* pad,
                          bool* cursor, bool* alignChanged, int* tab)
{
	*tab = 0;
	if (!text || text[0] != '<')
		return false;

	char tag[kMaxTag + 1];
	int32_t copied = 0;
	// Counts source bytes, dropped blanks included, and so gives the length to skip; copied counts
	// only what is kept in tag.
	int32_t scanned = 0;
	bool keepCase = false;
	bool inQuotes = false;
	for (;;) {
		char const c = text[scanned];
		if (c == '\0')
			return false; // no closing ">": the "<" is an ordinary character
		++scanned;
		// Names are lowered for matching but values keep their case: ID="Home" becomes id="Home".
		if (c == '=')
			keepCase = true;
		else if (c == ' ')
			keepCase = false;
		if (c == ' ' && !inQuotes)
			continue;
		if (c == '"' || c == '\'')
			inQuotes = !inQuotes;
		tag[copied++] = keepCase ? c : char(std::tolower(static_cast<unsigned char>(c)));
		// A tag that fills the buffer is cut here, and the bytes after the cut are read as
		// ordinary text.
		if (c == '>' || copied == kMaxTag)
			break;
	}
	tag[copied] = '\0';

	char value[kMaxTag + 1];
	auto has = [&](char const* name) { return GetAttribute(tag, name, value); };
	TFontEntry const& top = GetFont();

	switch (MatchTag(tag + 1)) {
	case kBr:
		*lineBreak = true;
		if (has("pad"))
			*pad = ToInt(value);
		break;
	case kEndP:
		*lineBreak = true;
		break;
	case kLink:
		if (has("id"))
			mLinkId = value;
		if (has("color")) {
			int digits = 0;
			mLinkColor = RgbColor(ReadHex(value, &digits));
		} else {
			mLinkColor = top.mColor;
		}
		break;
	case kEndLink:
		mLinkId = str();
		mLinkColor = top.mColor;
		break;
	case kBold: mBold = true; break;
	case kEndBold: mBold = false; break;
	case kItalic: mItalic = true; break;
	case kEndItalic: mItalic = false; break;
	case kUnderline: mUnderline = true; break;
	case kEndUnderline: mUnderline = false; break;
	case kCursor:
		*cursor = true;
		break;
	case kCenter:
	case kLeft:
	case kRight: {
		ETag const t = MatchTag(tag + 1);
		// The values agree with the graphic's flags, 1 for centre and 2 for right, so the layout
		// tests both with the same masks.
		PushAlignment(t == kCenter ? 1 : t == kLeft ? 0 : 2);
		*alignChanged = true;
		break;
	}
	case kEndCenter:
	case kEndLeft:
	case kEndRight:
		PopAlignment();
		*alignChanged = true;
		break;
	case kFont: {
		// Starts as a copy of the enclosing entry, so attributes the tag does not name are
		// inherited.
		TFontEntry entry = top;
		if (has("size"))
			entry.mSize = ToFontSize(ToInt(value));
		if (has("color")) {
			int digits = 0;
			uint32_t const v = ReadHex(value, &digits);
			// Eight digits carry alpha last: 80FF0040 gives red 128/255, green 1, blue 0 and alpha
			// 64/255.
			if (digits == 8) {
				entry.mColor = TColor(float(v >> 24) / 255.0f, float((v >> 16) & 0xFF) / 255.0f,
				                      float((v >> 8) & 0xFF) / 255.0f, float(v & 0xFF) / 255.0f);
			} else {
				entry.mColor = RgbColor(v);
				entry.mColor.a = 1.0f;
			}
		}
		if (has("face"))
			entry.mFace = value;
		++mFontDepth;
		if (mFontDepth < kStackSize)
			mFonts[mFontDepth] = entry;
		break;
	}
	case kEndFont:
		if (mFontDepth > 0)
			--mFontDepth;
		break;
	case kOutline: {
		if (has("color")) {
			int digits = 0;
			mOutlineColor = RgbColor(ReadHex(value, &digits));
		}
		float size = has("size") ? ToFloat(value) : 2.0f;
		// Written as a negation so that NaN becomes 0 as well.
		if (!(size >= 0.0f))
			size = 0.0f;
		mOutlineSize = std::min(size, kMaxOutline);
		break;
	}
	case kEndOutline:
		mOutlineSize = 0.0f;
		mOutlineColor = TColor();
		break;
	case kTab:
		// The layout counts x in quarter pixels, so pos 50 becomes 200.
		if (has("pos"))
			*tab = ToInt(value) * 4;
		break;
	// Still consumed, so an unknown tag vanishes from the text.
	case kUnknown:
		break;
	}
	*consumed = int(scanned);
	return true;
}

// Finds the first place where the name occurs in the tag and takes the quoted text after it, so a
// value without quotes counts as absent. The value buffer needs kMaxTag + 1 bytes and is left
// alone on false.
bool TTextState::GetAttribute(char const* tag, char const* name, char* value)
{
	char const* at = std::strstr(tag, name);
	if (!at)
		return false;
	char const* open = std::strchr(at, '"');
	if (!open)
		open = std::strchr(at, '\'');
	if (!open)
		return false;
	char const* close = std::strchr(open + 1, '"');
	if (!close)
		close = std::strchr(open + 1, '\'');
	if (!close)
		return false;
	// The tag holds at most kMaxTag bytes, so the value always fits.
	size_t const n = std::min<size_t>(size_t(close - open - 1), kMaxTag);
	std::memcpy(value, open + 1, n);
	value[n] = '\0';
	return true;
}

int32_t TTextState::NextChar(char const* text, int32_t length, int32_t p, uint32_t* code)
{
	if (p >= length) {
		*code = 0;
		return length;
	}
	// A backslash makes the next character literal: ParseTag sees the backslash instead of "<" and
	// declines, and the "<" is then returned as text. At the very end it stands for itself.
	if (text[p] == '\\' && p + 1 < length)
		++p;
	unsigned char const lead = static_cast<unsigned char>(text[p]);
	int32_t n = 1;
	uint32_t c = lead;
	if (lead >= 0xF0) {
		n = 4;
		c = lead & 0x07;
	} else if (lead >= 0xE0) {
		n = 3;
		c = lead & 0x0F;
	} else if (lead >= 0xC0) {
		n = 2;
		c = lead & 0x1F;
	}
	if (n > length - p) {
		// A sequence cut short by the end of the text: the bytes that remain are one
		// unknown character.
		*code = 0xFFFD;
		return length;
	}
	// Each further byte adds six bits: C3 A9 starts with 3 and gives 3 * 64 + 0x29 = 0xE9.
	for (int32_t i = 1; i < n; ++i)
		c = (c << 6) | (static_cast<unsigned char>(text[p + i]) & 0x3F);
	*code = c;
	return p + n;
}
