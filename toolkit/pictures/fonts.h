#pragma once

#include <memory>
#include <vector>

#include "base/str.h"
#include "toolkit/pictures/font.h"

namespace OvGUI {

// The six toolkit fonts, made on first use from the two vector fonts of the fonts folder:
//   0 "ar.mvec" 17 px  "normal" (and any name not listed here)
//   1 "ar.mvec" 14 px  "smaller"
//   2 "ar.mvec" 20 px  "bigger"
//   3 "br.mvec" 43 px  "title_font", "button_font"
//   4 "br.mvec" 30 px  "subtitle_font"
//   5 "br.mvec" 20 px  (by index only)
// All start black and opaque. Names are matched exactly, case included.
//
// Main thread only.
class Fonts {
public:
	static constexpr int kFontCount = 6;

	static Fonts* instance();
	// The manager calls this at shut-down.
	static void deleteInstance();

	// An index outside 0..5 gives font 0 (logged), like an unknown name.
	Font* getFont(int index);
	Font* getFont(str name);

private:
	Fonts();
	~Fonts();
	friend std::default_delete<Fonts>;
	Fonts(Fonts const&) = delete;
	Fonts& operator=(Fonts const&) = delete;

	std::vector<std::unique_ptr<Font>> fonts;
	static std::unique_ptr<Fonts> sInstance;
};

} // namespace OvGUI
