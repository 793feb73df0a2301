#include "toolkit/mousecursor.h"

#include "toolkit/shapes.h"

namespace OvGUI {

void MouseCursor::draw()
{
	if (!visible)
		return;
	Shapes* shapes = Shapes::instance();
	// A black arrow with a white inner arrow.
	shapes->drawFillTriangle(x, y, x, y + 16, x + 11, y + 12, 0, 0, 0, opacity);
	shapes->drawFillTriangle(x + 1, y + 3, x + 1, y + 13, x + 8, y + 11, 1, 1, 1, opacity);
}

} // namespace OvGUI
