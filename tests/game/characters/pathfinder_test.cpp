// The node search: shortest ways over ordinary links, the cost limit (a cost equal to it still
// goes on), ties going to the node opened first, the 1000-expansion bound, and the search
// marks left cleared.
#include "game/characters/nodeelement.h"
#include "game/characters/pathfinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <random>
#include <vector>

using OvGUI::Vector2d;

namespace {

class NodeSearch : public ::testing::Test {
protected:
	NodeElement* node(double x, double y)
	{
		nodes.push_back(std::make_unique<NodeElement>());
		nodes.back()->setPos(Vector2d(x, y));
		return nodes.back().get();
	}
	void link(NodeElement* a, NodeElement* b) { ASSERT_TRUE(a->addSibling(b)); }
	static double Dist(NodeElement* a, NodeElement* b) { return (b->getPos() - a->getPos()).getR(); }
	void expectMarksCleared()
	{
		for (auto& n : nodes) {
			EXPECT_FALSE(n->inOpenList);
			EXPECT_FALSE(n->inClosedList);
		}
	}

	std::vector<std::unique_ptr<NodeElement>> nodes;
	Pathfinder finder{nullptr, 0};
};

TEST_F(NodeSearch, FindsTheShortestWayThoughANearerLookingNodeLeadsAstray)
{
	NodeElement* s = node(0, 0);
	NodeElement* g = node(300, 0);
	NodeElement* a = node(150, 10);  // the short way
	NodeElement* b = node(150, -60); // a longer way
	NodeElement* t = node(280, 0);   // close to the goal, but only through a detour
	NodeElement* u = node(280, 400);
	NodeElement* cut = node(5000, 0); // not linked at all
	link(s, t);
	link(t, u);
	link(u, g);
	link(s, b);
	link(b, g);
	link(s, a);
	link(a, g);
	double const want = Dist(s, a) + Dist(a, g);

	double length = -1;
	ASSERT_TRUE(finder.doAStarSearch(s, g, 10000, length));
	EXPECT_DOUBLE_EQ(length, want);
	EXPECT_EQ(finder.getPath(), (std::vector<NodeElement*>{s, a, g}));
	expectMarksCleared();

	// The limit: equal to the cost still succeeds, a hair below fails and leaves the results.
	length = -1;
	EXPECT_TRUE(finder.doAStarSearch(s, g, want, length));
	EXPECT_EQ(length, want);
	length = -1;
	EXPECT_FALSE(finder.doAStarSearch(s, g, want - 1e-9, length));
	EXPECT_EQ(length, -1);
	EXPECT_EQ(finder.getPath(), (std::vector<NodeElement*>{s, a, g}));
	expectMarksCleared();

	EXPECT_FALSE(finder.doAStarSearch(s, cut, 1e9, length)) << "the open list runs dry";
	EXPECT_EQ(length, -1);
	expectMarksCleared();
	ASSERT_TRUE(finder.doAStarSearch(b, b, 0, length));
	EXPECT_EQ(length, 0);
	EXPECT_EQ(finder.getPath(), (std::vector<NodeElement*>{b}));
}

TEST_F(NodeSearch, LengthsMatchTheShortestWaysOfRandomNetworks)
{
	// Nodes scattered over 1000 x 1000, linked when at most 250 apart; the lengths are checked
	// against all-pairs shortest ways (Floyd-Warshall) and the paths against their lengths.
	std::mt19937 random(20261214);
	std::uniform_real_distribution<double> coord(0, 1000);
	int const n = 60;
	for (int i = 0; i < n; ++i)
		node(coord(random), coord(random));
	double const inf = std::numeric_limits<double>::infinity();
	std::vector<std::vector<double>> best(n, std::vector<double>(n, inf));
	for (int i = 0; i < n; ++i) {
		best[size_t(i)][size_t(i)] = 0;
		for (int k = 0; k < i; ++k) {
			NodeElement* a = nodes[size_t(i)].get();
			NodeElement* b = nodes[size_t(k)].get();
			if (Dist(a, b) <= 250) {
				link(a, b);
				best[size_t(i)][size_t(k)] = best[size_t(k)][size_t(i)] = Dist(a, b);
			}
		}
	}
	for (int m = 0; m < n; ++m)
		for (int i = 0; i < n; ++i)
			for (int k = 0; k < n; ++k)
				best[size_t(i)][size_t(k)] = std::min(best[size_t(i)][size_t(k)],
					best[size_t(i)][size_t(m)] + best[size_t(m)][size_t(k)]);
	int reachable = 0;
	for (int i = 0; i < n; ++i)
		for (int k = 0; k < n; ++k) {
			double length = -1;
			bool const found = finder.doAStarSearch(nodes[size_t(i)].get(),
				nodes[size_t(k)].get(), 1e9, length);
			ASSERT_EQ(found, best[size_t(i)][size_t(k)] < inf) << i << " -> " << k;
			if (!found)
				continue;
			++reachable;
			EXPECT_NEAR(length, best[size_t(i)][size_t(k)], 1e-6) << i << " -> " << k;
			auto const& path = finder.getPath();
			double walked = 0;
			for (size_t p = 1; p < path.size(); ++p) {
				ASSERT_TRUE(path[p - 1]->siblingExists(path[p]));
				walked += Dist(path[p - 1], path[p]);
			}
			EXPECT_NEAR(walked, length, 1e-6);
		}
	EXPECT_GT(reachable, n * n / 2) << "a network worth the name";
	expectMarksCleared();
}

TEST_F(NodeSearch, OfTwoEqualWaysTheOneThroughTheNodeOpenedFirstWins)
{
	for (bool upperFirst : {true, false}) {
		nodes.clear();
		NodeElement* s = node(0, 0);
		NodeElement* up = node(150, -50);
		NodeElement* down = node(150, 50);
		NodeElement* g = node(300, 0);
		link(s, upperFirst ? up : down);
		link(s, upperFirst ? down : up);
		link(up, g);
		link(down, g);
		double length = 0;
		ASSERT_TRUE(finder.doAStarSearch(s, g, 1000, length));
		EXPECT_EQ(finder.getPath()[1], upperFirst ? up : down) << upperFirst;
	}
}

TEST_F(NodeSearch, GivesUpRatherThanBeginAThousandAndFirstExpansion)
{
	std::vector<NodeElement*> chain;
	for (int i = 0; i <= 1000; ++i) {
		chain.push_back(node(i, 0));
		if (i > 0)
			link(chain[size_t(i) - 1], chain.back());
	}
	double length = 0;
	ASSERT_TRUE(finder.doAStarSearch(chain.front(), chain[999], 1e9, length))
		<< "the goal is the 1000th node expanded";
	EXPECT_DOUBLE_EQ(length, 999);
	EXPECT_EQ(finder.getPath().size(), 1000u);
	EXPECT_FALSE(finder.doAStarSearch(chain.front(), chain[1000], 1e9, length));
	EXPECT_DOUBLE_EQ(length, 999);
	expectMarksCleared();
}

} // namespace
