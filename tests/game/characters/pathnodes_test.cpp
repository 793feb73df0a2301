// Path nodes in a level's element engine: relinking a node with its clear neighbours, the
// macro nodes linked by the length of the node path between them, relinking an area, and the
// node search made over the engine.
#include "game/levels/engine_testutil.h"

#include "game/characters/nodeelement.h"
#include "game/characters/pathfinder.h"
#include "game/characters/pathnodes.h"
#include "game/levels/elementengine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using lvtest::TestElement;
using OvGUI::Vector2d;

namespace {

// The level model's engine fixture with path nodes filed in its node tree.
class EngineTest : public lvtest::EngineFixture {
protected:
	NodeElement* node(double x, double y, bool macro = false)
	{
		auto* n = new NodeElement();
		n->setPos(Vector2d(x, y));
		n->setMacroNode(macro);
		engine->getNodeQuadtree()->addElement(n);
		return n;
	}
};

TEST_F(EngineTest, RelinkingJoinsClearNeighboursWithin300NearestFirst)
{
	PathNodes::registerWithLevels();
	layers(1);
	NodeElement* a = node(0, 0);
	NodeElement* walled = node(200, 0);
	solid(1, 100, 0, 10, kIntersectStatic); // between a and walled
	NodeElement* edge = node(0, 300.0);
	NodeElement* beyond = node(0, -300.1);
	NodeElement* near = node(-50, 0);
	NodeElement* twin = node(0, -50); // as near as near, and visited before it
	NodeElement* mid = node(0, 100);
	NodeElement* stale = node(5000, 5000);
	ASSERT_TRUE(a->addSibling(walled));
	ASSERT_TRUE(a->addSibling(stale));

	PathNodes::relinkNode(*engine, a);
	EXPECT_EQ(a->getSiblings(), (std::vector<NodeElement*>{twin, near, mid, edge}));
	EXPECT_FALSE(walled->siblingExists(a));
	EXPECT_FALSE(stale->siblingExists(a));
	EXPECT_FALSE(beyond->hasSiblings());
	EXPECT_TRUE(edge->siblingExists(a));

	// Taking the wall away and relinking the area around it joins them.
	std::vector<Element*> walls;
	engine->getElementsAt(Vector2d(100, 0), 0, 1, true, walls);
	ASSERT_EQ(walls.size(), 1u);
	ASSERT_TRUE(engine->removeElement(walls[0], 0));
	delete walls[0];
	engine->relinkNodesInArea(90, -10, 110, 10);
	EXPECT_TRUE(a->siblingExists(walled));
	EXPECT_TRUE(walled->siblingExists(near)) << "250 apart, nothing between";
}

TEST_F(EngineTest, MacroNodesLinkWithTheLengthOfTheNodePathBetweenThem)
{
	PathNodes::registerWithLevels();
	layers(1);
	// A chain at 250 spacing from (0, 0) to (1500, 0) with macro nodes at both ends and a
	// macro node at (0, 1600) that no chain reaches; one at (1800, 0) is too far.
	std::vector<NodeElement*> chain;
	for (int i = 0; i <= 6; ++i)
		chain.push_back(node(i * 250.0, 0, i == 0 || i == 6));
	NodeElement* lonely = node(0, 1600, true);
	NodeElement* far = node(1800, 0, true);
	for (NodeElement* n : chain)
		PathNodes::relinkNode(*engine, n);
	PathNodes::relinkNode(*engine, far);
	ASSERT_EQ(chain[1]->getSiblings().size(), 2u);
	ASSERT_TRUE(far->siblingExists(chain[6])) << "300 apart";

	NodeElement* start = chain.front();
	ASSERT_TRUE(start->addMacroSibling(lonely, 99)); // stale: relinking drops it
	PathNodes::relinkMacroNode(*engine, start);
	ASSERT_EQ(start->getMacroSiblings(), (std::vector<NodeElement*>{chain.back()}));
	EXPECT_DOUBLE_EQ(start->getMacroSiblingDistances()[0], 1500.0);
	EXPECT_TRUE(chain.back()->macroSiblingExists(start));
	EXPECT_FALSE(lonely->hasMacroSiblings());
	EXPECT_FALSE(far->hasMacroSiblings());

	// An ordinary node is no macro node: relinking it as one changes nothing.
	PathNodes::relinkMacroNode(*engine, chain[3]);
	EXPECT_FALSE(chain[3]->hasMacroSiblings());

	// Relinking an area reaches the macro nodes 1000 beyond its ordinary reach.
	start->clearMacroSiblings();
	engine->relinkNodesInArea(-10, -10, 10, 10);
	EXPECT_EQ(start->getMacroSiblings(), (std::vector<NodeElement*>{chain.back()}));
	EXPECT_TRUE(far->macroSiblingExists(chain.back())) << "300 along the chain";
	EXPECT_FALSE(lonely->hasMacroSiblings());

	double length = -1;
	EXPECT_TRUE(PathNodes::pathExistsBetween(*engine, start, far, 1800, length));
	EXPECT_DOUBLE_EQ(length, 1800.0);
	std::unique_ptr<Pathfinder> finder(Pathfinder::create(engine.get(), 1));
	EXPECT_EQ(finder->getElementEngine(), engine.get());
	EXPECT_EQ(finder->getQuality(), 1);
}

} // namespace
