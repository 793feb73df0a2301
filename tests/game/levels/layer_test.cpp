// Layers: what a new layer holds, sorted and unsorted drawing (grid tiles over the others,
// never in a sorted layer), which trees answer which query, and the footstep sound of a layer
// and of the engine's layers 5 down to 0; the grid overlay of the engine's visible layers.
#include "testelement_testutil.h"
#include "tiles_testutil.h"

#include "game/levels/debugoverlays.h"
#include "game/levels/elementengine.h"
#include "game/levels/layer.h"
#include "game/levels/tileelement.h"
#include "game/levels/tilegridnode.h"
#include "toolkit/geometry/convexpolygon.h"
#include "toolkit/geometry/convexpolygons.h"

#include <gtest/gtest.h>

#include <memory>

using lvtest::Journal;
using lvtest::TestElement;
using OvGUI::Vector2d;

namespace {

TEST(Layer, StartsUnnamedAndSortedWithThreeEmptyTreesAndAnEmptyGrid)
{
	Layer layer(nullptr, nullptr);
	EXPECT_EQ(layer.getName(), str("Unnamed Layer"));
	EXPECT_TRUE(layer.getSortedDraw());
	// The index is the intersection type: 0 for elements that never collide, 1 for static and 2
	// for moving ones. A number outside this range, on either side, gives null below.
	for (int type : {0, 1, 2}) {
		ASSERT_NE(layer.getQuadtree(type), nullptr);
		EXPECT_EQ(layer.getQuadtree(type)->getSide(), Quadtree::kRootSide);
		EXPECT_EQ(layer.getQuadtree(type)->getX1(), Quadtree::kRootCorner);
	}
	EXPECT_EQ(layer.getQuadtree(3), nullptr);
	EXPECT_EQ(layer.getQuadtree(-1), nullptr);
	TileGridNode* grid = layer.getTileGrid();
	ASSERT_NE(grid, nullptr);
	// The grid is centred on the origin: from -40960 a side of 81920 reaches to 40960.
	EXPECT_EQ(grid->getSize(), 81920);
	EXPECT_EQ(grid->getX1(), -40960);
	EXPECT_TRUE(grid->isEmpty());
	// createTileGridRoot hands out a fresh root that the caller owns and leaves the layer's own
	// grid in place. Ownership passes to the layer only with the release into setTileGrid.
	std::unique_ptr<TileGridNode> scratch(layer.createTileGridRoot());
	EXPECT_NE(scratch.get(), grid);
	layer.setTileGrid(scratch.release());
	EXPECT_NE(layer.getTileGrid(), grid);
	// Setting null does not leave the layer without a grid, so code may use getTileGrid without a
	// null check.
	layer.setTileGrid(nullptr);
	EXPECT_NE(layer.getTileGrid(), nullptr);
}

TEST(Layer, SortedDrawFollowsTheDrawPointUnsortedTheTrees)
{
	Journal j;
	OvGUI::Window window;
	Layer layer(&window, nullptr);
	struct Spec {
		int id, type;
		double drawY;
		bool elsewhere;
	};
	// All five stand close to (100, 100), well inside the first view, so only type, draw point and
	// flag decide what is drawn and when. Element 5 has a type for which there is no tree.
	Spec const specs[] = {{1, kIntersectMoving, 10, false}, {2, kIntersectNone, 30, false},
		{3, kIntersectStatic, 20, false}, {4, kIntersectNone, 5, true}, {5, 7, 0, false}};
	for (Spec const& s : specs) {
		TestElement* e = TestElement::square(s.id, 100 + s.id, 100, 5, &j);
		e->intersectionType = s.type;
		e->drawPointY = s.drawY;
		e->drawnElsewhere = s.elsewhere;
		// A refused element stays with the caller and must be deleted here; an accepted one
		// belongs to the layer.
		if (!layer.addElement(e)) {
			EXPECT_EQ(s.id, 5) << "only an unknown intersection type is refused";
			delete e;
		}
	}
	// Element 4 is drawn elsewhere but still held, so it counts.
	EXPECT_EQ(layer.getNumElements(), 4);
	layer.draw(0, 0, 800, 600);
	// Ascending draw points 10, 20 and 30 give elements 1, 3, 2. Element 4 would lead with its 5,
	// but the layer leaves it out.
	EXPECT_EQ(j.drawn, (std::vector<int>{1, 3, 2}));
	j.drawn.clear();
	layer.setSortedDraw(false);
	layer.draw(0, 0, 800, 600);
	// Tree by tree, from type 0 to 2: element 2 collides with nothing, 3 is static and 1 is
	// moving. The draw points no longer matter.
	EXPECT_EQ(j.drawn, (std::vector<int>{2, 3, 1}));
	j.drawn.clear();
	// This view starts at x = 200, to the right of all the elements, which lie around x = 101 to
	// 104.
	layer.draw(200, 0, 800, 600);
	EXPECT_TRUE(j.drawn.empty());
}

TEST(Layer, OnlyStaticAndMovingTreesAnswerPolygonAndSegmentQueries)
{
	// The polygons' clock stands still for the whole test, so after every move of the probe its
	// absolute points are recomputed explicitly. The clock is shared by all polygons and is
	// therefore reset at the end.
	OvGUI::ConvexPolygon::setFrameClock([]() -> uint32_t { return 0; });
	Layer layer(nullptr, nullptr);
	OvGUI::ConvexPolygons outline[3];
	TestElement* byType[3];
	for (int type : {0, 1, 2}) {
		auto* p = new OvGUI::ConvexPolygon();
		p->createRect(-10, -10, 10, 10);
		outline[type].add(p);
		// The elements stand at x = 0, 100 and 200 and reach 10 to each side, so a probe reaching
		// 5 to each side meets one of them at a time.
		byType[type] = TestElement::square(type + 1, type * 100, 0, 10);
		byType[type]->intersectionType = type;
		byType[type]->polys = &outline[type];
		layer.addElement(byType[type]);
	}
	OvGUI::ConvexPolygon probe;
	probe.createRect(-5, -5, 5, 5);
	// The probe takes its place from this element, which is not in the layer and so cannot be hit
	// itself.
	TestElement at(9, 0, 0, 0, 0);
	probe.setElement(&at);
	std::list<Element*> none;
	struct Case {
		int x;
		bool staticOnly, movingOnly, both, line, lineStatic;
	};
	Case const cases[] = {
		{0, false, false, false, false, false},   // tree 0 never answers
		{100, true, false, true, true, true},
		{200, false, true, true, true, false},
	};
	for (Case const& c : cases) {
		at.setPos(Vector2d(c.x, 0));
		probe.forceAbsRecompute();
		double x1 = c.x - 5, x2 = c.x + 5;
		// The polygon query takes its bounds as x range, then y range, while the segment queries
		// below take point by point. The two flags select the static and the moving tree; with
		// neither set nothing can be hit.
		EXPECT_EQ(layer.intersects(&probe, x1, x2, -5, 5, true, false, nullptr), c.staticOnly)
			<< c.x;
		EXPECT_EQ(layer.intersects(&probe, x1, x2, -5, 5, false, true, nullptr), c.movingOnly)
			<< c.x;
		EXPECT_EQ(layer.intersects(&probe, x1, x2, -5, 5, true, true, nullptr), c.both) << c.x;
		EXPECT_FALSE(layer.intersects(&probe, x1, x2, -5, 5, false, false, nullptr)) << c.x;
		EXPECT_EQ(layer.intersectsLine(x1, 0, x2, 0, x1, 0, x2, 0, true, none), c.line) << c.x;
		EXPECT_EQ(layer.intersectsLineStatic(x1, 0, x2, 0, x1, 0, x2, 0, true, none),
			c.lineStatic)
			<< c.x;
	}
	// The element excluded from a polygon test is passed over.
	at.setPos(Vector2d(100, 0));
	probe.forceAbsRecompute();
	// The static element is the only one at x = 100, where the same query gave a hit before, so
	// excluding it must turn the answer to false.
	EXPECT_FALSE(layer.intersects(&probe, 95, 105, -5, 5, true, true, byType[1]));
	OvGUI::ConvexPolygon::setFrameClock(nullptr);
}

class LayerTiles : public tiletest::TilesTest {
protected:
	void SetUp() override
	{
		// The "wood" definition shares its cell with "grass", so the two look alike and differ
		// only in sound. The sound types soft, hard and wood come back as 1, 2 and 4 in the tests
		// below.
		tiletest::TilesTest::SetUp();
		loadDefs(R"(<tiledef name="grass" cellname="grass" tilesoundtype="soft"/>
		            <tiledef name="stone" cellname="stone" tilesoundtype="hard"/>
		            <tiledef name="wood" cellname="grass" tilesoundtype="wood"/>)");
	}
	void TearDown() override
	{
		// The overlay switch lives in a shared instance; left alone, a grid turned on by one test
		// would add draws to the next.
		DebugOverlays::deleteInstance();
		tiletest::TilesTest::TearDown();
	}
	// The caller must pass the new tile on: to a layer or engine, which keeps it, or to toGrid,
	// which deletes it.
	TileElement* tile(char const* def, double x, double y)
	{
		auto* t = new TileElement(TileElementDefs::instance()->get(def));
		t->setPos(Vector2d(x, y));
		return t;
	}
	// Puts a tile's definition into the layer's grid; the tile itself is not kept.
	static void toGrid(Layer* layer, TileElement* t)
	{
		layer->getTileGrid()->addElement(t);
		delete t;
	}
};

TEST_F(LayerTiles, GridTilesDrawAfterTheOthersAndOnlyInAnUnsortedLayer)
{
	Layer layer(window.get(), nullptr);
	toGrid(&layer, tile("grass", 20, 20));
	ASSERT_TRUE(layer.addElement(tile("stone", 100, 20)));
	EXPECT_EQ(layer.getNumElements(), 1) << "grid tiles are not counted";

	layer.setSortedDraw(false);
	recording->rec->Clear();
	layer.draw(0, 0, 800, 600);
	auto drawn = quads();
	// A tile is 40 wide and placed by its centre, so the free one at x = 100 starts at 80 and the
	// grid one at x = 20 starts at 0. The left edges thus tell which was drawn first.
	ASSERT_EQ(drawn.size(), 2u);
	EXPECT_DOUBLE_EQ(drawn[0].left, 80) << "the free tile first";
	EXPECT_DOUBLE_EQ(drawn[1].left, 0) << "then the grid";

	layer.setSortedDraw(true);
	recording->rec->Clear();
	layer.draw(0, 0, 800, 600);
	drawn = quads();
	ASSERT_EQ(drawn.size(), 1u);
	EXPECT_DOUBLE_EQ(drawn[0].left, 80);
}

TEST_F(LayerTiles, FootstepSoundComesFromTheGridFirstAndFromTheTopLayerUpToFive)
{
	ElementEngine engine(window.get(), nullptr);
	// Seven layers, 0 to 6, so that one lies above layer 5, where the search begins.
	for (int i = 0; i < 7; ++i)
		engine.addLayer();
	// Layer 2: grass in the grid over stone in tree 0 at (20, 20); stone alone at (100, 20).
	toGrid(engine.getLayer(2), tile("grass", 20, 20));
	engine.addElement(tile("stone", 20, 20), 2);
	engine.addElement(tile("stone", 100, 20), 2);
	// Both tiles lie under (20, 20), and the grid's grass answers before the stone in the tree. At
	// (100, 20) the grid is empty and the tree is asked.
	EXPECT_EQ(engine.getLayer(2)->getTileSoundTypeUnder(20, 20), 1);
	EXPECT_EQ(engine.getLayer(2)->getTileSoundTypeUnder(100, 20), 2);
	// Layer 5 (wood) covers (100, 20) too; layer 6 is never asked.
	engine.addElement(tile("wood", 100, 20), 5);
	engine.addElement(tile("grass", 180, 20), 6);
	struct Case {
		double x, y;
		int type;
	};
	// The wood tile spans x = 80 to 120 with the border included: 120.4 rounds to 120 and still
	// hits, 120.6 rounds to 121 and misses.
	Case const cases[] = {
		{20, 20, 1},     // only layer 2
		{100, 20, 4},    // layers 2 and 5: layer 5's
		{120.4, 20, 4},  // rounds to the tile's right border
		{120.6, 20, 0},  // rounds past it
		{180, 20, 0},    // only layer 6
	};
	for (Case const& c : cases)
		EXPECT_EQ(engine.getTileSoundTypeUnder(Vector2d(c.x, c.y)), c.type) << c.x;

	// A level of three layers is asked from its layer 2 down.
	ElementEngine small(window.get(), nullptr);
	for (int i = 0; i < 3; ++i)
		small.addLayer();
	small.addElement(tile("stone", 100, 20), 2);
	small.addElement(tile("grass", 100, 20), 0);
	// The stone in layer 2 hides the grass in layer 0. The absent layers 3 to 5 are passed over,
	// and an engine without any layer answers 0.
	EXPECT_EQ(small.getTileSoundTypeUnder(Vector2d(100, 20)), 2);
	ElementEngine none(window.get(), nullptr);
	EXPECT_EQ(none.getTileSoundTypeUnder(Vector2d(100, 20)), 0);
}

TEST_F(LayerTiles, GridOverlayOutlinesTheTreesOfTheVisibleLayersOnly)
{
	window->setSpriteRight(800);
	window->setSpriteBottom(600);
	ElementEngine engine(window.get(), nullptr);
	for (int i = 0; i < 2; ++i)
		engine.addLayer();
	engine.addElement(TestElement::square(1, 100, 100, 5), 0);
	engine.addElement(TestElement::square(2, 3000, 100, 5), 1);

	recording->rec->Clear();
	engine.getLayer(0)->drawGrid(0, 0, 800, 600);
	size_t const layerZeroGrid = recording->draws().size();
	// Guards the sum at the end: if the grid of layer 0 drew nothing, that sum would hold even
	// without an overlay.
	ASSERT_GT(layerZeroGrid, 3u);

	// One flag per layer, by index: layer 0 is visible and layer 1 hidden. Were the grid of layer
	// 1 outlined too, the last count would exceed the sum.
	std::vector<bool> flags{true, false};
	recording->rec->Clear();
	engine.draw(flags);
	size_t const plain = recording->draws().size();
	DebugOverlays::instance()->setShowGrid(true);
	recording->rec->Clear();
	engine.draw(flags);
	EXPECT_EQ(recording->draws().size(), plain + layerZeroGrid);
}

} // namespace
