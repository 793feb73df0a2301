/*
 * Draws a line of text, with a shadow under it when asked, in a window measured anew from its font
 * on each update. Colours start from the Manager's defaults.
 */
#include "toolkit/widgets/label.h"

#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/core/manager.h"

namespace OvGUI {

Label::Label()
	: colourR(Manager::textColourR), colourG(Manager::textColourG),
	  colourB(Manager::textColourB), shadowR(Manager::textShadowColourR),
	  shadowG(Manager::textShadowColourG), shadowB(Manager::textShadowColourB),
	  shadowA(Manager::textShadowColourA)
{
	setOpacitySelf(Manager::textColourA);
	// Calls the base version by name, since the override here ignores its arguments and would
	// leave the size unit unchanged.
	Window::setUseVirtCoordDim(false, false);
}

Label::~Label() = default;

void Label::setColour(double r, double g, double b, double a)
{
	colourR = r;
	colourG = g;
	colourB = b;
	setOpacitySelf(a);
}

void Label::setShadowColour(double r, double g, double b, double a)
{
	shadowR = r;
	shadowG = g;
	shadowB = b;
	shadowA = a;
}

void Label::setShadow(bool on, int dx, int dy)
{
	shadowOn = on;
	shadowDX = dx;
	shadowDY = dy;
}

void Label::setUseVirtCoordDim(bool, bool) {}

Font* Label::labelFont()
{
	Font* f = getFont();
	return f ? f : Fonts::instance()->getFont(0);
}

void Label::updateSelf()
{
	// The size is set first so that the base update already works with the current text.
	Font* f = labelFont();
	setPixWidth(f->getStringWidth(text));
	setPixHeight(f->getHeightPix());
	Window::updateSelf();
}

void Label::draw()
{
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	Font* f = labelFont();
	int left = getLeft();
	int top = getTop();
	if (shadowOn) {
		// Drawn first so the text covers it; a shadow alpha of 0.5 at opacity 0.5 gives 0.25.
		f->setColour(shadowR, shadowG, shadowB, shadowA * getOpacity());
		f->drawStringFromLeft(text, left + shadowDX, top + shadowDY);
	}
	f->setColour(colourR, colourG, colourB, getOpacity());
	f->drawStringFromLeft(text, left, top);
	Window::draw();
}

} // namespace OvGUI
