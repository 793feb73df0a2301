// Reads arbitrary bytes as the tile grid record of a layer (from a memory file) into a fresh
// root, with a table of three definitions, then asks the grid what a layer asks of it: the
// sound under points, the tiles in views, and the dissolving of sparse leaves.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/debug.h"
#include "files/file.h"
#include "game/levels/tileelement.h"
#include "game/levels/tileelementdef.h"
#include "game/levels/tilegridnode.h"
#include "toolkit/files/binaryfile.h"

namespace {

TileElementDef* gDefs[2] = {};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	// Damaged input is logged on every run; the log is not what is being tested.
	SetDbgSink([](char const*) {});
	gDefs[0] = new TileElementDef();
	gDefs[1] = new TileElementDef();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
	if (size > 1u << 20)
		return 0;
	TFile::AddMemoryFile("fuzz.bin", data, uint32_t(size));
	{
		std::vector<TileElementDef*> table{nullptr, gDefs[0], gDefs[1]};
		TileGridNode root(nullptr, nullptr, TileGridNode::kRootSize, TileGridNode::kRootCorner,
		                  TileGridNode::kRootCorner);
		OvGUI::BinaryFile file;
		if (file.openReadFile("fuzz.bin"))
			root.readRootBinary(table, file, 0, "fuzz.bin");
		root.getNumTileSpaces();
		for (int y = -700; y <= 700; y += 233)
			for (int x = -700; x <= 700; x += 233)
				root.getTileSoundTypeUnder(x, y);
		TileGridTree::Tiles tiles;
		root.getUnsortedElements(-1000, -1000, 1000, 1000, tiles);
		root.getUnsortedElements(40000, -41000, 41000, -40000, tiles);
		tiles.clear();
		root.removeUnoptimalGrids(tiles);
		for (auto const& tile : tiles)
			root.addElement(tile.get());
		root.isEmpty();
	}
	TFile::AddMemoryFile("fuzz.bin", nullptr, 0);
	return 0;
}
