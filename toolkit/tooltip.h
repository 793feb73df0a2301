#pragma once

#include "core/str.h"

namespace OvGUI {

// STAND-IN until the tooltip box is built with its font: windows post their tooltip with
// setShow during their update, the manager hides it at the start of every frame and draws
// it after the window tree. The box is placed as the real one (kept 5 pixels inside the
// screen, below the point or above it near the bottom), but its size is estimated from the
// text length and it draws only the white box and its outline, no text.
class Tooltip {
public:
	Tooltip() = default;
	virtual ~Tooltip();

	virtual void setShow(int x, int y, str text);
	virtual void setDesiredPos(int x, int y);
	virtual void update();
	virtual void draw();

	bool isShowing() const { return show; }
	int getX() const { return x; }
	int getY() const { return y; }
	str getText() const { return text; }

protected:
	bool show = false;
	int x = 0;
	int y = 0;
	str text = "None";
	int marginX = 3;
	int marginY = 1;
	int width = 0;
	int height = 0;
};

} // namespace OvGUI
