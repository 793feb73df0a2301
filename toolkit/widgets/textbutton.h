#pragma once

#include "base/str.h"
#include "toolkit/widgets/button.h"

namespace OvGUI {

class ImageMapCellPair;

// The standard dialog button: a left cap, a tiled fill and a right cap from the image maps,
// chosen by state ("gui_button_up_*", "_down_*", "_over_*"; disabled uses the up cells), with
// a centred label and its shadow in toolkit font 5. Always 36 pixels high.
//
// A cell missing from the image maps draws nothing and counts 0 pixels wide.
class TextButton : public Button {
public:
	static constexpr int kHeight = 36;

	TextButton();
	~TextButton() override;

	// Ignores h: the button's cells are drawn at their natural height.
	void setPixHeight(int h) override;
	void draw() override;

	void setText(str t) { text = t; }
	str getText() const { return text; }

	// The cells of a state (0 up, 1 down, 2 over, 3 disabled); part 0 left cap, 1 fill,
	// 2 right cap.
	ImageMapCellPair* getCell(int s, int part) const;

private:
	static int stateIndex(int s);

	str text;
	int leftCapWidth = 0;
	int rightCapWidth = 0;
	ImageMapCellPair* leftCap[4] = {};
	ImageMapCellPair* fill[4] = {};
	ImageMapCellPair* rightCap[4] = {};
};

} // namespace OvGUI
