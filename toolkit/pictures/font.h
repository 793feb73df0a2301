#pragma once

#include "base/str.h"

#include <memory>

class TTextGraphic;

namespace OvGUI {

// One of the toolkit's text styles: a framework text graphic of one font file, pixel height
// and colour, used to draw single lines of text and to measure them. The text graphic's box
// is 1000 by 1000 pixels, so a line never wraps.
//
// The colour is shared state: every user sets it right before drawing.
class Font {
public:
	Font();
	~Font();
	Font(Font const&) = delete;
	Font& operator=(Font const&) = delete;

	// Takes effect at the next loadVellumkitFont.
	void setHeightPix(int h) { heightPix = h; }
	int getHeightPix() const { return heightPix; }

	// file is a logical file name (the fonts folder already in front). Replaces any text
	// graphic made before.
	void loadVellumkitFont(str file);
	str getFontName() const { return fontName; }

	// Components 0 to 1. Ignored before loading.
	void setColour(double r, double g, double b, double a);

	// Kept for labels, which space their letters with it; drawing here does not apply it.
	void setKerning(float k);
	float getKerning() const { return float(kerning); }

	// Width in pixels of one line of text (0 before loading).
	int getStringWidth(str text);
	// (x, y) is the top-left of the line.
	void drawStringFromLeft(str text, int x, int y);
	void drawStringCentered(str text, int x1, int x2, int y);
	void drawStringFromRight(str text, int x, int y);

	// The framework object the font draws through, or null before loading.
	TTextGraphic* getTextGraphic() { return textGraphic.get(); }

private:
	std::unique_ptr<TTextGraphic> textGraphic;
	int heightPix = 10;
	str fontName;
	int kerning = 0;
};

} // namespace OvGUI
