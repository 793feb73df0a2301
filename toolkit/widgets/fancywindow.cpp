/*
 * Draws a window frame from a few image cells, with an optional title above a decorated line. Only
 * top-left corners and top and left edges are fetched; the other sides are the same cells flipped.
 * draw paints the fill first, then the title, corners and edges, and leaves the rest to Window.
 * Corners are placed first in the arithmetic, and the edges are tiled across what remains between
 * them.
 */
#include "toolkit/widgets/fancywindow.h"

#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/manager.h"
#include "toolkit/files/utils.h"

#include <algorithm>

namespace OvGUI {

namespace {

int cellW(ImageMapCellPair* cell)
{
	if (!cell || !cell->getImageMap())
		return 0;
	// The map reports the size of its current cell, so measuring changes that cell; blit and tile
	// therefore choose theirs again.
	cell->setCell();
	return cell->getImageMap()->getCellWidth();
}

int cellH(ImageMapCellPair* cell)
{
	if (!cell || !cell->getImageMap())
		return 0;
	cell->setCell();
	return cell->getImageMap()->getCellHeight();
}

} // namespace

FancyWindow::FancyWindow(bool showTitle, str title)
	: showTitle(showTitle), title(title)
{
	ImageMaps* maps = ImageMaps::instance();
	bigCorner = maps->getCell("gui_window_bigtopleft");
	midCorner = maps->getCell("gui_window_midtopleft");
	topEdge = maps->getCell("gui_window_edge_top");
	leftEdge = maps->getCell("gui_window_edge_left");
	topMiddle = maps->getCell("gui_window_top_middle");
	fill = maps->getCell("gui_window_fill");
	lineBreakEnd = maps->getCell("gui_line_break_left");
	lineBreakMiddle = maps->getCell("gui_line_break_middle");
}

FancyWindow::~FancyWindow() = default;

void FancyWindow::setTitle(str t)
{
	title = t;
	// An empty title also hides the title line.
	showTitle = t.length() > 0;
}

int FancyWindow::titleLineWidth(int textWidth)
{
	// A 400 pixel window with 100 pixels of text gives (400 + 100 + 40 - 100) / 2 = 220. At 200
	// pixels the result is 120, below the lower bound of 140 that leaves 20 pixels on each side of
	// the text.
	int line = (getPixWidth() + textWidth + 40 - 100) / 2;
	boundInt(line, textWidth + 40, 3000);
	return line;
}

// A left edge 10 wide and a top edge 12 high give 10; with no cells the outer max returns 0
// instead of -2.
int FancyWindow::getFrameReach() const
{
	// The edges reach 2 pixels past the rectangle; the rest of their thickness lies inside.
	return std::max(0, std::max(cellW(leftEdge), cellH(topEdge)) - 2);
}

void FancyWindow::messageMouseDrag(int x, int y, int button, bool moved)
{
	Window::messageMouseDrag(x, y, button, moved);
}

void FancyWindow::messageMousePressed(int x, int y, int button)
{
	Window::messageMousePressed(x, y, button);
}

void FancyWindow::draw()
{
	// Comes before Window::draw, so that what the base class draws lies over the frame.
	drawFancyParts();
	Window::draw();
}

void FancyWindow::blit(ImageMapCellPair* cell, int x, int y, bool flipX, bool flipY)
{
	if (!cell || !cell->getImageMap())
		return;
	cell->setCell();
	ImageMap* map = cell->getImageMap();
	map->setBlitColour(1, 1, 1, 1);
	map->blitAlphaRectFx(x, y, 0.0f, 1.0f, float(getOpacity()), flipX, flipY);
}

void FancyWindow::tile(ImageMapCellPair* cell, int x, int y, int spanX, int spanY, int cx1,
	int cy1, int cx2, int cy2, bool flipX, bool flipY)
{
	if (!cell || !cell->getImageMap())
		return;
	cell->setCell();
	ImageMap* map = cell->getImageMap();
	map->setBlitColour(1, 1, 1, 1);
	// Cuts off the last tile where the span is not a whole number of cells. The clip belongs to
	// the map, so it is switched off again before others draw with it.
	map->setClip(true, cx1, cy1, cx2, cy2);
	map->blitTiledFx(x, y, spanX, spanY, float(getOpacity()), flipX, flipY);
	map->setClip(false, 0, 0, 0, 0);
}

void FancyWindow::drawFancyParts()
{
	int left = getLeft();
	int top = getTop();
	int right = getRight();
	int bottom = getBottom();
	int w = getPixWidth();
	int h = getPixHeight();
	double a = getOpacity();

	// Top and bottom choose their corner separately, so each pair has its own offsets and sizes,
	// and the edges below must use the matching set.
	ImageMapCellPair* topCorner = useBigOnTop ? bigCorner : midCorner;
	int dx = useBigOnTop ? kBigCornerDx : kMidCornerDx;
	int dy = useBigOnTop ? kBigCornerDy : kMidCornerDy;
	int cw = cellW(topCorner);
	int ch = cellH(topCorner);
	ImageMapCellPair* bottomCorner = useBigOnBottom ? bigCorner : midCorner;
	int bdx = useBigOnBottom ? kBigCornerDx : kMidCornerDx;
	int bdy = useBigOnBottom ? kBigCornerDy : kMidCornerDy;
	int bcw = cellW(bottomCorner);
	int bch = cellH(bottomCorner);

	// Fill, inside the window only.
	tile(fill, left, top, w, h, left, top, right, bottom);

	if (isTitleShown()) {
		Font* font = Fonts::instance()->getFont(kTitleFont);
		int textWidth = font->getStringWidth(title);
		int line = titleLineWidth(textWidth);
		int lineY = top + kTitleLineY;
		int cx = (left + right) / 2;
		int endW = cellW(lineBreakEnd);
		// With the centre at 200, a line of 220 and ends 20 wide, x1 is 90 and x2 is 290, and the
		// middle is tiled from 110 to 290.
		int x1 = cx - line / 2;
		int x2 = cx + line / 2 - endW;
		blit(lineBreakEnd, x1, lineY);
		blit(lineBreakEnd, x2, lineY, true, false);
		tile(lineBreakMiddle, x1 + endW, lineY, x2 - (x1 + endW), 0, x1 + endW, top, x2,
			bottom);
		// A faint black copy one pixel right and down, drawn first so that it lies under the title
		// as a shadow.
		font->setColour(0, 0, 0, 0.2 * a);
		font->drawStringCentered(title, left + 1, right + 1, top + kTitleTextY + 1);
		font->setColour(Manager::titleColourR, Manager::titleColourG, Manager::titleColourB,
			Manager::titleColourA * a);
		font->drawStringCentered(title, left, right, top + kTitleTextY);
	}

	// Top corners.
	blit(topCorner, left + dx, top + dy);
	// Subtracting the width as well as the offset mirrors the left corner's distance from the
	// window's side.
	blit(topCorner, right - (cw + dx), top + dy, true, false);

	// Top edge, with a gap for the ornament when there is one.
	int edgeTopH = cellH(topEdge);
	int ex1 = left + cw + dx;
	int ex2 = right - (cw + dx);
	int edgeY = top - 2;
	if (useTopMiddle) {
		int ow = cellW(topMiddle);
		int ox = (left + right) / 2 - ow / 2;
		blit(topMiddle, ox, top - 22);
		// The edge is tiled in two pieces that stop at the ornament's sides, so it does not show
		// through the ornament.
		tile(topEdge, ex1, edgeY, ox - ex1, 0, ex1, edgeY, ox, bottom);
		tile(topEdge, ox + ow, edgeY, ex2 - (ox + ow), 0, ox + ow, edgeY, ex2, bottom);
	} else {
		tile(topEdge, ex1, edgeY, ex2 - ex1, 0, ex1, edgeY, ex2, bottom);
	}

	// Bottom corners.
	int by = bottom - (bdy + bch);
	blit(bottomCorner, left + bdx, by, false, true);
	blit(bottomCorner, right - (bcw + bdx), by, true, true);

	// Sides between the corners.
	int sideW = cellW(leftEdge);
	// The sides start below the top corner and end at the bottom one, which may differ in height.
	int y1 = top + dy + ch;
	int y2 = by;
	// Ends at right + 2, matching the left side, which starts at left - 2.
	int rx = right - (sideW - 2);
	tile(leftEdge, rx, y1, 0, y2 - y1, rx, y1, rx + sideW, y2, true, false);

	int bx1 = left + bcw + bdx;
	int bx2 = right - (bcw + bdx);
	// Flipped upside down, the edge ends at bottom + 2, as far out as the top edge.
	int bottomY = bottom - (edgeTopH - 2);
	tile(topEdge, bx1, bottomY, bx2 - bx1, 0, bx1, bottomY, bx2, bottomY + edgeTopH, false,
		true);

	int lx = left - 2;
	tile(leftEdge, lx, y1, 0, y2 - y1, lx, y1, lx + sideW, y2);
}

} // namespace OvGUI
