/*
 * Passes tiles, queries, drawing and records down a quadtree whose leaves hold the cells. Each
 * node picks or makes a child for a tile and forwards other calls to the children that exist, so
 * an absent child stands for an empty quadrant. From the root, sides halve from 81920 to 1280 over
 * seven levels of nodes, and below those come leaves of 640. Reading and adding both make children
 * through makeChild, which gives them the same corners.
 */
#include "game/levels/tilegridnode.h"

#include "base/debug.h"
#include "game/levels/tileelement.h"
#include "game/levels/tilegridleaf.h"
#include "toolkit/files/binaryfile.h"
#include "toolkit/files/utils.h"

TileGridNode::TileGridNode(OvGUI::Window* window, TileGridTree* parent, int size, int x, int y)
	: window(window), size(size), x1(x), y1(y), x2(x + size), y2(y + size), midX(x + size / 2),
	  midY(y + size / 2), parent(parent)
{
}

TileGridNode::~TileGridNode() = default;

std::unique_ptr<TileGridTree> TileGridNode::makeChild(int i, bool leaf)
{
	if (leaf) {
		auto child = std::make_unique<TileGridLeaf>(window, quadrantX(i), quadrantY(i));
		// The leaf's constructor leaves its cells unset, so they are cleared before anything can
		// read them as definition pointers.
		child->clear();
		return child;
	}
	return std::make_unique<TileGridNode>(window, this, size / 2, quadrantX(i), quadrantY(i));
}

bool TileGridNode::contains(TileElement* tile)
{
	OvGUI::Vector2d p = tile->getPos();
	int64_t const rx = OvGUI::roundToInt(p.x), ry = OvGUI::roundToInt(p.y);
	// The far edges are excluded: in the root, -40960 is inside and 40960 is not. The sums are
	// 64-bit so that a corner plus the side cannot overflow.
	return rx >= x1 && rx < int64_t(x1) + size && ry >= y1 && ry < int64_t(y1) + size;
}

void TileGridNode::addElement(TileElement* tile)
{
	int const cx = tile->getExtentCenterX(), cy = tile->getExtentCenterY();
	// A centre on a middle line goes right or down. In the root, whose middle is (0, 0), a tile
	// centred on (-20, 20) gives 0 + 2 = 2, the bottom-left quadrant.
	int const i = (midX <= cx ? 1 : 0) + (midY <= cy ? 2 : 0);
	if (!children[i])
		children[i] = makeChild(i, size <= kLeafParentSize);
	children[i]->addElement(tile);
}

int TileGridNode::getTileSoundTypeUnder(int x, int y)
{
	// Unlike in getDefAt, a point on the far edge still passes here.
	if (x < x1 || int64_t(x) > int64_t(x1) + size || y < y1 || int64_t(y) > int64_t(y1) + size)
		return 0;
	for (auto& child : children) {
		if (!child)
			continue;
		// The first sound other than 0 wins, in quadrant order; a 0 only moves the search on to
		// the next child.
		int const type = child->getTileSoundTypeUnder(x, y);
		if (type != 0)
			return type;
	}
	return 0;
}

void TileGridNode::getUnsortedElements(int rx1, int ry1, int rx2, int ry2, Tiles& out)
{
	// Skips the whole subtree when the rectangles are apart; ones that merely touch count as
	// overlapping.
	if (!(rx1 <= int64_t(x1) + size && x1 <= rx2 && ry1 <= int64_t(y1) + size && y1 <= ry2))
		return;
	for (auto& child : children)
		if (child)
			child->getUnsortedElements(rx1, ry1, rx2, ry2, out);
}

void TileGridNode::removeUnoptimalGrids(Tiles& out)
{
	for (auto& child : children) {
		if (!child)
			continue;
		// The child is pruned before it is tested, so a chain of nodes emptied from below
		// disappears in a single pass.
		child->removeUnoptimalGrids(out);
		if (child->isEmpty())
			child.reset();
	}
}

int TileGridNode::getNumTileSpaces()
{
	int n = 0;
	for (auto& child : children)
		if (child)
			n += child->getNumTileSpaces();
	return n;
}

bool TileGridNode::isEmpty()
{
	// Only the presence of children counts: a node that still holds a cleared leaf is not empty
	// until removeUnoptimalGrids drops that leaf.
	for (auto& child : children)
		if (child)
			return false;
	return true;
}

void TileGridNode::clear()
{
	for (auto& child : children)
		child.reset();
}

void TileGridNode::drawUnsortedBelow(int rx1, int ry1, int rx2, int ry2,
                                     std::vector<TileGridTree*> const& above)
{
	for (auto& child : children)
		if (child)
			child->drawUnsortedBelow(rx1, ry1, rx2, ry2, above);
}

TileElementDef* TileGridNode::getDefAt(int x, int y)
{
	if (x < x1 || int64_t(x) >= int64_t(x1) + size || y < y1 || int64_t(y) >= int64_t(y1) + size)
		return nullptr;
	for (auto& child : children)
		if (child)
			if (TileElementDef* def = child->getDefAt(x, y))
				return def;
	return nullptr;
}

void TileGridNode::readBinary(std::vector<TileElementDef*>& defs, OvGUI::BinaryFile& file,
                              int version)
{
	for (int i = 0; i < 4; ++i) {
		// The writer gives 0 or 1; anything else is a damaged byte.
		int32_t const present = file.readInt();
		if (!file.isDamaged() && present != 0 && present != 1)
			file.countFits(-1, 1); // marks the file damaged
		if (file.isDamaged())
			return;
		// A child already in this quadrant stays as it is.
		if (present == 0)
			continue;
		// The child's tag is read here because it decides which type to make; readBinary therefore
		// starts after the tag, although writeBinary writes its own.
		int32_t const tag = file.readInt();
		if (file.isDamaged())
			return;
		// The writer nests exactly as adding does: leaves below the smallest nodes and
		// nowhere else. Anything else would nest without end or put a leaf where its cells
		// do not lie.
		bool const leaf = tag != kNodeTag;
		if (leaf != (size <= kLeafParentSize)) {
			file.countFits(-1, 1); // marks the file damaged
			return;
		}
		// The child is attached before it is read, so whatever it read before damage stays in the
		// grid.
		children[i] = makeChild(i, leaf);
		children[i]->readBinary(defs, file, version);
		if (file.isDamaged())
			return;
	}
}

void TileGridNode::writeBinary(std::map<TileElementDef*, int>& indices, OvGUI::BinaryFile& file,
                               int version)
{
	file.writeInt(kNodeTag);
	for (auto& child : children) {
		file.writeBoolean(child != nullptr);
		if (child)
			child->writeBinary(indices, file, version);
	}
}

bool TileGridNode::readRootBinary(std::vector<TileElementDef*>& defs, OvGUI::BinaryFile& file,
                                  int version, str fileName)
{
	file.readInt(); // the root's own tag: always a node
	if (!file.isDamaged())
		readBinary(defs, file, version);
	if (file.isDamaged()) {
		WriteDbgError("Tile grid: damaged record in %s", fileName.c_str());
		return false;
	}
	return true;
}
