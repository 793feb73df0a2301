#pragma once

#include <cstdint>

#include "game/levels/tilegridtree.h"
#include "toolkit/geometry/vector2d.h"

// 16 x 16 cells of 40 x 40 pixels (640 x 640) holding tile definitions (not owned), row by
// row from the top. The cell in column c, row r is centred on (x + 40c + 20, y + 40r + 20).
class TileGridLeaf : public TileGridTree {
public:
	static constexpr int kCells = 16;
	static constexpr int kCellSize = 40;
	static constexpr int kSize = kCells * kCellSize;
	// A leaf with fewer filled cells than this share is dissolved into free tiles.
	static constexpr double kMinFill = 0.15;
	// Index tables up to this size (the empty entry included) are written as bytes.
	static constexpr size_t kMaxCompactEntries = 254;

	// The cells are not cleared; the maker clears them or reads them.
	TileGridLeaf(OvGUI::Window* window, int x, int y);
	~TileGridLeaf() override;

	OvGUI::Window* getWindow() override { return window; }
	void addElement(TileElement* tile) override;
	int getTileSoundTypeUnder(int x, int y) override;
	void getUnsortedElements(int x1, int y1, int x2, int y2, Tiles& out) override;
	void removeUnoptimalGrids(Tiles& out) override;
	int getNumTileSpaces() override { return kCells * kCells; }
	bool isEmpty() override;
	void clear() override;
	void readBinary(std::vector<TileElementDef*>& defs, OvGUI::BinaryFile& file,
	                int version) override;
	void writeBinary(std::map<TileElementDef*, int>& indices, OvGUI::BinaryFile& file,
	                 int version) override;
	void update(int, int, int, int) override {}
	void drawUnsortedBelow(int x1, int y1, int x2, int y2,
	                       std::vector<TileGridTree*> const& above) override;
	TileElementDef* getDefAt(int x, int y) override;

	int getX() const { return x; }
	int getY() const { return y; }
	TileElementDef* getCell(int column, int row) const { return cells[row][column]; }
	int countFilled() const;

private:
	// The column and row range [c1, c2) x [r1, r2) of a rectangle, clamped to the leaf.
	void cellRange(int rx1, int ry1, int rx2, int ry2, int& c1, int& c2, int& r1,
	               int& r2) const;
	std::unique_ptr<TileElement> makeTile(int column, int row) const;
	// Whether a cell of one of the grids above hides the definition drawn at pos, the
	// centre (cx, cy) of one of this leaf's cells.
	bool isHidden(TileElementDef* def, OvGUI::Vector2d pos, int cx, int cy,
	              std::vector<TileGridTree*> const& above) const;

	OvGUI::Window* window; // not owned: the layer's
	int x, y;
	TileElementDef* cells[kCells][kCells];

	// The compact indices of the leaf being read or written.
	static uint8_t tempGrid[kCells * kCells];
};
