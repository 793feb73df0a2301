#pragma once

#include "base/str.h"
#include "toolkit/widgets/button.h"

namespace OvGUI {

class ImageMapCellPair;

// A button drawn as one image-map cell per state. Without an explicit size it always takes
// the size of its current state's cell (which may change with the state); given an explicit
// pixel size it draws no cell, only its children, since stretched blits draw nothing.
class GraphicButton : public Button {
public:
	GraphicButton() = default;
	~GraphicButton() override;

	void updateSelf() override;
	void draw() override;

	// Looks the four cells up by name; a name the image maps do not hold gives no cell, and
	// the button draws nothing in that state.
	void setGraphic(str up, str down, str over, str disabled);
	// The cell of a state (0 up, 1 down, 2 over, 3 disabled), null when none.
	ImageMapCellPair* getCell(int s) const;

private:
	// While no explicit size was given and an up cell exists: the current cell's size.
	void fitToCell();

	ImageMapCellPair* cells[4] = {};
};

} // namespace OvGUI
