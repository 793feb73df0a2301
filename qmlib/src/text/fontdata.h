#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "base/str.h"

class TMvecFont;

// The font cache: each font name is loaded once and kept until the cache is destroyed. The
// platform holds the program's one cache; tests construct their own.
//
// A name is opened through the file layer. When it cannot be opened, "fonts/default.mvec"
// stands in, and when that is missing too, the built-in default font; the name is then
// stored with the stand-in (the one font kept for "fonts/default.mvec" itself), so the file
// system is not searched again for it. The name "__DEFAULT" always gives the built-in font
// without touching the file system.
//
// A file that opens but is damaged or too large gives an empty font (its text is drawn in
// the fallback font) and exactly one error line naming the file and what was wrong.
class TFontData {
public:
	static constexpr char const kDefaultName[] = "__DEFAULT";
	static constexpr char const kFallbackFile[] = "fonts/default.mvec";
	// Font files above this size are not read (a real font is a few hundred kilobytes).
	static constexpr int64_t kMaxFontFileSize = 64 * 1024 * 1024;

	TFontData();
	~TFontData();
	TFontData(TFontData const&) = delete;
	TFontData& operator=(TFontData const&) = delete;

	// The font for a name, loaded on first use. Never null (a damaged file gives an empty
	// font).
	TMvecFont* GetMvec(str name);

private:
	// A font over a copy of the built-in font's bytes.
	static TMvecFont* MakeDefaultFont();
	// The whole file as a font; null when it cannot be opened.
	static TMvecFont* LoadFile(str name);
	// The font of the fallback file when that file could be opened (read once, kept under its
	// own name, so a damaged one is reported once); null otherwise.
	TMvecFont* OpenedFallback();

	std::map<str, std::unique_ptr<TMvecFont>> mFonts;
	// Names that could not be opened, with the font standing in for them (owned above).
	std::map<str, TMvecFont*> mStandIns;
	// Whether the entry of the fallback file holds that file (not the built-in font).
	bool mFallbackOpened = false;
};
