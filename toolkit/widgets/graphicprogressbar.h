#pragma once

#include "base/str.h"
#include "toolkit/widgets/progressbar.h"

namespace OvGUI {

class ImageMapCellPair;

// A progress bar drawn from image-map cells: a back and a bar, each made of a left cap, a
// tiled middle and a right cap at their natural sizes. The bar starts bar offset x right of
// the back and bar offset y below it, and its width is the bar width plus the adjustment.
// A span narrower than its two caps shows only the outer parts of each cap. Children are
// not drawn. Cells that are not registered draw nothing.
class GraphicProgressBar : public ProgressBar {
public:
	GraphicProgressBar(str barLeft, str barMiddle, str barRight, str backLeft, str backMiddle,
		str backRight, int barOffsetX, int barOffsetY, int barWidthAdjust);
	~GraphicProgressBar() override;

	void draw() override;
	virtual void setBarColour(float r, float g, float b, float a);
	virtual void setBackColour(float r, float g, float b, float a);

	// One bar from x1 to x2 (exclusive) with its top at y, in the colour with alpha a times
	// the window's opacity.
	void drawGraphicBar(int x1, int x2, int y, ImageMapCellPair* left, ImageMapCellPair* middle,
		ImageMapCellPair* right, float r, float g, float b, float a);

private:
	// Not owned: cells and maps of the image map registry.
	ImageMapCellPair* barLeft;
	ImageMapCellPair* barMiddle;
	ImageMapCellPair* barRight;
	ImageMapCellPair* backLeft;
	ImageMapCellPair* backMiddle;
	ImageMapCellPair* backRight;
	float barR = 1.0f;
	float barG = 1.0f;
	float barB = 1.0f;
	float barA = 1.0f;
	float backR = 1.0f;
	float backG = 1.0f;
	float backB = 1.0f;
	float backA = 1.0f;
	int barOffsetX;
	int barOffsetY;
	int barWidthAdjust;
};

} // namespace OvGUI
