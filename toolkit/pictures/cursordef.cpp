/*
 * Draws a pointer picture through the shared image map that holds its cell, found by name once at
 * construction.
 */
#include "toolkit/pictures/cursordef.h"

#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"

namespace OvGUI {

CursorDef::CursorDef(str cellName, int x, int y)
	: hotX(x), hotY(y), cell(ImageMaps::instance()->getCell(cellName))
{
}

void CursorDef::draw(int x, int y, float opacity)
{
	if (!cell || !cell->getImageMap())
		return;
	ImageMap* map = cell->getImageMap();
	cell->setCell();
	// Earlier users of the shared map may have left another tint.
	map->setBlitColour(1.0f, 1.0f, 1.0f, 1.0f);
	map->blitAlphaRectFx(x - hotX, y - hotY, 0.0f, 1.0f, opacity);
}

} // namespace OvGUI
