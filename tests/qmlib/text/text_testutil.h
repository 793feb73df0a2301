#pragma once

// Fonts with simple metrics for the text layout and drawing tests, installed as memory
// files in a font cache of the test's own.
//
// "fonts/t.mvec": the printable ASCII characters and the soft hyphen, each a box of 16 x 50
// units with an advance of 20; ascent 64, descent 16. At a line height of 20 pixels a font
// unit is 0.8 quarter pixels, so every character advances 4 pixels.
// "fonts/default.mvec" (the fallback): the same, plus U+263A with an advance of 40.

#include <memory>
#include <vector>

#include "files/file.h"
#include "text/fontdata.h"
#include "text/textgraphic.h"
#include "qmlib/text/mvec_testutil.h"

namespace texttest {

using namespace mvectest;

inline Bytes TestFont(bool withSmiley)
{
	std::vector<Glyph> glyphs;
	auto add = [&](uint32_t code, float advance) {
		Glyph g{code, 0, Fx(16), Fx(-64), Fx(16), Fx(advance)};
		g.program = code == ' ' ? Bytes{8} : Program().Fill(1).Rect(0, -50, 16, 0).End().bytes;
		if (code == 'W' || code == 'g') // the ascent and descent of the line boxes
			g.program = Program().Fill(1).Rect(0, -64, 16, 16).End().bytes;
		glyphs.push_back(g);
	};
	for (uint32_t c = 0x20; c < 0x7F; ++c)
		add(c, 20);
	add(0xAD, 20);
	if (withSmiley)
		add(0x263A, 40);
	return BuildFont(glyphs);
}

// Installs the two fonts and a font cache of its own for the graphics; undoes it at the end.
class TTextFonts {
public:
	TTextFonts() : mMain(TestFont(false)), mFallback(TestFont(true))
	{
		TFile::ShutDownFileSystem();
		TFile::AddMemoryFile("fonts/t.mvec", mMain.data(), uint32_t(mMain.size()));
		TFile::AddMemoryFile("fonts/default.mvec", mFallback.data(), uint32_t(mFallback.size()));
		mFonts = std::make_unique<TFontData>();
		TTextGraphic::SetFontData(mFonts.get());
	}
	~TTextFonts()
	{
		TTextGraphic::SetFontData(nullptr);
		mFonts.reset();
		TFile::ShutDownFileSystem();
	}

	TFontData* Fonts() { return mFonts.get(); }

private:
	Bytes mMain;
	Bytes mFallback;
	std::unique_ptr<TFontData> mFonts;
};

} // namespace texttest
