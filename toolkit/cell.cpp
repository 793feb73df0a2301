/*
 * Fills in a cell's fields; an original size below 1 becomes the corner difference, and halves
 * drop fractions, so 25 gives 12.0.
 */
#include "toolkit/cell.h"

namespace OvGUI {

Cell::Cell(int x1, int y1, int x2, int y2, int cropOffsetX, int cropOffsetY, int origWidth,
           int origHeight)
	: x1(x1), y1(y1), x2(x2), y2(y2), cropOffsetX(cropOffsetX), cropOffsetY(cropOffsetY),
	  origWidth(origWidth < 1 ? x2 - x1 : origWidth),
	  origHeight(origHeight < 1 ? y2 - y1 : origHeight),
	  halfOrigWidth(double(this->origWidth / 2)), halfOrigHeight(double(this->origHeight / 2))
{
}

} // namespace OvGUI
