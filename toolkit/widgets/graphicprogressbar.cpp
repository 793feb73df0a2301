#include "toolkit/widgets/graphicprogressbar.h"

#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/utils.h"

namespace OvGUI {

namespace {

// Vertical extent of the clips: the bars are clipped sideways only.
constexpr int kBarClipTop = 0;
constexpr int kBarClipBottom = 10000;
// A cap never keeps more than this many pixels.
constexpr int kMaxKept = 1000;

ImageMapCellPair* lookUp(str name)
{
	return ImageMaps::instance()->getCell(name);
}

// Selects the pair's cell and gives its width (0 for a missing pair or map).
int cellWidth(ImageMapCellPair* pair)
{
	if (!pair || !pair->getImageMap())
		return 0;
	pair->setCell();
	return pair->getImageMap()->getCellWidth();
}

// Draws the pair's cell at (x, y) at its natural size, clipped to x1..x2 when clip is set.
// The clip is shared state of the image map, so it is always left off again.
void blit(ImageMapCellPair* pair, int x, int y, float r, float g, float b, float a, bool clip,
	int x1 = 0, int x2 = 0)
{
	if (!pair || !pair->getImageMap())
		return;
	ImageMap* map = pair->getImageMap();
	pair->setCell();
	map->setBlitColour(r, g, b, a);
	map->setClip(clip, x1, kBarClipTop, x2, kBarClipBottom);
	map->blitAlphaRect(x, y);
	map->setClip(false, 0, 0, 0, 0);
}

} // namespace

GraphicProgressBar::GraphicProgressBar(str barLeftName, str barMiddleName, str barRightName,
	str backLeftName, str backMiddleName, str backRightName, int offsetX, int offsetY,
	int widthAdjust)
	: barLeft(lookUp(barLeftName)), barMiddle(lookUp(barMiddleName)),
	  barRight(lookUp(barRightName)), backLeft(lookUp(backLeftName)),
	  backMiddle(lookUp(backMiddleName)), backRight(lookUp(backRightName)),
	  barOffsetX(offsetX), barOffsetY(offsetY), barWidthAdjust(widthAdjust)
{
}

GraphicProgressBar::~GraphicProgressBar() = default;

void GraphicProgressBar::setBarColour(float r, float g, float b, float a)
{
	barR = r;
	barG = g;
	barB = b;
	barA = a;
}

void GraphicProgressBar::setBackColour(float r, float g, float b, float a)
{
	backR = r;
	backG = g;
	backB = b;
	backA = a;
}

void GraphicProgressBar::draw()
{
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	int left = getLeft();
	int top = getTop();
	drawGraphicBar(left, getRight(), top, backLeft, backMiddle, backRight, backR, backG, backB,
		backA);
	drawGraphicBar(left + barOffsetX, left + getBarWidth() + barWidthAdjust, top + barOffsetY,
		barLeft, barMiddle, barRight, barR, barG, barB, barA);
}

void GraphicProgressBar::drawGraphicBar(int x1, int x2, int y, ImageMapCellPair* left,
	ImageMapCellPair* middle, ImageMapCellPair* right, float r, float g, float b, float a)
{
	float alpha = static_cast<float>(a * getOpacity());
	int lw = cellWidth(left);
	int mw = cellWidth(middle);
	int rw = cellWidth(right);

	if (x2 - x1 >= lw + rw) {
		blit(left, x1, y, r, g, b, alpha, false);
		int from = x1 + lw;
		int to = x2 - rw;
		// A middle cell of no width is drawn once instead of dividing by zero.
		int tiles = ImageMap::tileCount(to - from, mw);
		for (int i = 0; i < tiles; ++i)
			blit(middle, from + i * mw, y, r, g, b, alpha, true, from, to);
		blit(right, to, y, r, g, b, alpha, false);
		return;
	}

	// Too short for both caps: each keeps its outer part, and they meet.
	int excess = lw + rw - (x2 - x1);
	int leftKept = lw - excess / 2;
	int rightKept = rw - (excess - excess / 2);
	boundInt(leftKept, 0, kMaxKept);
	boundInt(rightKept, 0, kMaxKept);
	int end = x1 + leftKept + rightKept;
	blit(left, x1, y, r, g, b, alpha, true, x1, x1 + leftKept);
	blit(right, end - rw, y, r, g, b, alpha, true, end - rightKept, end);
}

} // namespace OvGUI
