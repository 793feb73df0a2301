/*
 * Draws a button from three cells picked by the current state, then a shadow and a label centred
 * on top. The constructor looks up the cells for all four states once, so draw only indexes the
 * arrays through stateIndex. Cap widths are measured at each draw because they may differ between
 * states, and the fill takes the space left between them.
 */
#include "toolkit/widgets/textbutton.h"

#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/core/manager.h"

namespace OvGUI {

namespace {

// Per state: up, down, over, disabled (which looks like up).
char const* const kStateNames[4] = {"up", "down", "over", "up"};
// The fill is clipped only at the sides; the clip reaches this far above and below.
constexpr int kClipSlack = 100;

} // namespace

TextButton::TextButton()
{
	for (int s = 0; s < 4; ++s) {
		str base = str("gui_button_") + kStateNames[s];
		leftCap[s] = findCell(base + "_left");
		fill[s] = findCell(base + "_fill");
		rightCap[s] = findCell(base + "_right");
	}
	setFont(Fonts::instance()->getFont(5));
}

TextButton::~TextButton() = default;

void TextButton::setPixHeight(int /*h*/)
{
	Button::setPixHeight(kHeight);
}

int TextButton::stateIndex(int s)
{
	// Keeps the index within the four-entry arrays; a state out of range shows the up cells.
	return s >= kStateUp && s <= kStateDisabled ? s : kStateUp;
}

ImageMapCellPair* TextButton::getCell(int s, int part) const
{
	int i = stateIndex(s);
	switch (part) {
	case 0:
		return leftCap[i];
	case 1:
		return fill[i];
	default:
		return rightCap[i];
	}
}

void TextButton::draw()
{
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	int s = stateIndex(state);
	int left = getLeft();
	int top = getTop();
	int right = getRight();
	int bottom = getBottom();
	float alpha = float(getOpacity());

	leftCapWidth = cellWidth(leftCap[s]);
	rightCapWidth = cellWidth(rightCap[s]);
	if (ImageMap* map = selectCell(fill[s])) {
		int fillWidth = map->getCellWidth();
		int x1 = left + leftCapWidth;
		int x2 = right - rightCapWidth;
		map->setClip(true, x1, top - kClipSlack, x2, bottom + kClipSlack);
		int count = ImageMap::tileCount(getPixWidth() - leftCapWidth - rightCapWidth, fillWidth);
		for (int i = 0; i < count; ++i)
			map->blitAlphaRectFx(x1 + i * fillWidth, top, 0.0f, 1.0f, alpha);
		map->setClip(false, 0, 0, 0, 0);
	}
	blitCell(leftCap[s], left, top, alpha);
	blitCell(rightCap[s], right - rightCapWidth, top, alpha);

	if (Font* font = textFont()) {
		// A pressed label sits one pixel right of and one pixel below its normal place. With a
		// font 16 high, y is top + 10 - 1 - 1 = top + 8 normally and top + 9 when down.
		int dx = state == kStateDown ? 1 : 0;
		int dy = state == kStateDown ? 0 : -1;
		int x = left + (getPixWidth() - font->getStringWidth(text)) / 2 - 2;
		int y = top + (getPixHeight() - font->getHeightPix()) / 2 - 1 + dy;
		float opacity = float(getOpacity());
		drawText(font, text, x + dx + 1, y + 1, Manager::textShadowColourR,
			Manager::textShadowColourG, Manager::textShadowColourB,
			Manager::textShadowColourA * opacity);
		// Disabling halves the label's colour but not its alpha, and leaves the shadow as it is.
		float dim = state == kStateDisabled ? 0.5f : 1.0f;
		drawText(font, text, x + dx, y, Manager::textColourR * dim, Manager::textColourG * dim,
			Manager::textColourB * dim, Manager::textColourA * opacity);
	}
	Window::draw();
}

} // namespace OvGUI
