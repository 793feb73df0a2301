// The element engine of a level: the delete sweep on the fake clock, the work rectangle, the
// freeze rules, the order of the collision records over two layers, removal of elements that
// moved without re-filing, the developer overlays, and the spatial queries over test
// elements with square outlines.
#include "engine_testutil.h"

#include "game/levels/debugoverlays.h"
#include "game/levels/elementengine.h"
#include "game/levels/layer.h"
#include "game/levels/loadpositionelement.h"
#include "game/levels/quadtree.h"
#include "game/levels/worldmapposelement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <memory>

using lvtest::Journal;
using lvtest::TestElement;
using OvGUI::Vector2d;
using Pairs = std::vector<std::pair<int, int>>;

namespace {

std::vector<int> sFrozenPieces;

void RecordFrozenPieces(Element* e)
{
	sFrozenPieces.push_back(static_cast<TestElement*>(e)->id);
}

class EngineTest : public lvtest::EngineFixture {
protected:
	void SetUp() override
	{
		EngineFixture::SetUp();
		sFrozenPieces.clear();
	}
};

// ---- the frame ----

TEST_F(EngineTest, FirstUpdateSweepsAtOnceOverTheAllZeroRectangleThenEveryTenSeconds)
{
	layers(1);
	OvGUI::Timer::instance()->setSpeed(2.5); // 40 ms frames of 0.1 s
	view(4500, 4500, 5500, 5500);
	add(TestElement::square(1, -100, -100, 5, &j))->deleteMe = true; // meets (0, 0, 0, 0)
	add(TestElement::square(2, 5000, 5000, 5, &j))->deleteMe = true; // in view only
	add(TestElement::square(3, 5000, 5000, 5, &j));                  // stays

	frame(40);
	EXPECT_EQ(j.lastWords, (std::vector<int>{1}));
	EXPECT_EQ(j.destroyed, (std::vector<int>{1}));
	EXPECT_EQ(engine->getWorkX1(), 4488) << "the rectangle is made after the sweep";

	for (int i = 0; i < 99; ++i)
		frame(40);
	EXPECT_EQ(j.destroyed, (std::vector<int>{1})) << "9.9 s after the first sweep";
	frame(40);
	frame(40);
	EXPECT_EQ(j.lastWords, (std::vector<int>{1, 2}));
	EXPECT_EQ(j.destroyed, (std::vector<int>{1, 2}));
	EXPECT_EQ(engine->getNumElements(), 1);
	// The emptied branch of element 1 (top left of the root) was pruned; element 3's is left.
	Quadtree* moving = engine->getLayer(0)->getQuadtree(kIntersectMoving);
	EXPECT_EQ(moving->getChild(0), nullptr);
	EXPECT_NE(moving->getChild(3), nullptr);
}

TEST_F(EngineTest, WorkRectangleIs1024By768AroundTheTruncatedCentreOfTheView)
{
	EXPECT_EQ(std::vector<int>({engine->getWorkX1(), engine->getWorkY1(), engine->getWorkX2(),
				  engine->getWorkY2()}),
		std::vector<int>({0, 0, 0, 0}));
	struct Case {
		int left, top, right, bottom;
		std::vector<int> rect;
	};
	Case const cases[] = {
		{-1, -1, 0, 0, {-512, -384, 512, 384}},
		{0, 0, 800, 600, {-112, -84, 912, 684}},
		{-801, -601, 0, 0, {-912, -684, 112, 84}}, // -400.5 truncates to -400, not -401
		{100, 200, 101, 201, {-412, -184, 612, 584}},
	};
	for (Case const& c : cases) {
		view(c.left, c.top, c.right, c.bottom);
		frame(16);
		EXPECT_EQ(std::vector<int>({engine->getWorkX1(), engine->getWorkY1(),
					  engine->getWorkX2(), engine->getWorkY2()}),
			c.rect)
			<< c.left << "," << c.top << "," << c.right << "," << c.bottom;
	}
}

TEST_F(EngineTest, OnlyElementsStrictlyOverlappingTheWorkRectangleAreUpdated)
{
	layers(1);
	add(new TestElement(1, 512, 0, 530, 10, &j));    // touches the right edge
	add(new TestElement(2, 511, 0, 530, 10, &j));    // one unit inside
	add(new TestElement(3, 0, -400, 10, -384, &j));  // touches the top edge
	add(new TestElement(4, -530, 0, -512, 10, &j));  // touches the left edge
	add(new TestElement(5, 0, 384, 10, 400, &j));    // touches the bottom edge
	add(new TestElement(6, -10, 383, 10, 400, &j));  // one unit inside
	frame(16);
	std::sort(j.updated.begin(), j.updated.end());
	EXPECT_EQ(j.updated, (std::vector<int>{2, 6}));
}

TEST_F(EngineTest, FreezeStopsUpdatesButCharactersKeepTheirPiecesAndHandedOverElementsCollide)
{
	layers(1);
	ElementEngine::setFrozenPiecesHook(&RecordFrozenPieces);
	struct Kind {
		int id;
		int type;
		bool ignoresFreeze;
		bool updatedElsewhere;
	};
	Kind const kinds[] = {
		{1, kElementEntity, false, false},
		{2, kElementEntity, true, false},
		{3, kElementCharacter, false, false},
		{4, kElementVehicle, false, false},
		{5, kElementPickUp, false, false},
		{6, kElementCharacter, false, true}, // handed to the watch manager
		{7, kElementEntity, false, false},   // overlaps 6
	};
	for (Kind const& k : kinds) {
		int const x = k.id == 7 ? 6 * 100 - 300 + 5 : k.id * 100 - 300;
		TestElement* e = add(TestElement::square(k.id, x, 0, 10, &j));
		e->elementType = k.type;
		e->freezeIgnored = k.ignoresFreeze;
		e->updatedElsewhere = k.updatedElsewhere;
	}
	auto sixAndSeven = [this]() {
		return std::count_if(j.offers.begin(), j.offers.end(), [](std::pair<int, int> o) {
			return (o.first == 6 && o.second == 7) || (o.first == 7 && o.second == 6);
		});
	};
	frame(16, false);
	std::sort(j.updated.begin(), j.updated.end());
	EXPECT_EQ(j.updated, (std::vector<int>{1, 2, 3, 4, 5, 7}));
	EXPECT_TRUE(sFrozenPieces.empty());
	EXPECT_EQ(sixAndSeven(), 1);

	j.updated.clear();
	frame(16, true);
	EXPECT_EQ(j.updated, (std::vector<int>{2}));
	std::sort(sFrozenPieces.begin(), sFrozenPieces.end());
	EXPECT_EQ(sFrozenPieces, (std::vector<int>{3, 4}));
	EXPECT_EQ(sixAndSeven(), 2) << "collision goes on while frozen";

	// Without a hook, frozen characters simply stand.
	ElementEngine::setFrozenPiecesHook(nullptr);
	j.updated.clear();
	frame(16, true);
	EXPECT_EQ(j.updated, (std::vector<int>{2}));
}

TEST_F(EngineTest, CollisionRecordsComeLayerByLayerAndReactOnlyAfterEveryTest)
{
	layers(2);
	// All overlapping, all in the 256 node at (0, 0). Layer 0: moving 1, 2 and static 3;
	// layer 1: moving 4 and static 5.
	TestElement* three = add(TestElement::square(3, 5, 10, 10, &j), 0, kIntersectStatic);
	add(TestElement::square(1, 5, 5, 10, &j), 0);
	add(TestElement::square(2, 10, 5, 10, &j), 0);
	add(TestElement::square(4, 8, 8, 10, &j), 1);
	add(TestElement::square(5, 8, 3, 10, &j), 1, kIntersectStatic);
	// Element 3 leaves on its first reaction; its later pairs were tested before that.
	three->reactionMoveX = 5000;
	frame(16);
	Pairs const expected = {
		{1, 2},                 // layer 0: moving with moving
		{3, 1}, {3, 2},         // layer 0: moving with static (the static one receives)
		{4, 1}, {4, 2},         // layer 0 moving with layer 1 moving
		{5, 1}, {5, 2},         // layer 0 moving with layer 1 static
		{3, 4},                 // layer 1 moving with layer 0 static
		{5, 4},                 // layer 1: moving with static
	};
	EXPECT_EQ(j.offers, expected);
	EXPECT_EQ(j.reactions, expected);
}

TEST_F(EngineTest, RemovalLooksInTheOwnNodeFirstThenWidensUpToNineNodeSidesAndNeverDestroys)
{
	layers(2);
	struct Case {
		int movedTo; // the centre's new x; filed at 5 in the 256 node at (0, 0)
		bool linkLost; // the element no longer knows its node: only the widening search is left
		bool found;
	};
	Case const cases[] = {{5, false, true}, {2600, false, true}, {1000000, false, true},
		{5, true, true}, {300, true, true}, {2500, true, true}, {2600, true, false}};
	for (Case const& c : cases) {
		SCOPED_TRACE(testing::Message() << c.movedTo << (c.linkLost ? ", link lost" : ""));
		TestElement* e = add(TestElement::square(1, 5, 5, 5, &j), 1);
		e->moveBy(c.movedTo - 5, 0);
		if (c.linkLost)
			e->setQuadtree(nullptr);
		Quadtree* moving = engine->getLayer(1)->getQuadtree(kIntersectMoving);
		bool const removed = engine->removeElement(e, 1);
		EXPECT_EQ(removed, c.found) << c.movedTo;
		if (removed) {
			EXPECT_EQ(e->getQuadtree(), nullptr) << c.movedTo;
			EXPECT_TRUE(moving->isEmpty()) << "emptied nodes are pruned";
		} else {
			EXPECT_EQ(moving->getNumElements(), 1) << "left where it was filed";
			e->setBox(0, 0, 10, 10);
			ASSERT_TRUE(engine->removeElement(e, 1));
		}
		delete e;
	}
	EXPECT_TRUE(j.lastWords.empty());
}

TEST_F(EngineTest, LayerIndicesAndIntersectionTypesOutsideTheirRangeFileNothing)
{
	layers(2);
	TestElement e(1, 0, 0, 10, 10, &j);
	for (int bad : {-1, 2, 6}) {
		EXPECT_FALSE(engine->addElement(&e, bad)) << bad;
		EXPECT_FALSE(engine->removeElement(&e, bad)) << bad;
	}
	e.intersectionType = 5;
	EXPECT_FALSE(engine->addElement(&e, 0));
	EXPECT_EQ(engine->getNumElements(), 0);
	std::vector<Element*> out;
	engine->getElementsAt(Vector2d(0, 0), 2, 100, false, out);
	EXPECT_TRUE(out.empty());
	EXPECT_EQ(engine->getLayer(2), nullptr);
	EXPECT_EQ(engine->getLayer(-1), nullptr);
}

TEST_F(EngineTest, DrawsTheFlaggedLayersThenTheOverlaysTheCheatsSwitchOn)
{
	layers(3);
	view(0, 0, 800, 600);
	add(TestElement::square(10, 100, 100, 5, &j), 0);
	add(TestElement::square(11, 100, 100, 5, &j), 1);
	add(TestElement::square(12, 100, 100, 5, &j), 2);
	struct Extra {
		Quadtree* tree;
		int id;
	};
	Extra const extras[] = {{engine->getNodeQuadtree(), 1}, {engine->getWorldMapPosQuadtree(), 2},
		{engine->getLoadPositionQuadtree(), 3}, {engine->getAmbientSoundQuadtree(), 4}};
	for (Extra const& x : extras)
		x.tree->addElement(TestElement::square(x.id, 100, 100, 5, &j));
	// Out of view: never drawn.
	engine->getNodeQuadtree()->addElement(TestElement::square(5, 2000, 100, 5, &j));

	std::vector<bool> flags{true, false}; // layer 2 has no flag
	engine->draw(flags);
	EXPECT_EQ(j.drawn, (std::vector<int>{10}));

	DebugOverlays* overlays = DebugOverlays::instance();
	overlays->setShowPathfinding(true);
	overlays->setShowWorldMapPos(true);
	overlays->setShowLoadPosition(true);
	overlays->setShowAmbientSound(true);
	j.drawn.clear();
	engine->draw();
	EXPECT_EQ(j.drawn, (std::vector<int>{10, 11, 12, 1, 2, 3, 4}));
	overlays->setShowWorldMapPos(false);
	overlays->setShowAmbientSound(false);
	j.drawn.clear();
	engine->draw(flags);
	EXPECT_EQ(j.drawn, (std::vector<int>{10, 1, 3}));
}

// ---- queries ----

TEST_F(EngineTest, PlacedPolygonsMeetStaticElementsOnlyUnlessAnythingIsAsked)
{
	layers(2);
	TestElement* character = solid(1, 100, 100, 10, kIntersectMoving, 1);
	solid(2, 300, 100, 10, kIntersectStatic, 0);
	TestElement* other = solid(3, -5000, 0, 10, kIntersectMoving, 0);
	TestElement bare(4, 0, 0, 10, 10);
	OvGUI::ConvexPolygon probe;
	probe.createRect(-5, -5, 5, 5);

	EXPECT_FALSE(engine->intersection(Vector2d(100, 100), &probe)) << "only a character there";
	EXPECT_TRUE(engine->intersection(Vector2d(300, 100), &probe));
	EXPECT_TRUE(engine->intersectsWithAnything(Vector2d(100, 100), other));
	EXPECT_FALSE(engine->intersectsWithAnything(Vector2d(100, 100), character)) << "itself";
	EXPECT_TRUE(engine->intersectsWithAnything(Vector2d(300, 100), character));
	EXPECT_FALSE(engine->intersectsWithAnything(Vector2d(300, 100), &bare)) << "no outline";
	OvGUI::ConvexPolygons empty;
	bare.polys = &empty;
	EXPECT_FALSE(engine->intersectsWithAnything(Vector2d(300, 100), &bare)) << "empty set";

	// Clear paths: the wall at x 290..310 blocks a slide across it, the character does not.
	struct Path {
		double x1, y1, x2, y2;
		bool clear;
	};
	Path const paths[] = {
		{0, 100, 200, 100, true},   // through the character
		{0, 100, 400, 100, false},  // across the wall
		{0, 100, 0, 100, true},     // standing still where nothing is
		{300, 100, 300, 100, false}, // standing still in the wall
		{300, 0, 300, 80, true},    // up to 5 short of it
		{300, 0, 300, 90, false},   // reaching 5 into it
	};
	for (Path const& p : paths)
		EXPECT_EQ(engine->clearPathBetween(Vector2d(p.x1, p.y1), Vector2d(p.x2, p.y2), &probe),
			p.clear)
			<< p.x1 << "," << p.y1 << " -> " << p.x2 << "," << p.y2;
	OvGUI::ConvexPolygons two;
	auto* a = new OvGUI::ConvexPolygon();
	a->createRect(-5, -5, 5, 5);
	auto* b = new OvGUI::ConvexPolygon();
	b->createRect(-5, 40, 5, 50); // trails 45 below the walker
	two.add(a);
	two.add(b);
	EXPECT_TRUE(engine->clearPathBetween(Vector2d(0, 0), Vector2d(400, 0), &two));
	EXPECT_FALSE(engine->clearPathBetween(Vector2d(0, 55), Vector2d(400, 55), &two))
		<< "the second polygon meets the wall";
}

TEST_F(EngineTest, SegmentsMeetOutlinesWithSeeThroughAndIgnoredOnesLeftOut)
{
	layers(2);
	TestElement* low = solid(1, 100, 0, 10, kIntersectStatic, 0);
	low->seeThrough = true;
	TestElement* walker = solid(2, 100, 200, 10, kIntersectMoving, 1);
	struct Case {
		double y;
		bool seeThrough;
		bool anything, staticOnly;
	};
	Case const cases[] = {
		{0, false, false, false},  // only the see-through wall
		{0, true, true, true},
		{200, false, true, false}, // only the moving walker
		{100, true, false, false}, // between the two
	};
	std::list<Element*> none;
	for (Case const& c : cases) {
		EXPECT_EQ(engine->intersectsLineWithAnything(0, c.y, 200, c.y, c.seeThrough, none),
			c.anything)
			<< c.y << " " << c.seeThrough;
		EXPECT_EQ(engine->intersectsLineWithStatic(0, c.y, 200, c.y, c.seeThrough),
			c.staticOnly)
			<< c.y << " " << c.seeThrough;
	}
	std::list<Element*> ignore{walker};
	EXPECT_FALSE(engine->intersectsLineWithAnything(0, 200, 200, 200, true, ignore));
	// Drawn backwards the segment's box is the same.
	EXPECT_TRUE(engine->intersectsLineWithStatic(200, 0, 0, 0, true));
}

TEST_F(EngineTest, ClosestLoadPositionMayLieBeyondTheRadiusAndTheLaterOfEqualOnesWins)
{
	layers(1);
	EXPECT_EQ(engine->findClosestLoadPosition(Vector2d(0, 0), 100), nullptr);
	auto place = [this](double x, double y) {
		auto* lp = new LoadPositionElement();
		lp->setPos(Vector2d(x, y));
		engine->getLoadPositionQuadtree()->addElement(lp);
		return lp;
	};
	LoadPositionElement* far = place(150, 0);
	place(5000, 0);
	EXPECT_EQ(engine->findClosestLoadPosition(Vector2d(0, 0), 100), far);
	// Equal distance: (50, 0) lies in a node visited after that of (-50, 0), though filed first.
	LoadPositionElement* right = place(50, 0);
	LoadPositionElement* left = place(-50, 0);
	EXPECT_EQ(engine->findClosestLoadPosition(Vector2d(0, 0), 100), right);
	EXPECT_EQ(engine->findClosestLoadPosition(Vector2d(-1, 0), 100), left);
}

TEST_F(EngineTest, ElementsAtAPointPerTreeAndOverAllLayers)
{
	layers(2);
	add(TestElement::square(10, 100, 100, 5), 0, kIntersectNone);
	add(TestElement::square(11, 100, 100, 5), 0, kIntersectStatic);
	add(TestElement::square(12, 100, 100, 5), 0, kIntersectMoving);
	add(TestElement::square(13, 100, 100, 5), 1);
	Quadtree* trees[] = {engine->getNodeQuadtree(), engine->getWorldMapPosQuadtree(),
		engine->getLoadPositionQuadtree(), engine->getAmbientSoundQuadtree()};
	for (int i = 0; i < 4; ++i) {
		trees[i]->addElement(TestElement::square(i + 1, 100, 100, 5));
		trees[i]->addElement(TestElement::square(i + 5, 160, 100, 5)); // 60 away
	}
	for (int which = -1; which >= -4; --which) {
		std::vector<Element*> out;
		engine->getElementsAt(Vector2d(100, 100), which, 50, true, out);
		EXPECT_EQ(Ids(out), (std::vector<int>{-which})) << which;
	}
	std::vector<Element*> out;
	engine->getElementsAt(Vector2d(100, 100), 0, 50, true, out);
	EXPECT_EQ(Ids(out), (std::vector<int>{10, 11, 12}));
	out.clear();
	engine->getElementsAtAllLayers(Vector2d(100, 100), 50, true, out);
	EXPECT_EQ(Ids(out), (std::vector<int>{10, 11, 12, 13}));

}

TEST_F(EngineTest, MouseOverHitsOfAllLayersInLayerOrder)
{
	layers(3);
	int id = 1;
	for (int layer : {2, 0, 1}) {
		TestElement* e = add(TestElement::square(id++, 100, 100, 5), layer);
		e->highlightable = true;
	}
	add(TestElement::square(9, 100, 100, 5), 0); // not highlightable
	Vector2d p(100, 100);
	std::list<Element*> outer, inner;
	engine->getElementsWithPointInOuterMouseOver(p, outer);
	engine->getElementsWithPointInInnerMouseOver(p, inner);
	EXPECT_EQ(Ids(std::vector<Element*>(outer.begin(), outer.end())),
		(std::vector<int>{2, 3, 1}));
	EXPECT_TRUE(inner.empty()) << "no inner outlines";
}

} // namespace
