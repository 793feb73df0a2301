#pragma once

#include <map>
#include <memory>
#include <vector>

#include "base/str.h"

namespace OvGUI {
class BinaryFile;
class Window;
} // namespace OvGUI

class TileElement;
class TileElementDef;

// The tile grid of a layer: plain 40 x 40 tiles on the 40-pixel lattice, without collision,
// kept as bare definition pointers in 16 x 16 leaves under a fixed quadtree of nodes over
// -40960..40960 on both axes. Drawing a view and finding the footstep sound under a point
// are index computations; the level file stores each leaf as 256 small indices.
//
// Records, depth-first from the root (definition indices are into the level's table of
// definition names, where 0 is the empty cell):
//   node: int 0, then per child (top-left, top-right, bottom-left, bottom-right) a bool
//         "present" and, when true, the child's record
//   leaf: int 1, bool compact (the index table holds at most 254 entries, the empty one
//         included), then 256 unsigned bytes when compact, else 256 ints: the cells row by
//         row from the top, each row left to right
// A reader of a damaged record marks the file damaged and stops; the grid keeps what it read.
class TileGridTree {
public:
	TileGridTree() = default;
	TileGridTree(TileGridTree const&) = delete;
	TileGridTree& operator=(TileGridTree const&) = delete;
	virtual ~TileGridTree() = default;

	using Tiles = std::vector<std::unique_ptr<TileElement>>;

	virtual OvGUI::Window* getWindow() = 0;
	// Stores the tile's definition in the cell under its position; the tile is not kept.
	virtual void addElement(TileElement* tile) = 0;
	// The footstep sound under the point, 0 for none.
	virtual int getTileSoundTypeUnder(int x, int y) = 0;
	// New tiles, owned by the caller, for the cells in the rectangle.
	virtual void getUnsortedElements(int x1, int y1, int x2, int y2, Tiles& out) = 0;
	// Hands the cells of leaves less than 15 % full to out as new tiles (owned by the caller)
	// and drops the leaves and nodes left empty.
	virtual void removeUnoptimalGrids(Tiles& out) = 0;
	virtual int getNumTileSpaces() = 0;
	virtual bool isEmpty() = 0;
	virtual void clear() = 0;
	virtual void readBinary(std::vector<TileElementDef*>& defs, OvGUI::BinaryFile& file,
	                        int version) = 0;
	virtual void writeBinary(std::map<TileElementDef*, int>& indices, OvGUI::BinaryFile& file,
	                         int version) = 0;
	virtual void update(int x1, int y1, int x2, int y2) = 0;
	// The cells in the rectangle (level coordinates), into the window.
	void drawUnsorted(int x1, int y1, int x2, int y2) { drawUnsortedBelow(x1, y1, x2, y2, {}); }
	// The same, leaving out each cell that a cell of one of the grids above (drawn later in
	// the same window) hides wholly with opaque pixels: a software rasteriser pays for
	// every pixel of every tile, and the ground is often drawn twice over.
	virtual void drawUnsortedBelow(int x1, int y1, int x2, int y2,
	                               std::vector<TileGridTree*> const& above) = 0;
	// The definition in the cell holding the point (level coordinates), null for none.
	virtual TileElementDef* getDefAt(int x, int y) = 0;

	// Record tags.
	static constexpr int32_t kNodeTag = 0;
	static constexpr int32_t kLeafTag = 1;
};
