/*
 * Draws one image-map cell as a window and keeps the window's size in step with it. Setting the
 * graphic and each update both go through sizeToCell, while draw picks the natural or the
 * stretched call by the same naturalSize flag.
 */
#include "toolkit/widgets/graphic.h"

#include "toolkit/pictures/imagemap.h"

namespace OvGUI {

Graphic::Graphic() = default;

Graphic::~Graphic() = default;

void Graphic::setGraphic(ImageMap* map, int c)
{
	imageMap = map;
	cell = c;
	sizeToCell();
}

void Graphic::setColour(float r, float g, float b, float a)
{
	colourR = r;
	colourG = g;
	colourB = b;
	colourA = a;
}

void Graphic::sizeToCell()
{
	if (!naturalSize || !imageMap)
		return;
	imageMap->setCell(cell);
	setPixWidth(imageMap->getCellWidth());
	setPixHeight(imageMap->getCellHeight());
	// The setters clear the flag; the size is still the cell's own.
	naturalSize = true;
}

void Graphic::updateSelf()
{
	Window::updateSelf();
	sizeToCell();
}

void Graphic::draw()
{
	if (!imageMap || !isVisible())
		return;
	// Cell, clip and colour are state of the shared map, so leftovers from another user must be
	// replaced before the blit.
	imageMap->setCell(cell);
	imageMap->setClip(false, 0, 0, 0, 0);
	imageMap->setBlitColour(colourR, colourG, colourB, colourA);
	if (naturalSize)
		imageMap->blitAlphaRectFx(getLeft(), getTop(), 0.0f, 1.0f, float(getOpacity()));
	else
		imageMap->stretchAlphaRect(float(getLeft()), float(getTop()), float(getRight()),
		                           float(getBottom()), 0.0f, float(getOpacity()), false, false);
	Window::draw();
}

} // namespace OvGUI
