#pragma once

#include "game/levels/tilegridtree.h"

// A square of the tile grid split in four; children are made when first needed. A node of
// side 1280 or less has leaves as children, larger ones have nodes of half their side.
class TileGridNode : public TileGridTree {
public:
	// The root every layer makes: side 81920 at (-40960, -40960).
	static constexpr int kRootSize = 81920;
	static constexpr int kRootCorner = -40960;
	// Nodes of this side or less hold leaves.
	static constexpr int kLeafParentSize = 1280;

	TileGridNode(OvGUI::Window* window, TileGridTree* parent, int size, int x, int y);
	~TileGridNode() override;

	OvGUI::Window* getWindow() override { return window; }
	// A tile outside the node's square is not stored (see contains).
	void addElement(TileElement* tile) override;
	int getTileSoundTypeUnder(int x, int y) override;
	void getUnsortedElements(int x1, int y1, int x2, int y2, Tiles& out) override;
	void removeUnoptimalGrids(Tiles& out) override;
	int getNumTileSpaces() override;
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

	// Reads a whole grid record, tag included, into this root. On damage: one log line
	// naming fileName, and false.
	bool readRootBinary(std::vector<TileElementDef*>& defs, OvGUI::BinaryFile& file,
	                    int version, str fileName);
	// Whether the tile's cell lies in this node's square (the grid can store it).
	bool contains(TileElement* tile);

	int getSize() const { return size; }
	int getX1() const { return x1; }
	int getY1() const { return y1; }
	// 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right; null when absent.
	TileGridTree* getChild(int i) const { return children[i].get(); }

private:
	// The corner of quadrant i.
	int quadrantX(int i) const { return (i & 1) ? midX : x1; }
	int quadrantY(int i) const { return (i & 2) ? midY : y1; }
	std::unique_ptr<TileGridTree> makeChild(int i, bool leaf);

	OvGUI::Window* window; // not owned: the layer's
	int size;
	int x1, y1;
	[[maybe_unused]] int x2, y2; // the far corner, kept for debugging
	int midX, midY;
	[[maybe_unused]] TileGridTree* parent; // not owned; null for the root
	std::unique_ptr<TileGridTree> children[4];
};
