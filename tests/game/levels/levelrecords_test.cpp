// The layer's and the element engine's shares of the level files: hand-made records of every
// kind read and written back byte for byte, the empty layer, the definition table and how
// plain tiles are regrouped into the grid, records of unknown kinds dropped in place, the
// editor's grid dissolve, the XML records, the visibility groups the reader fills, and damaged
// files (cut anywhere, huge counts, bad indices, a layer count out of step, endless nesting)
// that stop the reader without a crash or a large allocation.
#include "game/objects/records_testutil.h"

#include "base/dbgfilereport.h"
#include "base/debug.h"
#include "base/timesource.h"
#include "game/characters/nodeelement.h"
#include "game/levels/elementengine.h"
#include "game/levels/entity.h"
#include "game/levels/entitydefs.h"
#include "game/levels/layer.h"
#include "game/levels/level.h"
#include "game/levels/quadtree.h"
#include "game/levels/sessionview.h"
#include "game/levels/supertileelement.h"
#include "game/levels/tileelement.h"
#include "game/levels/tileelementdef.h"
#include "game/levels/tilegridnode.h"
#include "game/levels/togglevisels.h"
#include "game/objects/ambientsoundelement.h"
#include "game/objects/chairelement.h"
#include "game/objects/chairtypes.h"
#include "game/objects/clickobjectelement.h"
#include "game/objects/clickobjectelementdefs.h"
#include "game/objects/doorelement.h"
#include "game/objects/doortypes.h"
#include "game/objects/wavemakerelement.h"
#include "game/objects/wavemakermanager.h"
#include "game/levels/worldmapposelement.h"
#include "game/story/cheats.h"
#include "support/logexpect.h"
#include "toolkit/files/random.h"
#include "toolkit/files/savereplay.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using objtest::Double;
using objtest::Int;
using objtest::String;
using OvGUI::Vector2d;

// Four bytes, not one: a flag is stored as a whole Int of 1 or 0. Byte offsets into a record, such
// as the cuts made in Node records further down, depend on this.
std::string Bool(bool v)
{
	return Int(v ? 1 : 0);
}

// The float's bit pattern is stored as an Int, not its rounded value: 1.0f becomes 0x3f800000.
// memcpy copies the bits without breaking the aliasing rules a pointer cast would break.
std::string Float(float v)
{
	uint32_t bits;
	std::memcpy(&bits, &v, 4);
	return Int(int32_t(bits));
}

// The two flags differ, and so do the three floats 1, 0.5 and 0.25, so most mix-ups in the order
// of fields show in a byte comparison. An empty group means the tile belongs to no visibility
// group.
std::string SuperTile(std::string const& def, int x, int y, int height, std::string const& group)
{
	return String(def) + Int(x) + Int(y) + Int(height) + Bool(true) + Bool(false) + Float(1) +
	       Float(0.5f) + Float(0.25f) + Float(1) + String(group);
}

// The type is an index into the table of wave-maker types and is written unchecked, so tests can
// pass 5 or -1 to get a record the reader must drop.
std::string WaveMaker(int type, int x, int y)
{
	return Int(type) + Int(x) + Int(y) + Double(90) + Double(25);
}

// An id of -1 stands for a click object that has none yet; the level then gives it one while
// reading. The id also goes into the name, so ids 7 and 12 give "lever7" and "lever12".
std::string ClickObject(std::string const& def, int x, int y, int id, std::string const& group)
{
	return String(def) + Int(x) + Int(y) + Int(id) + String("lever" + std::to_string(id)) +
	       String("pull") + String("p2") + String(group);
}

// The index counts in the layer's own definition table, where 0 means no tile, so a free tile
// makes sense only together with the table written before it.
std::string FreeTile(int index, int x, int y)
{
	return Int(index) + Int(x) + Int(y);
}

// The leading 0 marks a node, and one flag follows for each of its four children. A set flag is
// followed at once by that child's record; here none is set, so the grid is a lone root.
std::string const kEmptyGrid = Int(0) + Bool(false) + Bool(false) + Bool(false) + Bool(false);

// A grid whose only leaf is the one at (0, 0): the root's bottom-right child, then the
// top-left child of each node from 40960 down to 1280.
std::string GridAtOrigin(std::string const& leafRecord)
{
	// The three children that come before the bottom-right one are absent, so their flags are
	// written first and the set flag last, directly in front of the child's record.
	std::string out = Int(0) + Bool(false) + Bool(false) + Bool(false) + Bool(true);
	// Six nodes are opened, with sizes 40960, 20480, 10240, 5120, 2560 and 1280. Each has its
	// first flag set, so the next record lies inside it. The child of the 1280 node is 640 wide,
	// which is 16 cells of 40: the leaf.
	for (int size = 40960; size >= 1280; size /= 2)
		out += Int(0) + Bool(true);
	out += leafRecord;
	// A node's other three flags come after its first child's whole record, so the six nodes are
	// closed here, innermost first. The root needs no closing, as its last flag was already
	// written.
	for (int size = 40960; size >= 1280; size /= 2)
		out += Bool(false) + Bool(false) + Bool(false);
	return out;
}

// The compact leaf at (0, 0) with its top four rows (64 cells, enough to be worth a leaf)
// holding table entry 2.
std::string FourRowsLeaf()
{
	// A leaf is 16 x 16 cells with one byte each, row by row, so the first 64 bytes are the top
	// four rows. The byte is the index in the layer's table, and 0 leaves a cell empty.
	std::string cells(256, '\0');
	std::fill(cells.begin(), cells.begin() + 64, '\2');
	// The leading 1 tells a leaf from a node, which starts with 0.
	return Int(1) + Bool(true) + cells;
}

// The parts of a layer record with one record of each binary kind: a super tile, a wave
// maker, a click object (id 7), the table {none, tall, grass}, one free tall tile and the
// grass grid of FourRowsLeaf. Every element lies in one quadtree cell, so they come back in
// file order.
struct LayerParts {
	// The height 5 is checked after reading, so it must differ from the 0 used by the other super
	// tiles in these tests.
	std::string superTiles = Int(1) + SuperTile("tall", 100, 100, 5, "");
	std::string waveMakers = Int(1) + WaveMaker(0, 150, 120);
	// With id 7 read, the level's next unused id has to be 8.
	std::string clickObjects = Int(1) + ClickObject("lever", 60, 200, 7, "");
	// The count includes entry 0, which has no name in the file, so a count of 3 is followed by
	// two strings: "tall" is entry 1 and "grass" entry 2. The free tile and the grid cells refer
	// to these numbers, so changing the order here means changing them too.
	std::string table = Int(3) + String("tall") + String("grass");
	// Entry 1 is "tall", which is not 40 x 40, so this tile stays free when the layer is written
	// again and does not move into the grid.
	std::string freeTiles = Int(1) + FreeTile(1, 180, 60);
	std::string grid = GridAtOrigin(FourRowsLeaf());

	// Joins the sections in the order the reader expects. A test can replace one member before the
	// call and leave the sections around it intact, which shows whether the reader stays in step.
	std::string bytes() const
	{
		return superTiles + waveMakers + clickObjects + table + freeTiles + grid;
	}
};

// No super tiles, wave makers or click objects, a table of size 1 that holds just the nameless
// entry 0, no free tiles and an empty grid. The table's count is therefore 1 and not 0, which the
// reader refuses as damage.
std::string const kEmptyLayer = Int(0) + Int(0) + Int(0) + Int(1) + Int(0) + kEmptyGrid;

// Links are given as indexes into the block of nodes, counted from 0, and may point forward. The
// fixed part is 13 bytes: 4 for the flag, 1 for the kind and 4 each for x and y. With the count of
// siblings it is 17. The damage tests cut records at these two offsets, so a new field here would
// move their cuts.
std::string Node(bool macro, int kind, int x, int y, std::vector<int> const& siblings,
                 std::vector<std::pair<int, double>> const& macros)
{
	std::string out = Bool(macro) + std::string(1, char(kind)) + Int(x) + Int(y);
	out += Int(int32_t(siblings.size()));
	for (int s : siblings)
		out += Int(s);
	out += Int(int32_t(macros.size()));
	for (auto const& m : macros)
		out += Int(m.first) + Double(m.second);
	return out;
}

// The binary part of kEngineXml: its two layers, two world-map positions and three path nodes.
struct EngineParts {
	// Must equal the number of layer elements in kEngineXml, since the layers themselves are made
	// by the XML reader and the binary part just fills them.
	std::string layerCount = Int(2);
	LayerParts ground;
	// The "objects" layer holds an entity, a door and a chair, which live in the XML, so its
	// binary record is empty although the layer is not.
	std::string objects = kEmptyLayer;
	// Two records of four numbers each: the place in the level, then the place on the world map.
	// (50, 60) thus belongs to (310, 410), and the round-trip test looks for that 310.
	std::string worldMap = Int(2) + Int(10) + Int(20) + Int(300) + Int(400) + Int(50) + Int(60) +
	                       Int(310) + Int(410);
	// The first node links to both others and has a macro link of length 150.5 to the third. The
	// others link back, so every index used lies between 0 and 2.
	std::string nodes = Int(3) + Node(true, 1, 10, 10, {1, 2}, {{2, 150.5}}) +
	                    Node(false, 0, 60, 10, {0}, {}) + Node(true, 2, 110, 10, {0}, {{0, 150.5}});

	// Keeps the order of the engine's file: layer count, one record for each layer, world-map
	// positions, nodes.
	std::string bytes() const
	{
		return layerCount + ground.bytes() + objects + worldMap + nodes;
	}
};

// "ground" is unsorted because plain tiles are regrouped into the grid just for unsorted layers.
// The child named "spot" checks that load positions are taken whatever their element name, and
// "river" is a type that the test looks up after reading.
char const kEngineXml[] = R"(<elementengine>
  <layer name="ground" sorteddraw="false"/>
  <layer name="objects">
    <entity entitydef="barrel" posx="5.5" posy="5"/>
    <door doortype="front" name="d1" posx="50" posy="60"/>
    <chair chairtype="stool" name="seat" posx="30" posy="40"/>
  </layer>
  <loadpositions><loadposition posx="10" posy="20"/><spot posx="30" posy="40"/></loadpositions>
  <ambientsound><ambientsound posx="70" posy="80" type="river"/></ambientsound>
</elementengine>)";

// Stands in for a session: hands out the visibility groups of the test.
class GroupsView : public SessionView {
public:
	// Keeps the pointer without owning it, so the manager has to outlive the view.
	explicit GroupsView(ToggleVisElsManager* manager) : manager(manager) {}
	Vector2d getCameraPos(GameSession*) override { return Vector2d(0, 0); }
	bool isPlayerComingOutOfDoor(GameSession*) override { return false; }
	Element* getLapseEnemy() override { return nullptr; }
	// The session argument is ignored here, which lets a test pass a pointer that is no real
	// session.
	ToggleVisElsManager* getToggleVisElsManager(GameSession*) override { return manager; }

private:
	ToggleVisElsManager* manager;
};

// Gives each test small definition tables from memory files, a clock that stands still and a fixed
// random seed, and removes them all afterwards. The tables are process-wide single instances, so
// anything left over would leak into the next test. Reading goes through openBytes or readXmlText,
// writing through written or xmlText.
class LevelRecordsTest : public objtest::RecordsTest {
protected:
	void SetUp() override
	{
		objtest::RecordsTest::SetUp();
		// These two are the whole set of known tile definitions: "grass" can go into the grid,
		// "tall" cannot, and other names such as "nosuch" count as unknown.
		loadDefs(R"(<tiledef name="grass" cellname="grass"/>
		            <tiledef name="tall" cellname="tall"/>)");
		// The definition files are registered before the test body runs, so they are in place
		// whenever a table is first asked for.
		addFile("entitydefs.xml", R"(<entitydefs><entitydef name="barrel"/></entitydefs>)");
		addFile("doortypes.xml",
		        R"(<doortypes><doortype name="front" type="doorbottom"/></doortypes>)");
		addFile("chairtypes.xml",
		        R"(<chairtypes><chairtype name="stool" tiledef="grass"/></chairtypes>)");
		addFile("clickobjectdefs.xml",
		        R"(<clickobjectdefs><clickobjectdef name="lever" tiledef1="grass"/>
		           </clickobjectdefs>)");
		// The clock is set before the timer is first asked for, so the timer starts from a known
		// time of one second.
		time.SetMicroseconds(1000000);
		OvGUI::Timer::instance();
		// Wave makers draw a random timing when they are read; a fixed seed makes the draws the
		// same on each run.
		OvGUI::Random::instance()->seed(20261215);
	}
	// Undoes SetUp in reverse: the tables go first, then the memory files they were read from, and
	// the base class last.
	void TearDown() override
	{
		// A view set by a test lives on that test's stack, so the global pointer must not survive
		// it.
		SessionView::set(nullptr);
		EntityDefs::deleteInstance();
		DoorTypes::deleteInstance();
		ChairTypes::deleteInstance();
		ClickObjectElementDefs::deleteInstance();
		WaveMakerManager::deleteInstance();
		Cheats::deleteInstance();
		OvGUI::Timer::deleteInstance();
		OvGUI::SaveReplay::deleteInstance();
		OvGUI::Random::deleteInstance();
		// Registering a name with a null pointer and size 0 takes the file away again.
		for (auto const& name : files)
			TFile::AddMemoryFile(name.first.c_str(), nullptr, 0);
		objtest::RecordsTest::TearDown();
	}

	// The text is stored in the fixture first and registered from there, so it lives on after the
	// caller's string is gone and until TearDown has withdrawn the file.
	void addFile(std::string const& name, std::string const& text)
	{
		files.emplace_back(name, text);
		TFile::AddMemoryFile(name.c_str(), files.back().second.data(),
		                     uint32_t(files.back().second.size()));
	}

	// The XML text an element writer gives, with the root element named rootName.
	std::string xmlText(char const* rootName,
	                    std::function<void(OvGUI::XmlElement&)> const& write)
	{
		// Goes through a real file in the user folder and reads it back from disk, so the text
		// compared is exactly what saving produces. Each call overwrites the same file; keep the
		// returned string, not the path.
		OvGUI::XmlDocument doc(false);
		OvGUI::XmlElement root(rootName);
		write(root);
		doc.setRoot(root);
		EXPECT_TRUE(doc.saveFile("user:rec.xml"));
		return Disk("user/rec.xml");
	}
	// Hands the root element of the text to the reader.
	void readXmlText(std::string const& text, std::function<void(OvGUI::XmlElement&)> const& read)
	{
		// A copy in the fixture keeps the bytes alive while the file layer refers to them, even
		// when the caller passed a temporary.
		xmlMemory = text;
		TFile::AddMemoryFile("mem.xml", xmlMemory.data(), uint32_t(xmlMemory.size()));
		OvGUI::XmlDocument doc("mem.xml", false);
		// A failed ASSERT leaves just this helper and not the calling test: the reader is then not
		// called, and the test goes on with an unfilled object.
		ASSERT_TRUE(doc.isLoadOkay());
		OvGUI::XmlElement root = doc.getRoot();
		read(root);
		// Withdrawn after use, so the next call can register other text under the same name.
		TFile::AddMemoryFile("mem.xml", nullptr, 0);
	}

	// A new level whose engine has read kEngineXml.
	std::unique_ptr<Level> engineLevel(std::string const& xml = kEngineXml)
	{
		// Reads the XML part alone, with no session. The layers exist after this but hold no
		// binary content yet; a test must call readBinary on the engine next, as the stored layer
		// count is checked against the layers made here.
		auto level = std::make_unique<Level>(window.get(), nullptr);
		readXmlText(xml, [&](OvGUI::XmlElement& el) {
			level->getElementEngine()->readXML(el, level.get());
		});
		return level;
	}

	template <class T>
	static std::vector<T*> elementsOf(Layer* layer)
	{
		// The rectangle is larger than any position used in these tests, so it finds all the
		// layer's elements. Tiles in the grid are not elements and do not show up here.
		std::vector<Element*> all;
		layer->getUnsortedElements(-100000, -100000, 100000, 100000, all);
		std::vector<T*> out;
		// The cast accepts derived classes as well: a super tile is also a TileElement and is
		// counted under both types.
		for (Element* e : all)
			if (auto* t = dynamic_cast<T*>(e))
				out.push_back(t);
		return out;
	}
	static std::vector<Element*> treeElements(Quadtree* tree)
	{
		std::vector<Element*> all;
		tree->getUnsortedElements(-100000, -100000, 100000, 100000, all);
		return all;
	}
	// Counts the tiles held by the grid, which getNumElements leaves out. A layer's full number of
	// tiles therefore needs both.
	static int gridTiles(Layer* layer)
	{
		TileGridTree::Tiles tiles;
		layer->getTileGrid()->getUnsortedElements(-100000, -100000, 100000, 100000, tiles);
		return int(tiles.size());
	}

	// Declared before the scoped source that refers to it, so it is built earlier and destroyed
	// later.
	TManualTimeSource time;
	TScopedTimeSource scoped{time};
	// Name and text of each registered memory file. TearDown uses the names to withdraw them.
	std::vector<std::pair<std::string, std::string>> files;
	std::string xmlMemory;
};

TEST_F(LevelRecordsTest, LayerRecordWithOneOfEachKindReadsAndWritesBackByteForByte)
{
	std::string const golden = LayerParts().bytes();
	Level level(window.get(), nullptr);
	Layer layer(window.get(), nullptr);
	// Unsorted, so that the grass is written into a grid again; a sorted layer's plain tiles are
	// kept out of it.
	layer.setSortedDraw(false);
	OvGUI::BinaryFile f;
	openBytes(f, golden);
	ASSERT_TRUE(layer.readBinary(false, f, 0, &level));
	// Nothing left over means that each section was read at its full length.
	EXPECT_EQ(f.bytesLeft(), 0);

	auto superTiles = elementsOf<SuperTileElement>(&layer);
	ASSERT_EQ(superTiles.size(), 1u);
	EXPECT_EQ(superTiles[0]->getTileDef()->getName(), str("tall"));
	EXPECT_EQ(superTiles[0]->getHeightInLevel(), 5);
	auto waveMakers = elementsOf<WaveMakerElement>(&layer);
	ASSERT_EQ(waveMakers.size(), 1u);
	EXPECT_EQ(waveMakers[0]->getWaveMakerType(), WaveMakerManager::instance()->getWaveMakerType(0));
	EXPECT_GE(waveMakers[0]->getDrawerIndex(), 0) << "its random timing was started";
	auto clickObjects = elementsOf<ClickObjectElement>(&layer);
	ASSERT_EQ(clickObjects.size(), 1u);
	EXPECT_EQ(clickObjects[0]->getLevel(), &level);
	EXPECT_EQ(clickObjects[0]->getIdWithinLevel(), 7);
	EXPECT_EQ(level.getUnusedClickObjectIDWithinLevel(), 8) << "the id read was announced";
	EXPECT_EQ(elementsOf<TileElement>(&layer).size(), 2u); // the super tile and the free tile
	// Super tile, wave maker, click object and free tile make 4; the 64 grass cells are counted
	// apart, in the grid.
	EXPECT_EQ(layer.getNumElements(), 4);
	EXPECT_EQ(gridTiles(&layer), 64);

	EXPECT_EQ(written([&](OvGUI::BinaryFile& w) { layer.writeBinary(w, 0); }), golden);
	EXPECT_EQ(gridTiles(&layer), 64) << "writing leaves the layer's own grid alone";
	EXPECT_EQ(layer.getNumElements(), 4);
}

TEST_F(LevelRecordsTest, ClickObjectsWithoutAnIdGetTheLevelsNextOne)
{
	LayerParts parts;
	parts.clickObjects =
		Int(3) + ClickObject("lever", 10, 10, -1, "") + ClickObject("lever", 20, 10, 12, "") +
		ClickObject("lever", 30, 10, -1, "");
	Level level(window.get(), nullptr);
	// Announcing 4 makes 5 the next free id. In file order the first lever takes 5, the second
	// brings its own 12 and lifts the next to 13, and the third takes 13. A reader that failed to
	// announce the 12 would give the third one 6.
	level.notifyClickObjectID(4);
	Layer layer(window.get(), nullptr);
	OvGUI::BinaryFile f;
	openBytes(f, parts.bytes());
	ASSERT_TRUE(layer.readBinary(false, f, 0, &level));
	std::vector<int> ids;
	for (ClickObjectElement* c : elementsOf<ClickObjectElement>(&layer))
		ids.push_back(c->getIdWithinLevel());
	// Sorted because the order in which the quadtree returns elements is not what is tested here.
	std::sort(ids.begin(), ids.end());
	EXPECT_EQ(ids, (std::vector<int>{5, 12, 13}));
}

TEST_F(LevelRecordsTest, RecordsOfUnknownKindsAreReadToTheirEndAndDropped)
{
	// The numbers are what must be left after reading, including the good records that LayerParts
	// already has. The change is a plain function pointer, so its lambdas cannot capture anything.
	struct Case {
		char const* what;
		void (*change)(LayerParts&);
		int superTiles, waveMakers, clickObjects, freeTiles;
		char const* told; // what the file's one line says first; nullptr: no line
	};
	// Where a good record follows the bad one, it shows that the reader found the next start.
	// Entry 0 means no tile, so it is dropped without a line. In the case of the unknown table
	// name the entry keeps its place as number 3, and the free tile that uses it is dropped
	// without a second line.
	Case const cases[] = {
		{"unknown super-tile definition",
		 [](LayerParts& p) {
			 // The bad record carries a group name, so the reader has to go past that last string
			 // too before the good tile begins.
			 p.superTiles = Int(2) + SuperTile("nosuch", 1, 1, 0, "g") + SuperTile("tall", 2, 2, 0, "");
		 },
		 1, 1, 1, 1, "the tile definition \"nosuch\" is unknown"},
		{"wave-maker type past the table",
		 [](LayerParts& p) { p.waveMakers = Int(2) + WaveMaker(5, 1, 1) + WaveMaker(0, 2, 2); }, 1,
		 1, 1, 1, "a wave maker of the unknown type 5 is skipped"},
		{"negative wave-maker type",
		 [](LayerParts& p) { p.waveMakers = Int(1) + WaveMaker(-1, 1, 1); }, 1, 0, 1, 1,
		 "a wave maker of the unknown type -1 is skipped"},
		{"unknown click-object definition",
		 [](LayerParts& p) {
			 p.clickObjects = Int(2) + ClickObject("trapdoor", 1, 1, 3, "g") +
			                  ClickObject("lever", 2, 2, 4, "");
		 },
		 1, 1, 1, 1, "click object of unknown kind \"trapdoor\" skipped"},
		{"unknown name in the table",
		 [](LayerParts& p) {
			 // Size 4 for three names, as entry 0 is counted. "nosuch" comes last, so "tall" and
			 // "grass" keep the numbers 1 and 2 that the grid and the good tile use.
			 p.table = Int(4) + String("tall") + String("grass") + String("nosuch");
			 p.freeTiles = Int(2) + FreeTile(3, 20, 20) + FreeTile(1, 180, 60);
		 },
		 1, 1, 1, 1, "the tile definition \"nosuch\" is unknown"},
		{"free tile of entry 0", [](LayerParts& p) { p.freeTiles = Int(1) + FreeTile(0, 1, 1); }, 1,
		 1, 1, 0, nullptr},
		{"free tile past the table",
		 [](LayerParts& p) { p.freeTiles = Int(2) + FreeTile(3, 1, 1) + FreeTile(1, 180, 60); }, 1,
		 1, 1, 1, "a tile names entry 3 of a table of"},
		{"negative free-tile index",
		 [](LayerParts& p) { p.freeTiles = Int(1) + FreeTile(-5, 1, 1); }, 1, 1, 1, 0,
		 "a tile names entry -5 of a table of"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		LayerParts parts;
		c.change(parts);
		Level level(window.get(), nullptr);
		Layer layer(window.get(), nullptr);
		OvGUI::BinaryFile f;
		openBytes(f, parts.bytes());
		{
			// As in a level's read: what was dropped is told in the file's one line.
			TExpectLogErrors told(std::string("Level: records.bin: layer Unnamed Layer: ") +
				(c.told ? c.told : ""), c.told ? 1 : 0);
			// Declared after the expectation and therefore destroyed before it, so a line the
			// report gives at its end is still counted.
			TDbgFileReport report("Level", "records.bin", TDbgFileReport::kCurrent);
			// Dropping a record is not damage: the read succeeds all the same.
			EXPECT_TRUE(layer.readBinary(false, f, 0, &level));
		}
		EXPECT_EQ(f.bytesLeft(), 0) << "the next record was read from the right place";
		EXPECT_EQ(elementsOf<SuperTileElement>(&layer).size(), size_t(c.superTiles));
		EXPECT_EQ(elementsOf<WaveMakerElement>(&layer).size(), size_t(c.waveMakers));
		EXPECT_EQ(elementsOf<ClickObjectElement>(&layer).size(), size_t(c.clickObjects));
		// Super tiles are TileElements too, so the two expected counts are added.
		EXPECT_EQ(elementsOf<TileElement>(&layer).size(), size_t(c.superTiles + c.freeTiles));
		// The grid is the last section, so its full 64 tiles show that the reader was still in
		// step after the dropped record.
		EXPECT_EQ(gridTiles(&layer), 64);
	}
}

// A wave maker of a type the table does not have is read to its end and left out, and the
// debug log names the type it had, one line for each.
TEST_F(LevelRecordsTest, AWaveMakerOfAnUnknownTypeIsSkippedWithADebugLine)
{
	LayerParts parts;
	// The good wave maker stands between the two bad ones and has its own position (2, 2), which
	// tells which of the three was kept.
	parts.waveMakers = Int(3) + WaveMaker(3, 1, 1) + WaveMaker(0, 2, 2) + WaveMaker(-2, 3, 3);
	// Read outside a level's file, each is a line of its own.
	TExpectLogErrors told("a wave maker of the unknown type", 2);
	std::vector<std::string> lines;
	// The sink writes to a local vector through a reference, so it has to be removed before that
	// vector goes away.
	SetDbgSink([&lines](EDbgLevel, char const* line) { lines.push_back(line); });
	Level level(window.get(), nullptr);
	Layer layer(window.get(), nullptr);
	OvGUI::BinaryFile f;
	openBytes(f, parts.bytes());
	// The result is stored and checked after the sink is removed, so no check can leave the test
	// with the sink still set.
	bool const read = layer.readBinary(false, f, 0, &level);
	SetDbgSink(nullptr);
	EXPECT_TRUE(read);
	EXPECT_EQ(f.bytesLeft(), 0);
	auto waveMakers = elementsOf<WaveMakerElement>(&layer);
	ASSERT_EQ(waveMakers.size(), 1u);
	EXPECT_EQ(waveMakers[0]->getPos(), OvGUI::Vector2d(2, 2));
	std::vector<std::string> skipped;
	// Other parts may write debug lines as well, so just those about wave makers are compared.
	for (std::string const& line : lines)
		if (line.find("wave maker") != std::string::npos)
			skipped.push_back(line);
	ASSERT_EQ(skipped.size(), 2u);
	// The blank after the number makes the match exact: type 30 would not pass for type 3.
	EXPECT_NE(skipped[0].find("unknown type 3 "), std::string::npos) << skipped[0];
	EXPECT_NE(skipped[1].find("unknown type -2 "), std::string::npos) << skipped[1];
}

TEST_F(LevelRecordsTest, EmptyLayerWritesSixEmptySections)
{
	Layer layer(window.get(), nullptr);
	EXPECT_EQ(written([&](OvGUI::BinaryFile& w) { layer.writeBinary(w, 0); }), kEmptyLayer);
	OvGUI::BinaryFile f;
	openBytes(f, kEmptyLayer);
	Layer back(window.get(), nullptr);
	// An empty layer has no click objects that need an id, so it can be read without a level.
	EXPECT_TRUE(back.readBinary(false, f, 0, nullptr));
	EXPECT_EQ(f.bytesLeft(), 0);
	EXPECT_EQ(back.getNumElements(), 0);
	EXPECT_TRUE(back.getTileGrid()->isEmpty());
}

TEST_F(LevelRecordsTest, PlainTilesGoToTheGridOnlyInUnsortedLayersAndWhereWorthIt)
{
	TileElementDef* grass = TileElementDefs::instance()->get("grass");
	TileElementDef* tall = TileElementDefs::instance()->get("tall");
	// Grass is the one definition, so the table has size 2 and both free tiles name entry 1. Two
	// tiles are too few for a leaf, so the grid stays empty.
	std::string const twoGrass = Int(0) + Int(0) + Int(0) + Int(2) + String("grass") + Int(2) +
	                             FreeTile(1, 20, 20) + FreeTile(1, 60, 20) + kEmptyGrid;
	struct Case {
		char const* what;
		bool sorted;
		int rows;           // rows of 16 aligned grass tiles from (20, 20)
		bool inGrid;        // whether the write keeps the grass in a grid leaf
		std::string golden; // the whole record, when it is pinned
	};
	// The full leaf holds 64 cells of entry 1, then 192 empty ones, and the free-tile count drops
	// to 0. The last case has no golden bytes; its header, free-tile count and the layer read back
	// are checked instead.
	Case const cases[] = {
		{"sparse tiles of an unsorted layer stay free", false, 0, false, twoGrass},
		{"sorted layer, sparse", true, 0, false, twoGrass},
		{"four rows in an unsorted layer fill a leaf", false, 4, true,
		 Int(0) + Int(0) + Int(0) + Int(2) + String("grass") + Int(0) +
		     GridAtOrigin(Int(1) + Bool(true) + std::string(64, '\1') + std::string(192, '\0'))},
		{"a sorted layer writes no grid", true, 4, false, ""},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		Layer layer(window.get(), nullptr);
		layer.setSortedDraw(c.sorted);
		// A failed ASSERT in here leaves the lambda and not the test.
		auto place = [&layer](TileElementDef* def, double x, double y) {
			auto* tile = new TileElement(def);
			tile->setPos(Vector2d(x, y));
			ASSERT_TRUE(layer.addElement(tile));
		};
		if (c.rows == 0) {
			place(grass, 20, 20);
			place(grass, 60, 20);
		}
		// Fills rows of 16 tiles at cell centres 40 apart: i = 17 is column 1, row 1, at (60, 60).
		// Four rows give the 64 tiles of FourRowsLeaf.
		for (int i = 0; i < 16 * c.rows; ++i)
			place(grass, 20 + 40 * (i % 16), 20 + 40 * (i / 16));
		std::string const bytes = written([&](OvGUI::BinaryFile& w) { layer.writeBinary(w, 0); });
		if (!c.golden.empty()) {
			EXPECT_EQ(bytes, c.golden);
		}
		std::string const head = Int(0) + Int(0) + Int(0) + Int(2) + String("grass");
		EXPECT_EQ(bytes.substr(0, head.size()), head) << "one definition: a table of size 2";
		if (c.sorted) {
			// The four bytes after the table are the number of free tiles. A sorted layer has to
			// list all its tiles there: 2, or 4 x 16 = 64.
			EXPECT_EQ(bytes.substr(head.size(), 4), Int(c.rows == 0 ? 2 : 64));
		}
		EXPECT_EQ(layer.getNumElements(), c.rows == 0 ? 2 : 64) << "the layer keeps its tiles";

		// Read back, the tiles are all there, in the grid or free.
		OvGUI::BinaryFile f;
		openBytes(f, bytes);
		Layer back(window.get(), nullptr);
		back.setSortedDraw(c.sorted);
		ASSERT_TRUE(back.readBinary(false, f, 0, nullptr));
		// The sum is the same wherever the tiles ended up, so none was lost or stored twice; the
		// next check tells where they are.
		EXPECT_EQ(back.getNumElements() + gridTiles(&back), c.rows == 0 ? 2 : 64);
		EXPECT_EQ(gridTiles(&back), c.inGrid ? 64 : 0);
	}

	// A tile that is not 40 x 40 never goes into the grid.
	Layer layer(window.get(), nullptr);
	layer.setSortedDraw(false);
	// The same 64 places that filled a leaf with grass, so the definition's size alone keeps these
	// tiles out of the grid.
	for (int i = 0; i < 64; ++i) {
		auto* tile = new TileElement(tall);
		tile->setPos(Vector2d(20 + 40 * (i % 16), 20 + 40 * (i / 16)));
		layer.addElement(tile);
	}
	OvGUI::BinaryFile f;
	openBytes(f, written([&](OvGUI::BinaryFile& w) { layer.writeBinary(w, 0); }));
	Layer back(window.get(), nullptr);
	back.setSortedDraw(false);
	ASSERT_TRUE(back.readBinary(false, f, 0, nullptr));
	EXPECT_EQ(gridTiles(&back), 0);
	EXPECT_EQ(back.getNumElements(), 64);
}

TEST_F(LevelRecordsTest, EditorModeDissolvesTheGridIntoTileElements)
{
	for (bool editorMode : {false, true}) {
		SCOPED_TRACE(editorMode ? "editor" : "game");
		Layer layer(window.get(), nullptr);
		layer.setSortedDraw(false);
		OvGUI::BinaryFile f;
		openBytes(f, LayerParts().bytes());
		ASSERT_TRUE(layer.readBinary(editorMode, f, 0, nullptr));
		EXPECT_EQ(layer.getTileGrid()->isEmpty(), editorMode);
		EXPECT_EQ(gridTiles(&layer), editorMode ? 0 : 64);
		// In the editor each grid cell becomes an element of its own: 4 + 64 = 68.
		EXPECT_EQ(layer.getNumElements(), editorMode ? 4 + 64 : 4);
		// The cell at (0, 0) has its centre at (20, 20), so dissolving the grid must put exactly
		// one grass tile there.
		int grassAtCorner = 0;
		for (TileElement* tile : elementsOf<TileElement>(&layer))
			if (tile->getTileDef()->getName() == str("grass") && tile->getPos().x == 20 &&
			    tile->getPos().y == 20)
				++grassAtCorner;
		EXPECT_EQ(grassAtCorner, editorMode ? 1 : 0);

		// Written again, the grass goes back into a grid leaf either way.
		std::string const bytes = written([&](OvGUI::BinaryFile& w) { layer.writeBinary(w, 0); });
		OvGUI::BinaryFile again;
		openBytes(again, bytes);
		Layer back(window.get(), nullptr);
		ASSERT_TRUE(back.readBinary(false, again, 0, nullptr));
		// This layer has the default sorted drawing and still gets the grid: draw order decides
		// where tiles are written, not whether a stored grid is read.
		EXPECT_EQ(gridTiles(&back), 64);
		EXPECT_EQ(back.getNumElements(), 4);
	}
}

TEST_F(LevelRecordsTest, LayerXmlHoldsEntitiesDoorsAndChairsAndSkipsTheRest)
{
	// One good and one unknown entry for each kind kept in XML, then the kinds kept in the binary
	// file and one child of no kind. Three elements must remain.
	char const text[] = R"(<layer name="floor" sorteddraw="false">
  <entity entitydef="barrel" posx="10.5" posy="20"/>
  <entity entitydef="nosuch" posx="1" posy="2"/>
  <door doortype="front" name="frontdoor" posx="100" posy="50"/>
  <door doortype="nosuch" name="ghost"/>
  <chair chairtype="stool" name="seat" posx="30" posy="40"/>
  <chair chairtype="nosuch" name="cloud"/>
  <clickobject clickobjectdef="lever" posx="1" posy="1"/>
  <supertile tileelementdef="tall"/>
  <wavemaker type="0"/>
  <somethingelse/>
</layer>)";
	Level level(window.get(), nullptr);
	Layer layer(window.get(), nullptr);
	std::vector<std::string> lines;
	SetDbgSink([&lines](char const* line) { lines.push_back(line); });
	readXmlText(text, [&](OvGUI::XmlElement& el) { layer.readXML(el, &level); });
	SetDbgSink(nullptr);
	// Super tiles, click objects and wave makers live in the binary file: their children here
	// pass without a word. A child of no kind at all is named.
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_NE(lines[0].find("a child \"somethingelse\" of no known kind"), std::string::npos)
		<< lines[0];
	EXPECT_EQ(layer.getName(), str("floor"));
	EXPECT_FALSE(layer.getSortedDraw());
	// Barrel, front door and stool. The unknown definitions add no element, and as the log held a
	// single line, they are passed over without one.
	EXPECT_EQ(layer.getNumElements(), 3);
	auto entities = elementsOf<Entity>(&layer);
	ASSERT_EQ(entities.size(), 1u);
	EXPECT_EQ(entities[0]->getPos().x, 10.5);
	auto doors = elementsOf<DoorElement>(&layer);
	ASSERT_EQ(doors.size(), 1u);
	EXPECT_EQ(doors[0]->getName(), str("frontdoor"));
	EXPECT_EQ(doors[0]->getLevel(), &level);
	// Reading a door also enters it in the level's list of doors, which is why the reader needs
	// the level.
	EXPECT_EQ(level.getDoors(), (std::list<DoorElement*>{doors[0]}));
	auto chairs = elementsOf<ChairElement>(&layer);
	ASSERT_EQ(chairs.size(), 1u);
	EXPECT_EQ(chairs[0]->getLevel(), &level);

	// The returned writer refers to the layer and does not copy it, so the layer must outlive the
	// call it is passed to.
	auto write = [](Layer& l) { return [&l](OvGUI::XmlElement& el) { l.writeXML(el); }; };
	std::string const first = xmlText("layer", write(layer));
	for (char const* child : {"<entity", "<door", "<chair"})
		EXPECT_NE(first.find(child), std::string::npos) << child;
	for (char const* gone : {"clickobject", "supertile", "wavemaker", "nosuch", "somethingelse"})
		EXPECT_EQ(first.find(gone), std::string::npos) << gone;

	// A second level keeps the new door out of the first one's list. Writing what was read from
	// the first text must give the same text again, so nothing is lost or added on the way.
	Level level2(window.get(), nullptr);
	Layer back(window.get(), nullptr);
	readXmlText(first, [&](OvGUI::XmlElement& el) { back.readXML(el, &level2); });
	EXPECT_EQ(back.getNumElements(), 3);
	EXPECT_EQ(xmlText("layer", write(back)), first);

	// Absent attributes keep the defaults.
	Layer plain(window.get(), nullptr);
	readXmlText("<layer/>", [&](OvGUI::XmlElement& el) { plain.readXML(el, nullptr); });
	EXPECT_EQ(plain.getName(), str("Unnamed Layer"));
	EXPECT_TRUE(plain.getSortedDraw());
}

TEST_F(LevelRecordsTest, EngineFilesRoundTripByteForByte)
{
	std::string const golden = EngineParts().bytes();
	// The XML has to be read before the binary part: it makes the two layers that the binary
	// records fill.
	auto level = engineLevel();
	ElementEngine* engine = level->getElementEngine();
	ASSERT_EQ(engine->getNumLayers(), 2);
	EXPECT_EQ(engine->getLayer(0)->getName(), str("ground"));
	EXPECT_EQ(engine->getLayer(1)->getNumElements(), 3);
	EXPECT_EQ(treeElements(engine->getLoadPositionQuadtree()).size(), 2u)
		<< "every child of the load positions, whatever its name";
	auto sounds = treeElements(engine->getAmbientSoundQuadtree());
	ASSERT_EQ(sounds.size(), 1u);
	EXPECT_EQ(static_cast<AmbientSoundElement*>(sounds[0])->getType(), AmbientSoundElement::kRiver);

	OvGUI::BinaryFile f;
	openBytes(f, golden);
	ASSERT_TRUE(engine->readBinary(false, f, 0, level.get()));
	EXPECT_EQ(f.bytesLeft(), 0);
	// The ground layer had no elements from the XML; the 4 come from its binary record.
	EXPECT_EQ(engine->getLayer(0)->getNumElements(), 4);
	auto positions = treeElements(engine->getWorldMapPosQuadtree());
	ASSERT_EQ(positions.size(), 2u);
	EXPECT_EQ(static_cast<WorldMapPosElement*>(positions[1])->getWorldMapPos().x, 310);
	auto nodes = treeElements(engine->getNodeQuadtree());
	ASSERT_EQ(nodes.size(), 3u);
	auto* first = static_cast<NodeElement*>(nodes[0]);
	auto* second = static_cast<NodeElement*>(nodes[1]);
	auto* third = static_cast<NodeElement*>(nodes[2]);
	EXPECT_TRUE(first->isMacroNode());
	// The stored indexes 1 and 2 have become pointers to the second and third node, in the order
	// of the file.
	EXPECT_EQ(first->getSiblings(), (std::vector<NodeElement*>{second, third}));
	EXPECT_EQ(first->getMacroSiblings(), (std::vector<NodeElement*>{third}));
	EXPECT_EQ(first->getMacroSiblingDistances(), (std::vector<double>{150.5}));
	EXPECT_EQ(third->getNodeKind(), 2);
	EXPECT_EQ(second->getSiblings(), (std::vector<NodeElement*>{first}));

	auto writeXml = [](ElementEngine* e) {
		return [e](OvGUI::XmlElement& el) { e->writeXML(el); };
	};
	std::string const xml = xmlText("elementengine", writeXml(engine));
	std::string const bin =
		written([&](OvGUI::BinaryFile& w) { engine->writeBinary(w, 0); });
	EXPECT_EQ(bin, golden);

	// A new level built purely from the written XML and bytes has to write the same two again,
	// which shows that the pair holds the engine's whole stored state.
	auto again = engineLevel(xml);
	OvGUI::BinaryFile f2;
	openBytes(f2, bin);
	ASSERT_TRUE(again->getElementEngine()->readBinary(false, f2, 0, again.get()));
	EXPECT_EQ(xmlText("elementengine", writeXml(again->getElementEngine())), xml);
	EXPECT_EQ(written([&](OvGUI::BinaryFile& w) { again->getElementEngine()->writeBinary(w, 0); }),
	          bin);
}

TEST_F(LevelRecordsTest, EngineWithoutPathNodesWritesACountOfZero)
{
	auto level = engineLevel("<elementengine/>");
	ElementEngine* engine = level->getElementEngine();
	EXPECT_EQ(engine->getNumLayers(), 0);
	// Zero layers, zero world-map positions and zero nodes. The node count is written even when
	// there are no nodes, since the reader expects it.
	std::string const bytes = Int(0) + Int(0) + Int(0);
	EXPECT_EQ(written([&](OvGUI::BinaryFile& w) { engine->writeBinary(w, 0); }), bytes);
	OvGUI::BinaryFile f;
	openBytes(f, bytes);
	EXPECT_TRUE(engine->readBinary(false, f, 0, level.get()));
	EXPECT_TRUE(treeElements(engine->getNodeQuadtree()).empty());
	std::string const xml =
		xmlText("elementengine", [&](OvGUI::XmlElement& el) { engine->writeXML(el); });
	EXPECT_NE(xml.find("<loadpositions"), std::string::npos) << "written even when empty";
	EXPECT_NE(xml.find("<ambientsound"), std::string::npos);
	EXPECT_EQ(xml.find("<layer"), std::string::npos);
}

TEST_F(LevelRecordsTest, EngineReaderStopsAtEveryCut)
{
	std::string const golden = EngineParts().bytes();
	// Tries each shorter length from 0 to one byte less than the whole file, so a cut falls inside
	// every field once. The full length is left out because it reads without damage.
	for (size_t length = 0; length < golden.size(); ++length) {
		SCOPED_TRACE(length);
		// A level for each length, since a read that stops early leaves behind what it had read up
		// to then.
		auto level = engineLevel();
		OvGUI::BinaryFile f;
		openBytes(f, golden.substr(0, length));
		EXPECT_FALSE(level->getElementEngine()->readBinary(false, f, 0, level.get()));
		EXPECT_TRUE(f.isDamaged());
		// One failing length is enough; going on could repeat the same failure for thousands of
		// others.
		if (HasFailure())
			break;
	}
}

TEST_F(LevelRecordsTest, DamagedEngineRecordsStopTheReader)
{
	// The largest 32-bit count. It is a constant known at compile time, so the lambdas below can
	// use it without a capture and still convert to function pointers.
	int32_t const huge = 0x7fffffff;
	struct Case {
		char const* what;
		void (*change)(EngineParts&);
	};
	// Each case damages one section and keeps the rest. For the macro link count, the first 17
	// bytes of a node are kept, which end with its sibling count of 0, and the huge count follows
	// in place of the real one. A leaf may stand just at the bottom of the grid, so one directly
	// under the root is damage.
	Case const cases[] = {
		{"huge super-tile count", [](EngineParts& p) { p.ground.superTiles = Int(huge); }},
		{"negative super-tile count", [](EngineParts& p) { p.ground.superTiles = Int(-1); }},
		{"huge wave-maker count", [](EngineParts& p) { p.ground.waveMakers = Int(huge); }},
		{"huge click-object count", [](EngineParts& p) { p.ground.clickObjects = Int(huge); }},
		{"huge table", [](EngineParts& p) { p.ground.table = Int(huge) + String("tall"); }},
		{"table without entry 0", [](EngineParts& p) { p.ground.table = Int(0); }},
		{"negative table size", [](EngineParts& p) { p.ground.table = Int(-3); }},
		{"huge free-tile count", [](EngineParts& p) { p.ground.freeTiles = Int(huge); }},
		{"a string longer than the file",
		 [](EngineParts& p) { p.ground.table = Int(2) + Int(huge); }},
		{"huge world-map count", [](EngineParts& p) { p.worldMap = Int(huge); }},
		{"negative world-map count", [](EngineParts& p) { p.worldMap = Int(-2); }},
		{"huge node count", [](EngineParts& p) { p.nodes = Int(huge); }},
		{"huge link count",
		 [](EngineParts& p) { p.nodes = Int(1) + Bool(false) + std::string(1, '\0') + Int(0) +
		                                Int(0) + Int(huge) + Int(0); }},
		{"huge macro link count",
		 [](EngineParts& p) { p.nodes = Int(1) + Node(true, 0, 10, 10, {}, {}).substr(0, 17) +
		                                Int(huge); }},
		{"a grid that nests without end",
		 [](EngineParts& p) {
			 // Every turn says that the first child is present and is again a node. A well-formed
			 // grid has six nodes under the root before a leaf, so the reader has to stop at that
			 // depth and not follow the file 100000 levels down the stack.
			 p.ground.grid = Int(0);
			 for (int i = 0; i < 100000; ++i)
				 p.ground.grid += Bool(true) + Int(0);
		 }},
		{"a leaf where a node must be",
		 [](EngineParts& p) { p.ground.grid = Int(0) + Bool(true) + FourRowsLeaf(); }},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		EngineParts parts;
		c.change(parts);
		auto level = engineLevel();
		OvGUI::BinaryFile f;
		openBytes(f, parts.bytes());
		EXPECT_FALSE(level->getElementEngine()->readBinary(false, f, 0, level.get()));
		EXPECT_TRUE(f.isDamaged());
	}
}

TEST_F(LevelRecordsTest, LayerCountOutOfStepReadsNothingMore)
{
	// Each value differs from the 2 layers of the XML: none, too few, too many and negative.
	for (int32_t stored : {0, 1, 3, -1}) {
		SCOPED_TRACE(stored);
		EngineParts parts;
		parts.layerCount = Int(stored);
		std::string const bytes = parts.bytes();
		auto level = engineLevel();
		ElementEngine* engine = level->getElementEngine();
		OvGUI::BinaryFile f;
		openBytes(f, bytes);
		EXPECT_FALSE(engine->readBinary(false, f, 0, level.get()));
		EXPECT_TRUE(f.isDamaged());
		// Just the 4 bytes of the count were taken. With the wrong number of layers the start of
		// the later sections is unknown, so none of them may be read.
		EXPECT_EQ(f.bytesLeft(), int64_t(bytes.size()) - 4);
		EXPECT_EQ(engine->getLayer(0)->getNumElements(), 0);
		EXPECT_TRUE(engine->getLayer(0)->getTileGrid()->isEmpty());
		EXPECT_TRUE(treeElements(engine->getWorldMapPosQuadtree()).empty());
		EXPECT_TRUE(treeElements(engine->getNodeQuadtree()).empty());
	}
}

TEST_F(LevelRecordsTest, NodesReadBeforeADamagedNodeKeepOnlyLinksAmongThemselves)
{
	// The third record is kept up to its position, 13 bytes, and then claims a huge number of
	// siblings. The first two nodes are complete, but each has a link to index 2, which never
	// becomes a node.
	EngineParts parts;
	// The first two link to each other and to the third, whose record is damaged.
	parts.nodes = Int(3) + Node(true, 0, 10, 10, {1, 2}, {{2, 9.0}, {1, 3.0}}) +
	              Node(false, 0, 60, 10, {0, 2}, {}) + Node(false, 0, 110, 10, {}, {}).substr(0, 13) +
	              Int(0x7fffffff);
	auto level = engineLevel();
	ElementEngine* engine = level->getElementEngine();
	OvGUI::BinaryFile f;
	openBytes(f, parts.bytes());
	// The read fails, yet the nodes finished before the damage stay in the tree, so their links
	// must not point to the one that is missing.
	EXPECT_FALSE(engine->readBinary(false, f, 0, level.get()));
	auto nodes = treeElements(engine->getNodeQuadtree());
	ASSERT_EQ(nodes.size(), 2u);
	auto* first = static_cast<NodeElement*>(nodes[0]);
	auto* second = static_cast<NodeElement*>(nodes[1]);
	EXPECT_EQ(first->getSiblings(), (std::vector<NodeElement*>{second}));
	EXPECT_EQ(first->getMacroSiblings(), (std::vector<NodeElement*>{second}));
	// The link to the third node is dropped together with its distance 9.0, so the 3.0 stays
	// paired with the second node although it was stored in second place.
	EXPECT_EQ(first->getMacroSiblingDistances(), (std::vector<double>{3.0}));
	EXPECT_EQ(second->getSiblings(), (std::vector<NodeElement*>{first}));
}

TEST_F(LevelRecordsTest, BadNodeLinksAreSkippedAndEveryNodeIsRead)
{
	EngineParts parts;
	// Links past the block, negative, to the node itself and repeated; the records after them
	// read as written.
	parts.nodes = Int(3) + Node(false, 0, 10, 10, {1, 3, 0, 1}, {{-1, 1.0}}) +
	              Node(true, 0, 60, 10, {0}, {{2, 4.0}, {2, 5.0}}) +
	              Node(true, 2, 110, 10, {}, {{1, 4.0}});
	auto level = engineLevel();
	ElementEngine* engine = level->getElementEngine();
	OvGUI::BinaryFile f;
	openBytes(f, parts.bytes());
	{
		// Two nodes have bad links, and each gets one line, however many links it lost: four for
		// the first node, one for the second.
		TExpectLogErrors skipped("of its links", 2);
		EXPECT_TRUE(engine->readBinary(false, f, 0, level.get()));
	}
	EXPECT_FALSE(f.isDamaged());
	auto nodes = treeElements(engine->getNodeQuadtree());
	ASSERT_EQ(nodes.size(), 3u);
	// Looked up by x, which differs for each node, so the checks do not depend on the order in
	// which the tree returns them.
	std::map<double, NodeElement*> byX;
	for (Element* e : nodes)
		byX[e->getPos().x] = static_cast<NodeElement*>(e);
	EXPECT_EQ(byX[10]->getSiblings(), (std::vector<NodeElement*>{byX[60]}));
	EXPECT_FALSE(byX[10]->hasMacroSiblings());
	EXPECT_EQ(byX[60]->getMacroSiblings(), (std::vector<NodeElement*>{byX[110]}));
	EXPECT_EQ(byX[60]->getMacroSiblingDistances(), (std::vector<double>{4.0}));
	EXPECT_EQ(byX[110]->getNodeKind(), 2);
	EXPECT_EQ(byX[110]->getMacroSiblings(), (std::vector<NodeElement*>{byX[60]}));
}

TEST_F(LevelRecordsTest, MembersOfVisibilityGroupsJoinTheSessionsGroups)
{
	LayerParts parts;
	// Of each kind, one is in "cellar" and one has an empty group name, which must not create
	// members in a group called "".
	parts.superTiles = Int(2) + SuperTile("tall", 100, 100, 0, "cellar") +
	                   SuperTile("tall", 120, 100, 0, "");
	parts.clickObjects = Int(2) + ClickObject("lever", 60, 200, 1, "cellar") +
	                     ClickObject("lever", 80, 200, 2, "");
	int sessionToken = 0;
	auto* session = reinterpret_cast<GameSession*>(&sessionToken);
	struct Case {
		char const* what;
		bool view;
		GameSession* game;
		int members;
	};
	// Joining a group takes both a session and a view. With both, the super tile and the click
	// object in "cellar" make 2 members; without either one, the elements are still read but join
	// nothing.
	Case const cases[] = {
		{"in a session", true, session, 2},
		{"outside a session", true, nullptr, 0},
		{"a session without a view", false, session, 0},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		// Declared before the view and the layer, so the groups are destroyed after both.
		ToggleVisElsManager groups;
		GroupsView view(&groups);
		SessionView::set(c.view ? &view : nullptr);
		Level level(window.get(), nullptr);
		Layer layer(window.get(), c.game);
		OvGUI::BinaryFile f;
		openBytes(f, parts.bytes());
		EXPECT_TRUE(layer.readBinary(false, f, 0, &level));
		EXPECT_EQ(groups.getToggleVisEls("cellar")->getNumMembers(), c.members);
		EXPECT_EQ(groups.getToggleVisEls("")->getNumMembers(), 0);
		// Two super tiles, one wave maker, two click objects and one free tile: group membership
		// does not change what the layer holds.
		EXPECT_EQ(layer.getNumElements(), 6);
		// Reset before the view goes out of scope at the end of this turn.
		SessionView::set(nullptr);
	}
}

} // namespace
