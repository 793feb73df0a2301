/*
 * Keeps a square block of tiles as bare definition pointers, where a tile's position follows from
 * its row, its column and the leaf's origin. Tiles put in are reduced to their definition, and
 * tiles handed out are new objects placed at the cell's centre. Drawing works straight from the
 * definitions and can skip a cell that a grid above covers. The binary form stores indices into a
 * definition table, as bytes when the table is small enough.
 */
#include "game/levels/tilegridleaf.h"

#include <algorithm>

#include "base/dbgfilereport.h"
#include "game/levels/tileelement.h"
#include "game/levels/tileelementdef.h"
#include "render/renderer.h"
#include "toolkit/files/binaryfile.h"
#include "toolkit/files/utils.h"

// One scratch buffer serves all leaves, so two leaves must not be read or written at the same
// time.
uint8_t TileGridLeaf::tempGrid[kCells * kCells];

namespace {

int clampCell(int64_t v)
{
	// The upper limit is kCells itself, because the results also serve as exclusive ends of a
	// range.
	return int(std::clamp<int64_t>(v, 0, TileGridLeaf::kCells));
}

} // namespace

TileGridLeaf::TileGridLeaf(OvGUI::Window* window, int x, int y) : window(window), x(x), y(y) {}

TileGridLeaf::~TileGridLeaf() = default;

void TileGridLeaf::addElement(TileElement* tile)
{
	OvGUI::Vector2d p = tile->getPos();
	int64_t const column = (int64_t(OvGUI::roundToInt(p.x)) - 8 - x) / kCellSize;
	int64_t const row = (int64_t(OvGUI::roundToInt(p.y)) - 8 - y) / kCellSize;
	// A tile routed here from outside the leaf is not stored rather than written astray.
	if (column < 0 || column >= kCells || row < 0 || row >= kCells)
		return;
	// Only the definition is kept, so the leaf does not need the tile afterwards. A second tile
	// for the same cell replaces the first.
	cells[row][column] = tile->getTileDef();
}

int TileGridLeaf::getTileSoundTypeUnder(int px, int py)
{
	int64_t const column = (int64_t(px) - x) / kCellSize, row = (int64_t(py) - y) / kCellSize;
	if (column < 0 || column >= kCells || row < 0 || row >= kCells)
		return 0;
	TileElementDef* def = cells[row][column];
	if (!def)
		return 0;
	// The sound rectangles are relative to a tile's centre, so the cell's centre is rebuilt before
	// comparing. The tests include both edges, as TileElement::soundTypeIntersect does.
	int64_t const cx = x + kCellSize * column + kCellSize / 2;
	int64_t const cy = y + kCellSize * row + kCellSize / 2;
	using OvGUI::roundToInt;
	if (def->getSoundTypeInter1() && cx + roundToInt(def->getSoundTypeInter1LocalExtentX1()) <= px &&
	    px <= cx + roundToInt(def->getSoundTypeInter1LocalExtentX2()) &&
	    cy + roundToInt(def->getSoundTypeInter1LocalExtentY1()) <= py &&
	    py <= cy + roundToInt(def->getSoundTypeInter1LocalExtentY2()))
		return def->getSoundType();
	if (def->getSoundTypeInter2() && cx + roundToInt(def->getSoundTypeInter2LocalExtentX1()) <= px &&
	    px <= cx + roundToInt(def->getSoundTypeInter2LocalExtentX2()) &&
	    cy + roundToInt(def->getSoundTypeInter2LocalExtentY1()) <= py &&
	    py <= cy + roundToInt(def->getSoundTypeInter2LocalExtentY2()))
		return def->getSoundType();
	return 0;
}

void TileGridLeaf::cellRange(int rx1, int ry1, int rx2, int ry2, int& c1, int& c2, int& r1,
                             int& r2) const
{
	// Gives half-open ranges c1 to c2 and r1 to r2. With rx1 = x and rx2 = x + kCellSize, c1 is 0
	// and c2 is 2, so the column touched at the right edge is included. A rectangle far outside
	// clamps both ends to the same value and the loops do nothing.
	c1 = clampCell((int64_t(rx1) - x) / kCellSize);
	c2 = clampCell((int64_t(rx2) - x) / kCellSize + 1);
	r1 = clampCell((int64_t(ry1) - y) / kCellSize);
	r2 = clampCell((int64_t(ry2) - y) / kCellSize + 1);
}

std::unique_ptr<TileElement> TileGridLeaf::makeTile(int column, int row) const
{
	// The cell must be filled, since the tile's methods use the definition unchecked. Each call
	// makes a separate object that the caller owns.
	auto tile = std::make_unique<TileElement>(cells[row][column]);
	tile->setPos(OvGUI::Vector2d(x + kCellSize * column + kCellSize / 2,
	                             y + kCellSize * row + kCellSize / 2));
	return tile;
}

void TileGridLeaf::getUnsortedElements(int rx1, int ry1, int rx2, int ry2, Tiles& out)
{
	int c1, c2, r1, r2;
	cellRange(rx1, ry1, rx2, ry2, c1, c2, r1, r2);
	for (int r = r1; r < r2; ++r)
		for (int c = c1; c < c2; ++c)
			if (cells[r][c])
				out.push_back(makeTile(c, r));
}

int TileGridLeaf::countFilled() const
{
	int n = 0;
	for (auto const& row : cells)
		for (TileElementDef* def : row)
			if (def)
				++n;
	return n;
}

void TileGridLeaf::removeUnoptimalGrids(Tiles& out)
{
	// A leaf filled to exactly kMinFill or more stays as it is. Below that all its tiles move to
	// out.
	if (double(countFilled()) / (kCells * kCells) >= kMinFill)
		return;
	for (int r = 0; r < kCells; ++r)
		for (int c = 0; c < kCells; ++c)
			if (cells[r][c]) {
				// The tile is made before the cell is cleared, because makeTile reads the
				// definition from it. Without the clearing, the tile would exist both here and in
				// out.
				out.push_back(makeTile(c, r));
				cells[r][c] = nullptr;
			}
}

bool TileGridLeaf::isEmpty()
{
	return countFilled() == 0;
}

void TileGridLeaf::clear()
{
	for (auto& row : cells)
		for (TileElementDef*& def : row)
			def = nullptr;
}

void TileGridLeaf::drawUnsortedBelow(int rx1, int ry1, int rx2, int ry2,
                                     std::vector<TileGridTree*> const& above)
{
	int c1, c2, r1, r2;
	cellRange(rx1, ry1, rx2, ry2, c1, c2, r1, r2);
	TRenderer* renderer = TRenderer::GetInstance();
	// Looking for covers is pointless without grids above, and the renderer is tested for null
	// before its option is read.
	bool const skipHidden = !above.empty() && renderer && renderer->GetSkipHiddenOption();
	for (int r = r1; r < r2; ++r)
		for (int c = c1; c < c2; ++c) {
			TileElementDef* def = cells[r][c];
			if (!def)
				continue;
			int const cx = x + kCellSize * c + kCellSize / 2;
			int const cy = y + kCellSize * r + kCellSize / 2;
			OvGUI::Vector2d const pos(cx, cy);
			if (skipHidden && isHidden(def, pos, cx, cy, above))
				continue;
			def->draw(pos, window);
		}
}

bool TileGridLeaf::isHidden(TileElementDef* def, OvGUI::Vector2d pos, int cx, int cy,
                            std::vector<TileGridTree*> const& above) const
{
	int x1, y1, x2, y2;
	if (!def->getDrawnRect(pos, window, x1, y1, x2, y2))
		return false;
	// One cover must hide the whole rectangle; two that each hide half do not count. The cover is
	// measured at this tile's position, so the grids must share the same cell centres. These
	// checks may select other cells on the image maps, but draw selects its own again.
	for (TileGridTree* grid : above)
		if (TileElementDef* cover = grid->getDefAt(cx, cy))
			if (cover->hidesRect(pos, window, x1, y1, x2, y2))
				return true;
	return false;
}

TileElementDef* TileGridLeaf::getDefAt(int px, int py)
{
	// The range is tested before dividing because integer division goes toward zero: -1 /
	// kCellSize is 0 and would pass as the first column.
	int64_t const dx = int64_t(px) - x, dy = int64_t(py) - y;
	if (dx < 0 || dx >= kSize || dy < 0 || dy >= kSize)
		return nullptr;
	return cells[dy / kCellSize][dx / kCellSize];
}

void TileGridLeaf::readBinary(std::vector<TileElementDef*>& defs, OvGUI::BinaryFile& file, int)
{
	// The writer gives 0 or 1; anything else is a damaged byte, and reading on would take the
	// cells at the wrong width.
	int32_t const compactTag = file.readInt();
	if (!file.isDamaged() && compactTag != 0 && compactTag != 1)
		file.countFits(-1, 1); // marks the file damaged
	bool const compact = compactTag == 1;
	if (file.isDamaged() || !file.countFits(kCells * kCells, compact ? 1 : 4))
		return;
	int32_t indices[kCells * kCells];
	if (compact) {
		file.readUCharArray(tempGrid, kCells * kCells);
		// Bytes are widened so that both forms share the index check below.
		for (int i = 0; i < kCells * kCells; ++i)
			indices[i] = tempGrid[i];
	} else {
		for (int32_t& index : indices)
			index = file.readInt();
	}
	// No cell has been touched up to here, so a damaged record leaves the leaf's former content.
	if (file.isDamaged())
		return;
	// An index past the table holds nothing we know: the cell stays empty, told once for the
	// leaf in the level's line.
	int outside = 0;
	for (int i = 0; i < kCells * kCells; ++i) {
		// Valid indices end one below the table size: with 3 entries, 2 is known and 3 is not.
		bool const known = indices[i] >= 0 && size_t(indices[i]) < defs.size();
		outside += !known;
		cells[i / kCells][i % kCells] = known ? defs[size_t(indices[i])] : nullptr;
	}
	if (outside > 0)
		TDbgFileReport::Note("%d tile grid cells name no entry of the table of %d; left empty",
			outside, int(defs.size()));
}

void TileGridLeaf::writeBinary(std::map<TileElementDef*, int>& indices, OvGUI::BinaryFile& file,
                               int)
{
	// readBinary starts at the compact flag, so its caller must already have consumed this tag.
	file.writeInt(kLeafTag);
	// kMaxCompactEntries has to keep every index within a byte, or the cast below would cut it.
	bool const compact = indices.size() <= kMaxCompactEntries;
	file.writeBoolean(compact);
	for (int i = 0; i < kCells * kCells; ++i) {
		auto it = indices.find(cells[i / kCells][i % kCells]);
		// An empty cell is looked up as null, and whatever the map lacks is written as 0. Entry 0
		// of the table used for reading must therefore be null for empty cells to come back empty.
		int32_t const index = it == indices.end() ? 0 : it->second;
		if (compact)
			tempGrid[i] = uint8_t(index);
		else
			file.writeInt(index);
	}
	if (compact)
		file.writeUCharArray(tempGrid, kCells * kCells);
}
