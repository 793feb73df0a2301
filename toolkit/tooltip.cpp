/*
 * Places a one-line box near a point and draws it while show is set; update clears show, so the
 * tooltip must be posted again after each update.
 */
#include "toolkit/tooltip.h"

#include "toolkit/manager.h"
#include "toolkit/shapes.h"

namespace OvGUI {

namespace {

// Estimates of the font's glyph width and line height until the fonts exist.
constexpr int kCharWidth = 7;
constexpr int kLineHeight = 14;

} // namespace

Tooltip::~Tooltip() = default;

void Tooltip::setShow(int px, int py, str t)
{
	show = true;
	text = t;
	setDesiredPos(px, py);
}

void Tooltip::setDesiredPos(int px, int py)
{
	int screenW = Manager::screenWidth();
	int screenH = Manager::screenHeight();
	// Ten characters give 10 * 7 + 2 * 3 = 76 pixels.
	width = int(text.length()) * kCharWidth + 2 * marginX;
	height = kLineHeight + 2 * marginY;
	if (px < 5)
		px = 5;
	if (px + width > screenW - 5)
		px = screenW - 5 - width;
	// With height 16 on a 600 pixel screen, py 550 would end at 601, past 595, so y becomes 528.
	int below = py + 35;
	if (below + height > screenH - 5)
		below = py - height - 6;
	x = px;
	y = below;
}

void Tooltip::update()
{
	show = false;
}

void Tooltip::draw()
{
	if (!show)
		return;
	Shapes* shapes = Shapes::instance();
	shapes->drawFillRect(x - 1, y - 1, x + width + 1, y + height + 1, 1, 1, 1, 1);
	shapes->drawRectEdge(x - 1, y - 1, x + width + 1, y + height + 1, 0, 0, 0, 1);
}

} // namespace OvGUI
