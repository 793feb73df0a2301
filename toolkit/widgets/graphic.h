#pragma once

#include "toolkit/core/window.h"

namespace OvGUI {

class ImageMap;

// A window that shows one image-map cell at its top-left corner. Until it is given an
// explicit size it always has its cell's size; with an explicit size it draws only its
// children (stretched cells are not drawn). Without an image map it draws nothing at all,
// children included.
class Graphic : public Window {
public:
	Graphic();
	~Graphic() override;

	// Stores the map and cell and sizes the window to the cell (while it has no explicit
	// size).
	void setGraphic(ImageMap* map, int cell);
	ImageMap* getImageMap() const { return imageMap; }
	int getCell() const { return cell; }
	void setColour(float r, float g, float b, float a);

	void updateSelf() override;
	void draw() override;

private:
	void sizeToCell();

	ImageMap* imageMap = nullptr; // not owned: the image map registry's
	int cell = -1;
	float colourR = 1.0f;
	float colourG = 1.0f;
	float colourB = 1.0f;
	float colourA = 1.0f;
};

} // namespace OvGUI
