/*
 * Measures the tooltip's text, places the box near the asked point within the screen, and draws it
 * while it is posted.
 */
#include "toolkit/widgets/tooltip.h"

#include "toolkit/pictures/fonts.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/shapes.h"

namespace OvGUI {

Tooltip::Tooltip() : font(Fonts::instance()->getFont(0)) {}

Tooltip::~Tooltip() = default;

void Tooltip::setShow(int px, int py, str t)
{
	show = true;
	text = t;
	// The text must be stored first, because placing the box measures it.
	setDesiredPos(px, py);
}

void Tooltip::setDesiredPos(int px, int py)
{
	int const screenW = Manager::screenWidth();
	int const screenH = Manager::screenHeight();
	width = font->getStringWidth(text) + 2 * marginX;
	height = font->getHeightPix() + 2 * marginY;
	if (px < 5)
		px = 5;
	// On a screen 800 wide, a box 100 wide asked for at 750 moves to 695. This test comes second,
	// so a box too wide for both margins keeps the right one.
	if (px + width > screenW - 5)
		px = screenW - 5 - width;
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
	font->setColour(0, 0, 0, 1);
	font->drawStringCentered(text, x, x + width, y + marginY);
	shapes->drawRectEdge(x - 1, y - 1, x + width + 1, y + height + 1, 0, 0, 0, 1);
}

} // namespace OvGUI
