/*
 * Passes the stored cell number to the map, replacing its previous selection.
 */
#include "toolkit/pictures/imagemapcellpair.h"

#include "toolkit/pictures/imagemap.h"

namespace OvGUI {

void ImageMapCellPair::setCell()
{
	if (imageMap)
		imageMap->setCell(cell);
}

} // namespace OvGUI
