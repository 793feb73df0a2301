/*
 * Turns three integers into rows of blitted segments in which the part that differs fades in and
 * out. setStats stores the values, updateSelf turns elapsed time into the pulse factor, and draw
 * hands each row its share of the values for drawOneBar to colour. getNumBars and rowPlace settle
 * the layout for both draw and getMostRecentStatPos, so the reported point follows the rows as
 * they are drawn.
 */
#include "game/screens/statbar.h"

#include <algorithm>

#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/timer.h"

namespace {

constexpr double kHoldTime = 0.2;
constexpr double kRestTime = 0.2;
// A change that lowers the stat rises fast and falls slowly; a gain the other way round.
constexpr double kShortTime = 0.2;
constexpr double kLongTime = 0.4;
constexpr int kMaxRows = 3;

// Selects the cell; false when it is missing or has no area, so that it is not drawn.
bool selectCell(OvGUI::ImageMapCellPair* cell)
{
	if (!cell || !cell->getImageMap())
		return false;
	cell->setCell();
	OvGUI::ImageMap* map = cell->getImageMap();
	return map->getCellWidth() > 0 && map->getCellHeight() > 0;
}

void blit(OvGUI::ImageMapCellPair* cell, int x, int y, float r, float g, float b, double alpha)
{
	if (!selectCell(cell))
		return;
	OvGUI::ImageMap* map = cell->getImageMap();
	map->setClip(false, 0, 0, 0, 0);
	map->setBlitColour(r, g, b, 1.0f);
	map->blitAlphaRectFx(x, y, 0.0f, 1.0f, float(alpha));
}

} // namespace

StatBar::StatBar()
	: rowCell(OvGUI::ImageMaps::instance()->getCell("stat_loading_bar")),
	  segmentCell(OvGUI::ImageMaps::instance()->getCell("stat_bar"))
{
}

StatBar::~StatBar() = default;

bool StatBar::setStats(int b, int c, int cmp)
{
	if (b == base && c == current && cmp == compared)
		return false;
	base = b;
	current = c;
	compared = cmp;
	return true;
}

void StatBar::resetFades()
{
	pulsePhase = kRising;
	phaseTime = 0.0;
	pulse = 0.0;
}

int StatBar::getNumBars() const
{
	// Subtracting 1 first keeps a full row from opening another: 38 gives 37 / 38 + 1 = 1 and 39
	// gives 2. Zero gives 1, because -1 / 38 truncates to 0.
	return (std::max(current, compared) - 1) / segmentsPerRow + 1;
}

bool StatBar::rowPlace(int rows, int row, int& yOffset, double& alpha)
{
	static int const offsets[kMaxRows][kMaxRows] = {{0}, {-5, 5}, {-7, 0, 7}};
	static double const alphas[kMaxRows][kMaxRows] = {{1.0}, {0.5, 1.0}, {0.3, 0.5, 1.0}};
	// On refusal both outputs keep what the caller put in them; getMostRecentStatPos relies on its
	// zeros then.
	if (rows < 1 || rows > kMaxRows || row < 0 || row >= rows)
		return false;
	yOffset = offsets[rows - 1][row];
	alpha = alphas[rows - 1][row];
	return true;
}

OvGUI::Vector2d StatBar::getMostRecentStatPos()
{
	// Same rounding as getNumBars: base 38 is row 0, column 38, and base 39 is row 1, column 1.
	// From row 3 on the column is 0.
	int row = (base - 1) / segmentsPerRow;
	int column = row < kMaxRows ? base - row * segmentsPerRow : 0;
	int yOffset = 0;
	double alpha = 0.0;
	rowPlace(getNumBars(), row, yOffset, alpha);
	return OvGUI::Vector2d(getLeft() + segmentOffsetX + segmentSpacing * column - 2,
		getTop() + segmentOffsetY + 6 + yOffset);
}

void StatBar::updateSelf()
{
	OvGUI::Window::updateSelf();
	bool loss = compared < current;
	double rise = loss ? kShortTime : kLongTime;
	double fall = loss ? kLongTime : kShortTime;
	phaseTime += OvGUI::Timer::instance()->getDeltaT();
	// The phases run rising, holding, falling, resting, which is not the numeric order of the
	// enum. At most one phase ends per update and the time left over is dropped. A full cycle adds
	// up to 1.0 for a loss (0.2 + 0.2 + 0.4 + 0.2) and for a gain alike.
	switch (pulsePhase) {
	case kRising:
		pulse = phaseTime / rise;
		if (phaseTime >= rise) {
			pulsePhase = kHolding;
			phaseTime = 0.0;
		}
		break;
	case kHolding:
		pulse = 1.0;
		if (phaseTime >= kHoldTime) {
			pulsePhase = kFalling;
			phaseTime = 0.0;
		}
		break;
	case kFalling:
		pulse = 1.0 - phaseTime / fall;
		if (phaseTime >= fall) {
			pulsePhase = kResting;
			phaseTime = 0.0;
		}
		break;
	default:
		pulse = 0.0;
		if (phaseTime >= kRestTime) {
			pulsePhase = kRising;
			phaseTime = 0.0;
		}
		break;
	}
	// The update that ends a phase overshoots: a time of 0.25 against a rise of 0.2 gives 1.25,
	// which must not reach the alpha.
	pulse = std::clamp(pulse, 0.0, 1.0);
}

void StatBar::draw()
{
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	OvGUI::Window::draw();
	int rows = getNumBars();
	for (int row = 0; row < rows; ++row) {
		int yOffset = 0;
		double alpha = 0.0;
		// With more than three rows this already fails at row 0, so no partial stack appears.
		if (!rowPlace(rows, row, yOffset, alpha))
			return;
		// Later rows see the values less the segments of the rows before. Base 40, current 45 and
		// compared 42 reach row 1 as 2, 7 and 4: two dark blue segments, two light blue, three
		// red. A value that ended in an earlier row turns zero or negative and colours nothing
		// here.
		int shift = row * segmentsPerRow;
		drawOneBar(yOffset, alpha, base - shift, current - shift, compared - shift);
	}
}

void StatBar::drawOneBar(int yOffset, double alpha, int b, int c, int cmp)
{
	int left = getLeft();
	int top = getTop() + yOffset;
	blit(rowCell, left, top, 1.0f, 1.0f, 1.0f, alpha);
	// Values are not cut to the row before this point, so a first row may receive 45; the minimum
	// stops it at 38 segments.
	int count = std::min(std::max(c, cmp), segmentsPerRow);
	for (int i = 0; i < count; ++i) {
		int x = left + segmentOffsetX + segmentSpacing * i;
		int y = top + segmentOffsetY;
		if (i < b)
			blit(segmentCell, x, y, 0.3f, 0.3f, 1.0f, alpha);
		else if (i < c && i < cmp)
			blit(segmentCell, x, y, 0.5f, 0.5f, 1.0f, alpha);
		else if (i < c)
			blit(segmentCell, x, y, 1.0f, 0.1f, 0.1f, alpha * pulse);
		else
			blit(segmentCell, x, y, 0.1f, 1.0f, 0.1f, alpha * pulse);
	}
}
