/*
 * Draws and measures single lines of text through one text graphic, which is made on load and
 * reused for each string. Centred and right-aligned drawing measure the text first and then draw
 * it from the left edge they work out.
 */
#include "toolkit/pictures/font.h"

#include "base/color.h"
#include "base/rect.h"
#include "text/textgraphic.h"
#include "base/vec.h"
#include "toolkit/core/manager.h"
#include "toolkit/files/utils.h"

namespace OvGUI {

namespace {

// The text graphic's box: wide and tall enough that one line never wraps.
constexpr unsigned int kTextBoxSide = 1000;

} // namespace

Font::Font() = default;

// Defined here, where TTextGraphic is a complete type, as the unique_ptr needs to delete it.
Font::~Font() = default;

void Font::loadVellumkitFont(str file)
{
	fontName = file;
	// The new graphic starts white, so a colour set before is lost.
	textGraphic.reset();
	textGraphic = TTextGraphic::Create("", kTextBoxSide, kTextBoxSide, 0, file.c_str(),
	                                   unsigned(heightPix > 0 ? heightPix : 1),
	                                   TColor(1, 1, 1, 1));
}

void Font::setColour(double r, double g, double b, double a)
{
	if (textGraphic)
		textGraphic->SetColor(TColor(float(r), float(g), float(b), float(a)));
}

void Font::setKerning(float k)
{
	kerning = roundToInt(k);
}

int Font::getStringWidth(str text)
{
	if (!textGraphic)
		return 0;
	// Measuring replaces the graphic's text, so drawStringFromLeft sets it again.
	textGraphic->SetText(text);
	TRect bounds;
	textGraphic->GetTextBounds(&bounds, 1.0f);
	return bounds.right - bounds.left;
}

void Font::drawStringFromLeft(str text, int x, int y)
{
	Manager::setGlobalBlendModeShared(0);
	if (!textGraphic)
		return;
	textGraphic->SetText(text);
	textGraphic->Draw(TVec2(float(x), float(y)), kTextBoxSide, 1.0f, 0, 1.0f);
}

void Font::drawStringCentered(str text, int x1, int x2, int y)
{
	Manager::setGlobalBlendModeShared(0);
	// For 0 to 200 and a width of 51, the line starts at 100 - 25 = 75.
	drawStringFromLeft(text, (x1 + x2) / 2 - getStringWidth(text) / 2, y);
}

void Font::drawStringFromRight(str text, int x, int y)
{
	Manager::setGlobalBlendModeShared(0);
	drawStringFromLeft(text, x - getStringWidth(text), y);
}

} // namespace OvGUI
