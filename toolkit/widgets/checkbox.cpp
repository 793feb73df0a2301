/*
 * Sizes and draws the check box, and stands between Button and the owner: Button calls back here,
 * and the calls go on to ownListener when one is set. updateSelf and draw measure the same cell
 * and font, so the label fits the window.
 */
#include "toolkit/widgets/checkbox.h"

#include "toolkit/pictures/font.h"
#include "toolkit/core/manager.h"

#include <algorithm>

namespace OvGUI {

CheckBox::CheckBox()
	: textR(Manager::textColourR),
	  textG(Manager::textColourG),
	  textB(Manager::textColourB),
	  textA(Manager::textColourA)
{
	boxUp = findCell("gui_checkbox_up");
	boxOver = findCell("gui_checkbox_over");
	checkMark = findCell("gui_checkbox_selected");
	// The qualified call is needed because this class's own setListener only fills ownListener.
	Button::setListener(this);
}

CheckBox::~CheckBox() = default;

ImageMapCellPair* CheckBox::currentBox() const
{
	return state == kStateUp ? boxUp : boxOver;
}

void CheckBox::buttonReleased(Button* b)
{
	selected = !selected;
	if (ownListener)
		ownListener->buttonReleased(b);
}

void CheckBox::buttonPressed(Button* b)
{
	if (ownListener)
		ownListener->buttonPressed(b);
}

void CheckBox::buttonRepeat(Button* b)
{
	if (ownListener)
		ownListener->buttonRepeat(b);
}

void CheckBox::updateSelf()
{
	Button::updateSelf();
	ImageMapCellPair* box = currentBox();
	Font* font = textFont();
	int textWidth = font ? font->getStringWidth(text) : 0;
	int fontHeight = font ? font->getHeightPix() : 0;
	// A 60 pixel label beside a 16 pixel box gives 60 + 16 + 4 = 80.
	setPixWidth(textWidth + cellWidth(box) + kGap);
	setPixHeight(std::max(fontHeight, cellHeight(box)));
}

void CheckBox::draw()
{
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	float opacity = float(getOpacity());
	int left = getLeft();
	int mid = (getTop() + getBottom()) / 2;
	ImageMapCellPair* box = currentBox();
	int boxWidth = cellWidth(box);
	int boxY = mid - cellHeight(box) / 2;
	blitCell(box, left, boxY, opacity);
	// When disabled, only the mark and the label fade to half; the box keeps the window's opacity.
	float alpha = state == kStateDisabled ? textA * 0.5f : textA;
	if (selected)
		blitCell(checkMark, left + 2, boxY - 2, alpha * opacity);
	if (Font* font = textFont())
		drawText(font, text, left + boxWidth + kGap, mid - font->getHeightPix() / 2, textR, textG,
			textB, alpha * opacity);
	Window::draw();
}

} // namespace OvGUI
