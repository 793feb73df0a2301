/*
 * Lays out a button's marked-up label as a text graphic and draws it with its background and
 * bullet. Setting the text, markup or text colour only stores it until the next layout in
 * generateTextGraphic, which varsAreSet runs after configuration and buttonStateChanged runs from
 * then on. Before the first layout there is no graphic, and draw leaves the text out.
 */
#include "toolkit/widgets/textlink.h"

#include "base/color.h"
#include "base/rect.h"
#include "text/textgraphic.h"
#include "base/vec.h"
#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/shapes.h"

namespace OvGUI {

namespace {

// The box the link's text is laid out in is this tall; only its width wraps.
constexpr unsigned int kBoxHeight = 500;
constexpr unsigned int kDrawHeightLimit = 1000;

} // namespace

TextLink::TextLink() = default;

// Defined here because the header only forward-declares TTextGraphic, and unique_ptr needs the
// complete type to delete it.
TextLink::~TextLink() = default;

void TextLink::setDefaultTextColour(float r, float g, float b, float a)
{
	defaultTextColour = {r, g, b, a};
}

void TextLink::setOverBackgroundColour(float r, float g, float b, float a)
{
	overBackground = {r, g, b, a};
}

void TextLink::setDownBackgroundColour(float r, float g, float b, float a)
{
	downBackground = {r, g, b, a};
}

void TextLink::setUpFormatting(str before, str after)
{
	upBefore = before;
	upAfter = after;
}

void TextLink::setOverFormatting(str before, str after)
{
	overBefore = before;
	overAfter = after;
}

void TextLink::setDownFormatting(str before, str after)
{
	downBefore = before;
	downAfter = after;
}

void TextLink::setPadText(int left, int top, int right, int bottom)
{
	padLeft = left;
	padTop = top;
	padRight = right;
	padBottom = bottom;
}

void TextLink::setBulletPoint(str cell, int indent, int x, int y)
{
	bulletPoint = true;
	bulletIndent = indent;
	bulletX = x;
	bulletY = y;
	bulletCell = ImageMaps::instance()->getCell(cell);
}

// Forces the box only: the text still wraps at maxWidth, and later layouts leave the width alone
// while forcedPixWidth is not -1.
void TextLink::setForcePixWidth(int w)
{
	forcedPixWidth = w;
	setPixWidth(w);
}

void TextLink::varsAreSet()
{
	generateTextGraphic();
}

// The markup differs per state and can change the measured size, so the label is rebuilt rather
// than recoloured.
void TextLink::buttonStateChanged()
{
	generateTextGraphic();
}

Font* TextLink::linkFont()
{
	return getFont() ? getFont() : Fonts::instance()->getFont(0);
}

str TextLink::getMarkup() const
{
	switch (state) {
	case kStateOver: return overBefore + text + overAfter;
	case kStateDown: return downBefore + text + downAfter;
	case kStateDisabled: return disabledBefore + text + disabledAfter;
	default: return upBefore + text + upAfter;
	}
}

void TextLink::generateTextGraphic()
{
	textGraphic.reset();
	// The indent comes out of the wrap width: maxWidth 100 with indent 20 leaves 80 for the text.
	// Zero or less is passed on as 0, since a negative value cast to unsigned would become a huge
	// width.
	int wrap = maxWidth - (bulletPoint ? bulletIndent : 0);
	Font* f = linkFont();
	int lineHeight = f->getHeightPix();
	textGraphic = TTextGraphic::Create(getMarkup(), wrap > 0 ? unsigned(wrap) : 0u, kBoxHeight,
		0, f->getFontName().c_str(), lineHeight > 0 ? unsigned(lineHeight) : 0u,
		TColor(defaultTextColour.r, defaultTextColour.g, defaultTextColour.b,
			defaultTextColour.a));
	TRect bounds;
	textGraphic->GetTextBounds(&bounds, 1.0f);
	int w = bounds.right - bounds.left;
	int h = bounds.bottom - bounds.top;
	if (bulletPoint)
		w += bulletIndent;
	// With text 80 wide, indent 20 and side pads of 3 each, the link becomes 106 wide; padding can
	// thus take it past maxWidth.
	if (forcedPixWidth == -1)
		setPixWidth(w + padLeft + padRight);
	if (forcedPixHeight == -1)
		setPixHeight(h + padTop + padBottom);
}

void TextLink::draw()
{
	double a = getOpacity();
	int left = getLeft();
	int top = getTop();
	int right = getRight();
	int bottom = getBottom();
	Shapes* shapes = Shapes::instance();
	if (state == kStateOver && overBackground.a > 0)
		shapes->drawFillRect(left - 2, top, right + 2, bottom, overBackground.r,
			overBackground.g, overBackground.b, overBackground.a * a);
	if (state == kStateDown) {
		// Only the local edges shift, so background, bullet and text move together while the
		// link's own position stays put.
		left += downOffsetX;
		right += downOffsetX;
		top += downOffsetY;
		bottom += downOffsetY;
		if (downBackground.a * a > 0)
			shapes->drawFillRect(left - 2, top, right + 2, bottom, downBackground.r,
				downBackground.g, downBackground.b, downBackground.a * a);
	}
	if (bulletPoint && bulletCell && bulletCell->getImageMap()) {
		bulletCell->setCell();
		ImageMap* map = bulletCell->getImageMap();
		map->setBlitColour(1, 1, 1, float(a));
		map->blitAlphaRect(left + bulletX, top + bulletY);
	}
	// bulletIndent stays 0 until setBulletPoint is called, so a link without a bullet needs no
	// separate case.
	if (textGraphic)
		textGraphic->Draw(TVec2(float(left + bulletIndent + padLeft), float(top + padTop)),
			kDrawHeightLimit, 1.0f, 0, float(a));
	Window::draw();
}

} // namespace OvGUI
