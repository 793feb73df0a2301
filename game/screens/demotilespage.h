#pragma once

#include "toolkit/core/window.h"

#include <memory>
#include <vector>

class Quadtree;
class SuperTileElement;
class TileGridNode;

// The demo program's tile page: a patch of ground laid from the demo "tiledefs.xml" into a
// tile grid (grass, a path with its edges, cobbles, a rippling pond), crates and raised towers
// as super tiles, and a few discs that wander over it, filed in a loose quadtree whose node
// outlines are drawn. Super tiles and discs are drawn in depth order, so a disc passes behind
// a tower's top and in front of its foot.
//
// The page fills its parent; its sprite space is the page's pixels.
class DemoTilesPage : public OvGUI::Window {
public:
	DemoTilesPage();
	~DemoTilesPage() override;

	void updateSelf() override;
	void draw() override;

	// Cells the grid holds, super tiles and wandering discs (for tests).
	int getGridTileCount() const { return gridTiles; }
	size_t getSuperTileCount() const { return superTiles; }
	size_t getMoverCount() const { return movers; }

private:
	std::unique_ptr<TileGridNode> grid;
	std::unique_ptr<Quadtree> tree; // owns the super tiles and the discs
	int gridTiles = 0;
	size_t superTiles = 0;
	size_t movers = 0;
	double time = 0.0;
};
