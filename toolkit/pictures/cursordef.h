#pragma once

#include "base/str.h"

namespace OvGUI {

class ImageMapCellPair;

// One pointer picture: an image-map cell and its hot spot, the pixel of the picture that
// sits on the pointer position.
class CursorDef {
public:
	// Looks the cell up in the image maps' cell-name map; a missing name leaves the
	// definition without a picture (hasCell() false).
	CursorDef(str cellName, int hotX, int hotY);

	bool hasCell() const { return cell != nullptr; }
	ImageMapCellPair* getCell() const { return cell; }
	int getHotX() const { return hotX; }
	int getHotY() const { return hotY; }

	// Draws the picture with its hot spot on (x, y), unturned and unscaled, in its own
	// colours at the opacity. Does nothing without a picture.
	void draw(int x, int y, float opacity);

private:
	int hotX;
	int hotY;
	ImageMapCellPair* cell; // not owned
};

} // namespace OvGUI
