// The tile grid: where added tiles land, the footstep sound under a point, the dissolving of
// sparse leaves, the drawn cell ranges, and the grid records byte for byte, with damaged
// records stopping the reader.
#include "tiles_testutil.h"

#include "base/byteorder.h"
#include "base/dbgfilereport.h"
#include "game/levels/tileelement.h"
#include "game/levels/tileelementdef.h"
#include "game/levels/tilegridleaf.h"
#include "game/levels/tilegridnode.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "support/logexpect.h"
#include "toolkit/files/binaryfile.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using OvGUI::Vector2d;

using tiletest::Int;

std::string Bool(bool v)
{
	return Int(v ? 1 : 0);
}

// A grid whose only leaf is the one at (0, 0): the root's bottom-right child, then the
// top-left child of each node from 40960 down to 1280.
std::string PathToOrigin(std::string const& leafRecord)
{
	std::string out = Int(0) + Bool(false) + Bool(false) + Bool(false) + Bool(true);
	for (int size = 40960; size >= 1280; size /= 2)
		out += Int(0) + Bool(true);
	out += leafRecord;
	for (int size = 40960; size >= 1280; size /= 2)
		out += Bool(false) + Bool(false) + Bool(false);
	return out;
}

class TileGridTest : public tiletest::TilesTest {
protected:
	void SetUp() override
	{
		tiletest::TilesTest::SetUp();
		defs = loadDefs(R"(<tiledef name="grass" cellname="grass"/>
		                   <tiledef name="stone" cellname="stone" tilesoundtype="hard"
		                            soundtypeinter="bottom"/>)");
		grass = defs->get("grass");
		stone = defs->get("stone");
		root = makeRoot();
	}
	void TearDown() override
	{
		root.reset();
		tiletest::TilesTest::TearDown();
	}

	std::unique_ptr<TileGridNode> makeRoot()
	{
		return std::make_unique<TileGridNode>(window.get(), nullptr, TileGridNode::kRootSize,
		                                      TileGridNode::kRootCorner,
		                                      TileGridNode::kRootCorner);
	}
	void add(TileElementDef* def, double x, double y)
	{
		TileElement tile(def);
		tile.setPos(Vector2d(x, y));
		root->addElement(&tile);
	}
	// The leaf with that corner, following the quadrants down from the root.
	TileGridLeaf* leafAt(int x, int y)
	{
		TileGridTree* t = root.get();
		while (auto* node = dynamic_cast<TileGridNode*>(t)) {
			int const mid = node->getSize() / 2;
			t = node->getChild((x >= node->getX1() + mid ? 1 : 0) +
			                   (y >= node->getY1() + mid ? 2 : 0));
		}
		auto* leaf = dynamic_cast<TileGridLeaf*>(t);
		return leaf && leaf->getX() == x && leaf->getY() == y ? leaf : nullptr;
	}
	std::string written(std::function<void(OvGUI::BinaryFile&)> const& write)
	{
		OvGUI::BinaryFile f;
		EXPECT_TRUE(f.openWriteFile("user:grid.bin"));
		write(f);
		EXPECT_TRUE(f.close());
		return Disk("user/grid.bin");
	}
	void openBytes(OvGUI::BinaryFile& f, std::string const& bytes)
	{
		memory = bytes;
		TFile::AddMemoryFile("grid.bin", memory.data(), uint32_t(memory.size()));
		ASSERT_TRUE(f.openReadFile("grid.bin"));
	}

	TileElementDefs* defs = nullptr;
	TileElementDef* grass = nullptr;
	TileElementDef* stone = nullptr;
	std::unique_ptr<TileGridNode> root;
	std::vector<TileElementDef*> table; // read tables: 0 is the empty cell
	std::string memory;
};

TEST_F(TileGridTest, TilesLandInTheCellUnderTheirCentre)
{
	add(grass, 20, 20);
	add(grass, -20, -20);
	add(grass, 620, 60);
	TileGridLeaf* origin = leafAt(0, 0);
	ASSERT_NE(origin, nullptr);
	EXPECT_EQ(origin->getCell(0, 0), grass);
	EXPECT_EQ(origin->getCell(15, 1), grass);
	ASSERT_NE(leafAt(-640, -640), nullptr);
	EXPECT_EQ(leafAt(-640, -640)->getCell(15, 15), grass);
	// A later tile in the same cell replaces the earlier one.
	add(stone, 21, 22);
	EXPECT_EQ(origin->getCell(0, 0), stone);
	EXPECT_EQ(origin->countFilled(), 2);
	EXPECT_EQ(root->getNumTileSpaces(), 2 * 256);
}

TEST_F(TileGridTest, SoundUnderAPointLooksAtTheCellsSoundArea)
{
	add(stone, 20, 20);
	add(grass, 60, 20);
	struct Case {
		int x, y, type;
	};
	Case const cases[] = {{20, 38, 2}, {20, 20, 0}, {0, 39, 2}, {0, 40, 0}, {60, 38, 0}, {-20, 38, 0},
	                      {100000, 38, 0}};
	for (Case const& c : cases)
		EXPECT_EQ(root->getTileSoundTypeUnder(c.x, c.y), c.type) << c.x << "," << c.y;
}

TEST_F(TileGridTest, LeavesUnder15PercentFullDissolveIntoOwnedTiles)
{
	for (int filled : {38, 39}) {
		SCOPED_TRACE(filled);
		root = makeRoot();
		for (int i = 0; i < filled; ++i)
			add(grass, 20 + 40 * (i % 16), 20 + 40 * (i / 16));
		TileGridTree::Tiles out;
		root->removeUnoptimalGrids(out);
		if (filled == 38) {
			EXPECT_TRUE(root->isEmpty());
			ASSERT_EQ(out.size(), 38u);
			EXPECT_EQ(out[17]->getPos().x, 60); // rows top to bottom, columns left to right
			EXPECT_EQ(out[17]->getPos().y, 60);
			EXPECT_EQ(out[17]->getTileDef(), grass);
		} else {
			EXPECT_TRUE(out.empty());
			ASSERT_NE(leafAt(0, 0), nullptr);
			EXPECT_EQ(leafAt(0, 0)->countFilled(), 39);
		}
	}
}

TEST_F(TileGridTest, DrawsAndCollectsOnlyTheCellsInTheView)
{
	for (int r = 0; r < 16; ++r)
		for (int c = 0; c < 32; ++c)
			add(grass, 20 + 40 * c, 20 + 40 * r);
	struct Case {
		int x1, y1, x2, y2;
		size_t cells;
	};
	Case const cases[] = {
		// Leaf (0, 0): columns 0-15, rows 0-14; leaf (640, 0): columns 0-3 (159 / 40 + 1).
		{0, 0, 799, 599, 16 * 15 + 4 * 15},
		{-5000, -5000, -4000, -4000, 0},
		{620, 0, 660, 0, 2},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.x2);
		recording->rec->Clear();
		root->drawUnsorted(c.x1, c.y1, c.x2, c.y2);
		EXPECT_EQ(quads().size(), c.cells);
		TileGridTree::Tiles out;
		root->getUnsortedElements(c.x1, c.y1, c.x2, c.y2, out);
		EXPECT_EQ(out.size(), c.cells);
	}
	recording->rec->Clear();
	root->drawUnsorted(0, 0, 39, 39);
	auto q = quads();
	ASSERT_EQ(q.size(), 1u);
	EXPECT_NEAR(q[0].cx, 20, 1e-3);
	EXPECT_NEAR(q[0].cy, 20, 1e-3);
}

// A cell is left out where a grid drawn later covers it with opaque pixels only: an opaque
// picture at full alpha, unturned, over all of what the cell would draw.
TEST_F(TileGridTest, CellsHiddenByOpaqueCellsAboveAreLeftOut)
{
	// grass and tall wholly opaque, stone with one texel that is not.
	std::shared_ptr<TTexture> picture = OvGUI::ImageMaps::instance()->get("tiles")->getTexture(0);
	TColor32* texels = nullptr;
	uint32_t pitch = 0;
	ASSERT_TRUE(picture->Lock(&texels, &pitch));
	for (int y = 0; y < 60; ++y)
		for (int x = 0; x < 120; ++x)
			texels[size_t(y) * pitch + size_t(x)] = TColor32(90, 140, 60, x < 80 && y >= 40 ? 0 : 255);
	texels[size_t(39) * pitch + 79] = TColor32(90, 140, 60, 254);
	picture->Unlock();
	defs = loadDefs(R"(<tiledef name="grass" cellname="grass"/>
	                   <tiledef name="stone" cellname="stone"/>
	                   <tiledef name="tall" cellname="tall"/>
	                   <tiledef name="faint" cellname="grass" a="0.99"/>
	                   <tiledef name="turned" cellname="grass" angle="90"/>)");
	TileElementDef* grassDef = defs->get("grass");
	TileElementDef* tall = defs->get("tall");
	std::unique_ptr<TileGridNode> above = makeRoot();
	auto put = [](TileGridTree* grid, TileElementDef* def, int column) {
		TileElement tile(def);
		tile.setPos(Vector2d(20 + 40 * column, 20));
		grid->addElement(&tile);
	};
	// Below: grass in columns 0 to 6, tall in 7. Above: grass, stone, nothing, faint grass,
	// turned grass, grass (over a turned cell below), tall, grass (over the taller tall).
	for (int column = 0; column < 7; ++column)
		put(root.get(), column == 5 ? defs->get("turned") : grassDef, column);
	put(root.get(), tall, 7);
	char const* const upper[] = {"grass", "stone", nullptr, "faint", "turned", "grass", "tall",
	                             "grass"};
	for (int column = 0; column < 8; ++column)
		if (upper[column])
			put(above.get(), defs->get(upper[column]), column);

	struct Case {
		char const* name;
		bool skipHidden;
		std::vector<TileGridTree*> grids;
		std::vector<int> drawn; // the columns drawn below
	};
	std::vector<TileGridTree*> const none;
	Case const cases[] = {
		{"hidden cells left out", true, {above.get()}, {1, 2, 3, 4, 5, 7}},
		{"no grids above", true, none, {0, 1, 2, 3, 4, 5, 6, 7}},
		{"everything drawn when asked to", false, {above.get()}, {0, 1, 2, 3, 4, 5, 6, 7}},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		TRenderer::GetInstance()->SetOption("skip_hidden", c.skipHidden ? "1" : "0");
		recording->rec->Clear();
		root->drawUnsortedBelow(0, 0, 319, 39, c.grids);
		std::vector<int> drawn;
		for (spritetest::Quad const& q : quads())
			drawn.push_back(int(q.left) / 40);
		EXPECT_EQ(drawn, c.drawn);
	}
	TRenderer::GetInstance()->SetOption("skip_hidden", "1");
}

TEST_F(TileGridTest, LeafRecordsAreCompactUpTo254Entries)
{
	TileGridLeaf leaf(window.get(), 0, 0);
	leaf.clear();
	TileElement tile(stone);
	tile.setPos(Vector2d(60, 20)); // column 1, row 0
	leaf.addElement(&tile);
	tile.setPos(Vector2d(620, 620)); // the last cell
	leaf.addElement(&tile);

	std::map<TileElementDef*, int> indices{{nullptr, 0}, {grass, 1}, {stone, 2}};
	std::string cells(256, '\0');
	cells[1] = 2;
	cells[255] = 2;
	EXPECT_EQ(written([&](OvGUI::BinaryFile& f) { leaf.writeBinary(indices, f, 0); }),
	          Int(1) + Bool(true) + cells);

	// 255 entries: ints.
	for (int i = 3; i < 255; ++i)
		indices[reinterpret_cast<TileElementDef*>(uintptr_t(0x1000 + i))] = i;
	ASSERT_EQ(indices.size(), 255u);
	std::string wide;
	for (int i = 0; i < 256; ++i)
		wide += Int(i == 1 || i == 255 ? 2 : 0);
	std::string const wideRecord = Int(1) + Bool(false) + wide;
	EXPECT_EQ(written([&](OvGUI::BinaryFile& f) { leaf.writeBinary(indices, f, 0); }),
	          wideRecord);
	EXPECT_EQ(wideRecord.size(), 4u + 4u + 1024u);
}

TEST_F(TileGridTest, GridRecordsNestDownToTheLeavesAndReadBack)
{
	EXPECT_EQ(written([&](OvGUI::BinaryFile& f) {
		          std::map<TileElementDef*, int> indices{{nullptr, 0}};
		          root->writeBinary(indices, f, 0);
	          }),
	          Int(0) + Bool(false) + Bool(false) + Bool(false) + Bool(false));

	add(grass, 20, 20);
	add(stone, 20, 60);
	std::map<TileElementDef*, int> indices{{nullptr, 0}, {grass, 1}, {stone, 2}};
	std::string cells(256, '\0');
	cells[0] = 1;
	cells[16] = 2;
	std::string const want = PathToOrigin(Int(1) + Bool(true) + cells);
	EXPECT_EQ(written([&](OvGUI::BinaryFile& f) { root->writeBinary(indices, f, 0); }), want);

	OvGUI::BinaryFile f;
	openBytes(f, want);
	auto back = makeRoot();
	table = {nullptr, grass, stone};
	EXPECT_TRUE(back->readRootBinary(table, f, 0, "grid.bin"));
	EXPECT_EQ(f.bytesLeft(), 0);
	root = std::move(back);
	ASSERT_NE(leafAt(0, 0), nullptr);
	EXPECT_EQ(leafAt(0, 0)->getCell(0, 0), grass);
	EXPECT_EQ(leafAt(0, 0)->getCell(0, 1), stone);
	EXPECT_EQ(leafAt(0, 0)->countFilled(), 2);
}

// Damage that breaks the records stops the reader with the grid's line; cells that only name
// no entry of the table are left empty and told in the line of the file being read.
TEST_F(TileGridTest, DamagedRecordsStopTheReaderWithOneLineNamingTheFile)
{
	std::string cells(256, '\0');
	cells[0] = 1;
	cells[1] = 9; // past the table: an empty cell
	std::string const leaf = Int(1) + Bool(true) + cells;
	char const* const pastTable = "1 tile grid cells name no entry of the table of 2; left empty";
	struct Case {
		char const* what;
		std::string bytes;
		bool damaged;
		int filled; // cells of the leaf at (0, 0) after reading (empty when its record was
		            // cut), -1 when it is not there
		char const* noted; // what the file's line tells of cells left empty, if anything
	};
	Case const cases[] = {
		{"an index past the table reads as empty", PathToOrigin(leaf), false, 1, pastTable},
		{"a node where only leaves may be",
		 PathToOrigin(Int(0) + Bool(false) + Bool(false) + Bool(false) + Bool(false)), true, -1,
		 nullptr},
		{"a huge index reads as empty",
		 PathToOrigin(Int(1) + Bool(false) + Int(1) + Int(100000000) + std::string(254 * 4, '\0')),
		 false, 1, pastTable},
		{"a leaf where nodes must be",
		 Int(0) + Bool(true) + leaf + Bool(false) + Bool(false) + Bool(false), true, -1, nullptr},
		{"cut in the cells", PathToOrigin(leaf).substr(0, 150), true, 0, nullptr},
		{"cut in the flags", PathToOrigin(leaf).substr(0, 30), true, -1, nullptr},
		{"a wide leaf longer than the file",
		 PathToOrigin(Int(1) + Bool(false) + std::string(600, '\0')).substr(0, 700), true, 0,
		 nullptr},
		// A changed byte in a flag: the writer gives only 0 and 1.
		{"a presence flag of 254", Int(0) + Int(254) + PathToOrigin(leaf).substr(8), true, -1,
		 nullptr},
		{"a width flag of 254", PathToOrigin(Int(1) + Int(254) + cells), true, 0, nullptr},
	};
	table = {nullptr, grass};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		TExpectLogErrors expected("grid.bin", c.damaged ? 1 : 0);
		std::unique_ptr<TExpectLogErrors> noted;
		if (c.noted)
			noted = std::make_unique<TExpectLogErrors>(std::string("Level: grid.bin: ") + c.noted, 1);
		OvGUI::BinaryFile f;
		openBytes(f, c.bytes);
		root = makeRoot();
		{
			TDbgFileReport report("Level", "grid.bin", TDbgFileReport::kCurrent);
			EXPECT_EQ(root->readRootBinary(table, f, 0, "grid.bin"), !c.damaged);
		}
		EXPECT_EQ(f.isDamaged(), c.damaged);
		TileGridLeaf* origin = leafAt(0, 0);
		EXPECT_EQ(origin ? origin->countFilled() : -1, c.filled);
	}
}

} // namespace
