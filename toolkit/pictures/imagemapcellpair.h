#pragma once

namespace OvGUI {

class ImageMap;

// A cell referred to by name: the image map that holds it and its cell number there. The
// cell-name map of ImageMaps owns one per name; everyone else keeps plain pointers to them.
class ImageMapCellPair {
public:
	ImageMapCellPair(ImageMap* imageMap, int cell) : imageMap(imageMap), cell(cell) {}

	// Makes the pair's cell the current cell of its image map (nothing without a map).
	void setCell();

	ImageMap* getImageMap() const { return imageMap; }
	int getCellIndex() const { return cell; }

	ImageMap* imageMap; // not owned
	int cell;
};

} // namespace OvGUI
