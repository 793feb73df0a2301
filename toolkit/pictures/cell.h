#pragma once

namespace OvGUI {

// One rectangle of an image map. The source rectangle (x1, y1)-(x2, y2) is in texture pixels,
// x2 and y2 exclusive. A cropped picture keeps its full frame: the source rectangle sits at
// (cropOffsetX, cropOffsetY) inside a frame of origWidth x origHeight, the cell's logical size.
class Cell {
public:
	// An origWidth below 1 becomes x2 - x1, an origHeight below 1 becomes y2 - y1 (held to
	// the int range).
	Cell(int x1, int y1, int x2, int y2, int cropOffsetX, int cropOffsetY, int origWidth,
	     int origHeight);

	int x1;
	int y1;
	int x2;
	int y2;
	int cropOffsetX;
	int cropOffsetY;
	int origWidth;
	int origHeight;
	// origWidth / 2 and origHeight / 2 in integer division (7 gives 3.0).
	double halfOrigWidth;
	double halfOrigHeight;
};

} // namespace OvGUI
