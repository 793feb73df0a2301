#pragma once

#include "base/str.h"

namespace OvGUI {

class Font;

// The one tooltip box, drawn above the window tree. Windows post their tooltip with setShow
// during their update; the manager hides it at the start of every frame (update) and draws
// it after the tree, so a window that stops posting makes it vanish in the same frame.
//
// The box fits its text in the font with a margin, is kept 5 pixels inside the screen's
// left and right edges, and sits 35 pixels below the asked point, or, when that would come
// within 5 pixels of the bottom, with its bottom 6 pixels above the point. Subclasses place
// it their own way by overriding setDesiredPos.
class Tooltip {
public:
	// Uses font 0 of the toolkit fonts.
	Tooltip();
	virtual ~Tooltip();

	virtual void setShow(int x, int y, str text);
	virtual void setDesiredPos(int x, int y);
	virtual void update();
	virtual void draw();

	bool isShowing() const { return show; }
	int getX() const { return x; }
	int getY() const { return y; }
	int getWidth() const { return width; }
	int getHeight() const { return height; }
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
	Font* font; // not owned: the font registry's
};

} // namespace OvGUI
