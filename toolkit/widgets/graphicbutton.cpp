/*
 * Shows a button as a picture chosen by its state. The cells found by setGraphic are read through
 * getCell, both to size the button on each update and to draw it, so size and picture follow the
 * same state.
 */
#include "toolkit/widgets/graphicbutton.h"

#include "toolkit/pictures/imagemap.h"

namespace OvGUI {

GraphicButton::~GraphicButton() = default;

void GraphicButton::setGraphic(str up, str down, str over, str disabled)
{
	cells[kStateUp] = findCell(up);
	cells[kStateDown] = findCell(down);
	cells[kStateOver] = findCell(over);
	cells[kStateDisabled] = findCell(disabled);
	fitToCell();
}

ImageMapCellPair* GraphicButton::getCell(int s) const
{
	if (s < kStateUp || s > kStateDisabled)
		return nullptr;
	return cells[s];
}

void GraphicButton::fitToCell()
{
	// An up cell must exist, but the size measured is that of the current state's cell; a state
	// with no map to select leaves the last size standing.
	if (!naturalSize || !cells[kStateUp])
		return;
	ImageMap* map = selectCell(getCell(state));
	if (!map)
		return;
	setPixWidth(map->getCellWidth());
	setPixHeight(map->getCellHeight());
	// The setters mark the size as explicit; this one is still the natural size.
	naturalSize = true;
}

void GraphicButton::updateSelf()
{
	Button::updateSelf();
	fitToCell();
}

void GraphicButton::draw()
{
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	float alpha = float(getOpacity());
	if (ImageMap* map = selectCell(getCell(state))) {
		if (naturalSize)
			map->blitAlphaRectFx(getLeft(), getTop(), 0.0f, 1.0f, alpha);
		else
			map->stretchAlphaRect(float(getLeft()), float(getTop()), float(getRight()),
				float(getBottom()), 0.0f, alpha, false, false);
	}
	Window::draw();
}

} // namespace OvGUI
