/*
 * Applies the stored cell to the image map, if one is set.
 */
#include "toolkit/imagemapcellpair.h"

#include "toolkit/imagemap.h"

namespace OvGUI {

void ImageMapCellPair::setCell()
{
	if (imageMap)
		imageMap->setCell(cell);
}

} // namespace OvGUI
