#include "toolkit/pictures/cell.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace OvGUI {

namespace {

// to - from in 64 bits, held to the int range: corners read from a file can lie at the ends
// of the int range, where the plain difference overflows.
int span(int from, int to)
{
	return int(std::clamp<int64_t>(int64_t(to) - int64_t(from), INT_MIN, INT_MAX));
}

} // namespace

Cell::Cell(int x1, int y1, int x2, int y2, int cropOffsetX, int cropOffsetY, int origWidth,
           int origHeight)
	: x1(x1), y1(y1), x2(x2), y2(y2), cropOffsetX(cropOffsetX), cropOffsetY(cropOffsetY),
	  origWidth(origWidth < 1 ? span(x1, x2) : origWidth),
	  origHeight(origHeight < 1 ? span(y1, y2) : origHeight),
	  halfOrigWidth(double(this->origWidth / 2)), halfOrigHeight(double(this->origHeight / 2))
{
}

} // namespace OvGUI
