// Tiles and super tiles: the grid test, extents, sound rectangles, collision hand-over, the
// binary records byte for byte, and the super tile's height, tint and visibility group.
#include "tiles_testutil.h"
#include "testelement_testutil.h"

#include "base/byteorder.h"
#include "game/levels/supertileelement.h"
#include "game/levels/tileelement.h"
#include "game/levels/tileelementdef.h"
#include "game/levels/quadtree.h"
#include "game/levels/sessionview.h"
#include "game/levels/debugoverlays.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/files/binaryfile.h"
#include <cstring>
#include <functional>
#include <initializer_list>
#include <list>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <limits>

namespace {

using OvGUI::Vector2d;

char const kOutlined[] = R"(<tiledef name="outlined" cellname="grass"><convexpolygons>
  <convexpoly circleradius="30"><point x="-20" y="-20"/><point x="20" y="-20"/>
  <point x="20" y="20"/><point x="-20" y="20"/></convexpoly></convexpolygons></tiledef>)";

class TileTest : public tiletest::TilesTest {
protected:
	void SetUp() override
	{
		tiletest::TilesTest::SetUp();
		defs = loadDefs(std::string(kOutlined) +
		                R"(<tiledef name="grass" cellname="grass" tilesoundtype="soft"/>
		                   <tiledef name="path_bottom" cellname="grass"/>
		                   <tiledef name="turned" cellname="grass" angle="90"/>
		                   <tiledef name="tall" cellname="tall"/>)");
	}
	TileElementDef* def(char const* name) { return defs->get(name); }

	// What a writer put into a file below the user folder.
	std::string written(std::function<void(OvGUI::BinaryFile&)> const& write)
	{
		OvGUI::BinaryFile f;
		EXPECT_TRUE(f.openWriteFile("user:rec.bin"));
		write(f);
		EXPECT_TRUE(f.close());
		return Disk("user/rec.bin");
	}
	// A reader over the given bytes.
	void openBytes(OvGUI::BinaryFile& f, std::string const& bytes)
	{
		memory = bytes;
		TFile::AddMemoryFile("mem.bin", memory.data(), uint32_t(memory.size()));
		ASSERT_TRUE(f.openReadFile("mem.bin"));
	}

	TileElementDefs* defs = nullptr;
	std::string memory;
};

using tiletest::Int;

std::string Float(float v)
{
	uint32_t bits;
	std::memcpy(&bits, &v, 4);
	return Int(int32_t(bits));
}

using tiletest::String;

TEST_F(TileTest, GridTestNeedsAPlainAlignedUnturned40By40TileWithoutOutline)
{
	struct Case {
		char const* def;
		double x, y;
		bool aligned;
	};
	Case const cases[] = {
		{"grass", 20, 20, true},     {"grass", -20, 60, true},   {"grass", 0, 0, false},
		{"grass", 21, 20, false},    {"grass", 20.6, 20, false}, {"grass", 20.4, 20, true},
		{"grass", -2000.2, 59.5, false}, {"grass", -2020.2, 59.5, true},
		{"turned", 20, 20, true},    // only the picture is turned
		{"outlined", 20, 20, false}, {"tall", 20, 20, false},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(std::string(c.def) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
		TileElement tile(def(c.def));
		tile.setPos(Vector2d(c.x, c.y));
		EXPECT_EQ(tile.isGridAligned40by40NoCollide(), c.aligned);
		SuperTileElement super(def(c.def));
		super.setPos(Vector2d(c.x, c.y));
		EXPECT_FALSE(super.isGridAligned40by40NoCollide());
	}
}

TEST_F(TileTest, ExtentsSoundRectanglesAndDrawPointFollowThePosition)
{
	TileElement tile(def("path_bottom"));
	tile.setPos(Vector2d(100.7, -50.7));
	EXPECT_EQ(tile.getExtentX1(), 80); // 100.7 truncated
	EXPECT_EQ(tile.getExtentX2(), 120);
	EXPECT_EQ(tile.getExtentY1(), -70); // -50.7 truncated toward zero
	EXPECT_EQ(tile.getExtentY2(), -30);
	EXPECT_DOUBLE_EQ(tile.getDrawPointY(), -50.7);
	// A damaged level's tile at the edge of the int range: the extents stop at its ends.
	TileElement far(def("path_bottom"));
	far.setPos(Vector2d(1e12, -1e12));
	EXPECT_EQ(far.getExtentX2(), std::numeric_limits<int>::max());
	EXPECT_EQ(far.getExtentY1(), std::numeric_limits<int>::min());
	SuperTileElement farSuper(def("grass"));
	farSuper.setPos(Vector2d(-1e12, 2147483647.0));
	EXPECT_EQ(farSuper.getExtentX1(), std::numeric_limits<int>::min());
	EXPECT_EQ(farSuper.getExtentY2(), std::numeric_limits<int>::max());
	EXPECT_EQ(tile.getElementType(), kElementTile);
	EXPECT_EQ(tile.getIntersectionType(), 0);

	tile.setPos(Vector2d(20, 20));
	struct Case {
		int x, y;
		bool in;
	};
	Case const cases[] = {{20, 38, true}, {20, 20, false}, {0, 24, true},  {40, 40, true},
	                      {20, 23, false}, {41, 30, false}, {-1, 30, false}};
	for (Case const& c : cases)
		EXPECT_EQ(tile.soundTypeIntersect(c.x, c.y), c.in) << c.x << "," << c.y;
}

// A moving partner of a chosen type that notes who offered it a pair.
class Partner : public lvtest::TestElement {
public:
	explicit Partner(int type) : lvtest::TestElement(1, -5, -5, 5, 5), type(type) {}
	int getElementType() override { return type; }
	void intersectAndAddToList(Element* other, std::list<IntersectedElements*>&) override
	{
		offeredBy.push_back(other);
	}
	int type;
	std::vector<Element*> offeredBy;
};

TEST_F(TileTest, HandsCollisionTestsToCharactersVehiclesAndEntitiesOnly)
{
	TileElement tile(def("outlined"));
	std::list<IntersectedElements*> out;
	for (int type = 0; type <= 16; ++type) {
		Partner partner(type);
		tile.intersectAndAddToList(&partner, out);
		bool const handed = type == kElementCharacter || type == kElementVehicle ||
		                    type == kElementEntity;
		EXPECT_EQ(partner.offeredBy, handed ? std::vector<Element*>{&tile}
		                                    : std::vector<Element*>{})
			<< "type " << type;
	}
	EXPECT_TRUE(out.empty());
}

TEST_F(TileTest, TileRecordRoundsAndReadsBack)
{
	TileElement tile(def("grass"));
	tile.setPos(Vector2d(100.5, -20.5));
	EXPECT_EQ(written([&](OvGUI::BinaryFile& f) { tile.writeBinary(f, 0); }),
	          Int(101) + Int(-20));

	OvGUI::BinaryFile f;
	openBytes(f, Int(101) + Int(-20));
	TileElement back(def("grass"));
	back.readBinary(f, 0);
	EXPECT_EQ(back.getPos().x, 101);
	EXPECT_EQ(back.getPos().y, -20);
}

TEST_F(TileTest, SuperTileRecordAndItsGroup)
{
	SuperTileElement st(def("grass"));
	st.setPos(Vector2d(100, 200));
	st.setHeightInLevel(60);
	st.setSeeThroughIntersection(true);
	st.setOverrideColour(true);
	st.setColour(1, 0.5f, 0.25f, 0.5f);
	st.setToggleVis("gate");
	std::string const want = String("grass") + Int(100) + Int(200) + Int(60) + Int(1) + Int(1) +
	                         Float(1) + Float(0.5f) + Float(0.25f) + Float(0.5f) +
	                         String("gate");
	EXPECT_EQ(written([&](OvGUI::BinaryFile& f) { st.writeBinary(f, 0); }), want);

	// The reader of a layer reads the name, then the tile the rest.
	OvGUI::BinaryFile f;
	openBytes(f, want);
	EXPECT_EQ(f.readString(), str("grass"));
	SuperTileElement back(def("grass"));
	back.readBinary(f, 0);
	EXPECT_FALSE(f.isDamaged());
	EXPECT_EQ(f.bytesLeft(), 0);
	EXPECT_EQ(back.getHeightInLevel(), 60);
	EXPECT_TRUE(back.hasSeeThroughIntersection());
	EXPECT_EQ(back.getToggleVis(), str("gate"));
	// A member of a group starts hidden.
	EXPECT_FALSE(back.isToggleVisOn());
	EXPECT_EQ(back.getExtentX1(), 80);
	EXPECT_EQ(back.getExtentX2(), 120);
	EXPECT_EQ(back.getExtentY1(), 120);
	EXPECT_EQ(back.getExtentY2(), 220);
	EXPECT_DOUBLE_EQ(back.getDrawPointY(), 200);

	// An empty group name shows it again; no height gives the definition's extents.
	back.setToggleVis("");
	EXPECT_TRUE(back.isToggleVisOn());
	back.setHeightInLevel(0);
	EXPECT_EQ(back.getExtentY1(), 180);
}

TEST_F(TileTest, ASuperTileOfHeightNearTheIntRangesEndsSaturatesItsTop)
{
	// Heights a damaged level record can hold; the definition's top is 20 above the tile.
	int const lowest = std::numeric_limits<int>::min();
	int const highest = std::numeric_limits<int>::max();
	struct Case {
		int height;
		int y;
		int top; // getExtentY1
	};
	Case const cases[] = {
		{highest, 0, lowest},
		{highest - 5, 0, lowest},
		{2147483000, 1000, 1000 - 20 - 2147483000},
		{lowest, 0, -20 - lowest},
		{lowest, 200, highest},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.height);
		std::string const record = Int(0) + Int(c.y) + Int(c.height) + Int(0) + Int(0) +
		                           Float(1) + Float(1) + Float(1) + Float(1) + String("");
		OvGUI::BinaryFile f;
		openBytes(f, record);
		SuperTileElement st(def("grass"));
		st.readBinary(f, 0);
		ASSERT_FALSE(f.isDamaged());
		EXPECT_EQ(st.getHeightInLevel(), c.height) << "kept as stored";
		EXPECT_EQ(st.getExtentY1(), c.top);
		EXPECT_EQ(st.getExtentY2(), c.y + 20);
	}
}

// Stands in for a session: notes what the tiles hand to its debug overlay.
class OverlayView : public SessionView {
public:
	Vector2d getCameraPos(GameSession*) override { return Vector2d(0, 0); }
	bool isPlayerComingOutOfDoor(GameSession*) override { return false; }
	Element* getLapseEnemy() override { return nullptr; }
	void addDebugOutline(OvGUI::ConvexPolygons* polys, Vector2d offset) override
	{
		handed.emplace_back(polys, offset);
	}
	std::vector<std::pair<OvGUI::ConvexPolygons*, Vector2d>> handed;
};

TEST_F(TileTest, TheCollisionCheatHandsTheOutlinesToTheSessionsOverlay)
{
	// The overlay draws them over the whole level; a tile drawing its own outline would be
	// hidden by whatever is drawn after it.
	OverlayView view;
	SessionView::set(&view);
	TileElement tile(def("outlined"));
	tile.setPos(Vector2d(100, 200));
	SuperTileElement raised(def("outlined"));
	raised.setPos(Vector2d(300, 400));
	raised.setHeightInLevel(60);
	OvGUI::ConvexPolygons* outline = def("outlined")->getIntersectionPolys();
	ASSERT_NE(outline, nullptr);
	for (bool const on : {false, true}) {
		SCOPED_TRACE(on ? "cheat on" : "cheat off");
		DebugOverlays::instance()->setShowCollisionInfo(on);
		view.handed.clear();
		recording->rec->Clear();
		tile.draw(window.get());
		raised.draw(window.get());
		EXPECT_EQ(recording->draws().size(), 2u) << "the two pictures only";
		using Handed = std::vector<std::pair<OvGUI::ConvexPolygons*, Vector2d>>;
		// The super tile's outline stays at its foot, where it collides.
		Handed const expected = on ? Handed{{outline, Vector2d(100, 200)},
		                                    {outline, Vector2d(300, 400)}}
		                           : Handed{};
		EXPECT_EQ(view.handed, expected);
	}
	DebugOverlays::instance()->setShowCollisionInfo(false);
	DebugOverlays::deleteInstance();
	SessionView::set(nullptr);
}

TEST_F(TileTest, SuperTileDrawsRaisedInItsTintAndHidesOnlyInTheGame)
{
	SuperTileElement st(def("outlined"));
	st.setPos(Vector2d(100, 200));
	st.setHeightInLevel(60);
	recording->rec->Clear();
	st.draw(window.get());
	auto q = quads();
	ASSERT_EQ(q.size(), 1u);
	EXPECT_NEAR(q[0].cx, 100, 1e-3);
	EXPECT_NEAR(q[0].cy, 140, 1e-3);
	EXPECT_EQ(q[0].alpha, 255);

	st.setOverrideColour(true);
	st.setColour(1, 1, 1, 0.5f);
	recording->rec->Clear();
	st.draw(window.get());
	ASSERT_EQ(quads().size(), 1u);
	EXPECT_NEAR(quads()[0].alpha, 127, 1);

	// Hidden: no outline, not drawn into the game window, still drawn elsewhere.
	EXPECT_NE(st.getIntersectionPolys(), nullptr);
	st.setToggleVis("gate");
	EXPECT_EQ(st.getIntersectionPolys(), nullptr);
	EXPECT_EQ(st.getIntersectionType(), 1);
	recording->rec->Clear();
	st.draw(window.get());
	EXPECT_EQ(quads().size(), 1u);

	SuperTileToggleVisEl member(&st);
	member.setVisible(true);
	EXPECT_TRUE(st.isToggleVisOn());
	EXPECT_DOUBLE_EQ(member.getExtentY1(), 120);
	EXPECT_DOUBLE_EQ(member.getExtentX2(), 120);
}

} // namespace

TEST_F(TileTest, SoundUnderAPointComesFromTheFirstTileWhoseStripsHoldIt)
{
	defs = loadDefs(R"(<tiledef name="grass" cellname="grass" tilesoundtype="soft"/>
	            <tiledef name="stone" cellname="stone" tilesoundtype="hard"/>
	            <tiledef name="plain" cellname="grass"/>)");
	std::unique_ptr<Quadtree> tree(lvtest::NewTree());
	// Tiles own nothing filed with them: the test keeps them and takes them out at the end.
	TileElement grass(def("grass")), stone(def("stone")), silent(def("plain"));
	grass.setPos(Vector2d(20, 20));
	stone.setPos(Vector2d(20, 20)); // under grass, filed later
	silent.setPos(Vector2d(5020, 20));
	lvtest::TestElement other(1, 60, 0, 100, 40); // not a tile, over (80, 20)
	for (Element* e : std::initializer_list<Element*>{&grass, &stone, &silent, &other})
		tree->addElement(e);
	struct Case {
		int x, y, type;
	};
	Case const cases[] = {
		{20, 20, 1}, {0, 0, 1}, {40, 40, 1}, // grass first, borders included
		{41, 20, 0}, {80, 20, 0},            // past the tile; a test element has no sound
		{5020, 20, 0},                       // a tile without a sound type
		{-30000, 30000, 0},                  // far from every tile
	};
	for (Case const& c : cases)
		EXPECT_EQ(tree->getTileSoundTypeUnder(c.x, c.y), c.type) << c.x << "," << c.y;
	std::list<Quadtree*> touched;
	for (Element* e : std::initializer_list<Element*>{&grass, &stone, &silent, &other})
		EXPECT_TRUE(tree->removeFromTree(e, touched));
}
