/*
 * Draws a text button from plain shapes, with back, edge and text colours looked up by the
 * button's state. Setting the text also resizes the button while auto size is on, and draw then
 * places the text inside whatever size the window has.
 */
#include "toolkit/widgets/menubutton.h"

#include "toolkit/pictures/font.h"
#include "toolkit/core/shapes.h"

namespace OvGUI {

namespace {

constexpr MenuButton::Rgba kNone{0.0f, 0.0f, 0.0f, 0.0f};
constexpr int kLeftMargin = 10;
constexpr int kNaturalPadding = 20;

MenuButton::Rgba pick(MenuButton::Rgba const (&table)[4], int s)
{
	return s >= 0 && s < 4 ? table[s] : kNone;
}

} // namespace

// Each table runs in state order: up, down, over, disabled. Down and over start out alike.
MenuButton::MenuButton()
	: back{{1, 1, 1, 1}, {0, 0, 0.3f, 1}, {0, 0, 0.3f, 1}, {1, 1, 1, 1}},
	  edge{{1, 1, 1, 1}, {0, 0, 0.3f, 1}, {0, 0, 0.3f, 1}, {1, 1, 1, 1}},
	  textCol{{0, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1}}
{
}

MenuButton::~MenuButton() = default;

MenuButton::Rgba MenuButton::getBackColour(int s) const
{
	return pick(back, s);
}

MenuButton::Rgba MenuButton::getEdgeColour(int s) const
{
	return pick(edge, s);
}

MenuButton::Rgba MenuButton::getTextColour(int s) const
{
	return pick(textCol, s);
}

void MenuButton::setText(str t)
{
	text = t;
	calcAutoSize();
}

int MenuButton::getNaturalButtonWidth()
{
	Font* font = textFont();
	// Without a font the width is the padding alone, 20. The suffix is measured but not drawn, so
	// the text gets a little more room than it needs.
	return (font ? font->getStringWidth(text + suffix) : 0) + kNaturalPadding;
}

void MenuButton::calcAutoSize()
{
	if (!autoSize)
		return;
	Font* font = textFont();
	setPixWidth(getNaturalButtonWidth());
	setPixHeight(font ? font->getHeightPix() : 0);
}

void MenuButton::draw()
{
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	Rgba b = getBackColour(state);
	Rgba e = getEdgeColour(state);
	Rgba t = getTextColour(state);
	double opacity = getOpacity();
	int left = getLeft();
	int top = getTop();
	int right = getRight();
	int bottom = getBottom();
	Shapes* shapes = Shapes::instance();
	shapes->drawFillRect(left, top, right, bottom, b.r, b.g, b.b, b.a * opacity);
	shapes->drawRectEdge(left, top, right, bottom, e.r, e.g, e.b, e.a * opacity);
	shapes->drawRectEdge(left + 1, top + 1, right - 1, bottom - 1, e.r, e.g, e.b, e.a * opacity);
	if (Font* font = textFont()) {
		// Centred text of 60 pixels in a button 100 wide starts 20 from the left; left-aligned
		// text starts at 10 whatever the width.
		int x = leftAlign ? left + kLeftMargin
						  : left + (getPixWidth() - font->getStringWidth(text)) / 2;
		int y = top + (getPixHeight() - font->getHeightPix()) / 2;
		drawText(font, text, x, y, t.r, t.g, t.b, float(t.a * opacity));
	}
	Window::draw();
}

} // namespace OvGUI
