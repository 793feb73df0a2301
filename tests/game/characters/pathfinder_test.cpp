// The node search: shortest ways over ordinary links, the cost limit (a cost equal to it still
// goes on), ties going to the node opened first, the 1000-expansion bound, and the search
// marks left cleared. Then the route planner over a real element engine with static walls:
// the straight walk and its 400 bound, the node route and its 1500 bound, macro routes walked
// leg by leg, the end smoothing by quality, shortcuts, and giving up after tile collisions;
// where the nodes fall short, the route over the ground. Last, the goal a walker is sent to in
// place of one he cannot reach: the nearest point he can.
#include "game/levels/testelement_testutil.h"
#include "route_testutil.h"

#include "base/timesource.h"
#include "game/characters/nodeelement.h"
#include "game/characters/pathfinder.h"
#include "game/levels/elementengine.h"
#include "game/levels/quadtree.h"
#include "toolkit/geometry/convexpolygon.h"
#include "toolkit/core/recording_testutil.h"
#include "toolkit/core/shapes.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/files/random.h"
#include "toolkit/files/savereplay.h"
#include "toolkit/core/timer.h"
#include "toolkit/core/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

using OvGUI::Vector2d;

namespace {

using routetest::RouteTest;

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

	// A search on a pathfinder of its own, whose route is then that search's alone (a search
	// appends to the route it finds there).
	bool search(NodeElement* from, NodeElement* to, double maxCost, double& cost)
	{
		finder = std::make_unique<Pathfinder>(nullptr, 0);
		return finder->doAStarSearch(from, to, maxCost, cost);
	}
	std::vector<NodeElement*> const& route() const { return finder->getPath(); }

	std::vector<std::unique_ptr<NodeElement>> nodes;
	std::unique_ptr<Pathfinder> finder = std::make_unique<Pathfinder>(nullptr, 0);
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
	ASSERT_TRUE(search(s, g, 10000, length));
	EXPECT_DOUBLE_EQ(length, want);
	EXPECT_EQ(route(), (std::vector<NodeElement*>{s, a, g}));
	expectMarksCleared();

	// The limit: equal to the cost still succeeds, a hair below fails and leaves the results.
	length = -1;
	EXPECT_TRUE(search(s, g, want, length));
	EXPECT_EQ(length, want);
	// On the same pathfinder a failed search leaves the route and the cost as they were; a
	// successful one appends its route in walking order.
	length = -1;
	EXPECT_FALSE(finder->doAStarSearch(s, g, want - 1e-9, length));
	EXPECT_EQ(length, -1);
	EXPECT_EQ(route(), (std::vector<NodeElement*>{s, a, g}));
	ASSERT_TRUE(finder->doAStarSearch(g, b, 1e9, length));
	EXPECT_DOUBLE_EQ(length, Dist(g, b));
	EXPECT_EQ(route(), (std::vector<NodeElement*>{s, a, g, g, b}));
	expectMarksCleared();

	length = -1;
	EXPECT_FALSE(search(s, cut, 1e9, length)) << "the open list runs dry";
	EXPECT_EQ(length, -1);
	expectMarksCleared();
	ASSERT_TRUE(search(b, b, 0, length));
	EXPECT_EQ(length, 0);
	EXPECT_EQ(route(), (std::vector<NodeElement*>{b}));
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
			bool const found = search(nodes[size_t(i)].get(),
				nodes[size_t(k)].get(), 1e9, length);
			ASSERT_EQ(found, best[size_t(i)][size_t(k)] < inf) << i << " -> " << k;
			if (!found)
				continue;
			++reachable;
			EXPECT_NEAR(length, best[size_t(i)][size_t(k)], 1e-6) << i << " -> " << k;
			auto const& path = route();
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
		ASSERT_TRUE(search(s, g, 1000, length));
		EXPECT_EQ(route()[1], upperFirst ? up : down) << upperFirst;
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
	ASSERT_TRUE(search(chain.front(), chain[999], 1e9, length))
		<< "the goal is the 1000th node expanded";
	EXPECT_DOUBLE_EQ(length, 999);
	EXPECT_EQ(route().size(), 1000u);
	EXPECT_FALSE(search(chain.front(), chain[1000], 1e9, length));
	EXPECT_DOUBLE_EQ(length, 999);
	expectMarksCleared();
}

// ---- the route planner ----

TEST_F(RouteTest, ClearEndsUnder400ApartAreWalkedStraightAndFrom400OnAlongTheNodes)
{
	// A line of nodes 100 apart along y = 0; the walker goes from (0, 50) to a point on
	// y = 50, nothing between.
	for (int x = 0; x <= 600; x += 100)
		node(x, 0);
	linkAll();
	struct Case {
		double endX;
		bool nodes;
	};
	Case const cases[] = {{399, false}, {399.99, false}, {400, true}, {600, true}};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.endX);
		auto p = plan(Vector2d(0, 50), Vector2d(c.endX, 50));
		EXPECT_EQ(p->getStartNode() != nullptr, c.nodes);
		EXPECT_EQ(!Route(*p).empty(), c.nodes);
		EXPECT_FALSE(p->getCouldntGetToTermNodes());
		Vector2d next(0, 0);
		EXPECT_EQ(p->getNextPos(Vector2d(0, 50), next, &walker), false);
		if (!c.nodes) {
			EXPECT_EQ(next, Vector2d(c.endX, 50)) << "straight to the end";
		}
	}

	// The end counts as reached when both coordinates are within 0.5 of it.
	auto p = plan(Vector2d(0, 50), Vector2d(399, 50));
	Vector2d next(0, 0);
	EXPECT_FALSE(p->getNextPos(Vector2d(398.5, 50), next, &walker));
	EXPECT_TRUE(p->getNextPos(Vector2d(398.51, 50.49), next, &walker));
	EXPECT_EQ(next, Vector2d(399, 50));

	// A wall across the straight line sends even a short walk along the nodes.
	wall(200, 50, 20);
	p = plan(Vector2d(0, 50), Vector2d(300, 50));
	EXPECT_FALSE(Route(*p).empty());
}

TEST_F(RouteTest, EndNodesUnder1500ApartAreSearchedDirectlyFartherOnesOverTheMacroGraph)
{
	// A chain of nodes 250 apart (the last gap making up the distance) from (0, 0) to
	// (d, 0); the walker starts and ends 50 off the chain's ends. Without macro nodes a route
	// of 1500 or more cannot be planned over the nodes (the ground's, straight along them,
	// takes its place); with macro nodes at both ends it can.
	struct Case {
		double d;
		bool macro;
		bool planned;
	};
	Case const cases[] = {
		{1499, false, true},
		{1500, false, false},
		{1500, true, true},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(testing::Message() << c.d << (c.macro ? " with macro nodes" : ""));
		engine = std::make_unique<ElementEngine>(&window, nullptr);
		engine->addLayer();
		all.clear();
		std::vector<NodeElement*> chain;
		for (double x = 0; x < c.d; x += 250)
			chain.push_back(node(x, 0, c.macro && x == 0));
		chain.push_back(node(c.d, 0, c.macro));
		linkAll();

		auto p = plan(Vector2d(-50, 0), Vector2d(c.d + 50, 0));
		EXPECT_EQ(p->getStartNode(), chain.front());
		EXPECT_EQ(p->getEndNode(), chain.back());
		EXPECT_EQ(p->getOverGround(), !c.planned);
		EXPECT_FALSE(p->getCouldntGetToTermNodes());
		if (c.planned)
			EXPECT_EQ(Route(*p), chain);
		else
			EXPECT_TRUE(Route(*p).empty());
		EXPECT_TRUE(p->getMacroPath().empty()) << "macro nodes within 1700 of the ends drop";
		std::vector<Vector2d> const steps = walk(*p, Vector2d(-50, 0));
		ASSERT_FALSE(steps.empty());
		EXPECT_EQ(steps.back(), Vector2d(c.d + 50, 0)) << "straight on to the end at last";
	}
}

TEST_F(RouteTest, ANearRouteOverItsCostLimitFallsBackOnTheMacroGraph)
{
	// End nodes 1000 apart across a wall; the only way round is 3500 long, over the limit of
	// the direct search (3000), so the macro graph plans it: macro nodes at both ends and
	// halfway round.
	wall(500, 0, 100);
	std::vector<NodeElement*> detour;
	for (int y = 0; y >= -1250; y -= 250)
		detour.push_back(node(0, y, y == 0));
	for (int x = 250; x <= 750; x += 250)
		detour.push_back(node(x, -1250, x == 500));
	for (int y = -1250; y <= 0; y += 250)
		detour.push_back(node(1000, y, y == 0));
	linkAll();
	ASSERT_EQ(detour[0]->getMacroSiblings(), (std::vector<NodeElement*>{detour[7]}));

	auto p = plan(Vector2d(-50, 0), Vector2d(1050, 0));
	EXPECT_FALSE(p->getCouldntGetToTermNodes());
	EXPECT_EQ(Route(*p), detour);
	// Walked with shortcuts, every step stays clear of the wall.
	Vector2d at(-50, 0);
	for (Vector2d const& step : walk(*p, at)) {
		EXPECT_TRUE(engine->clearPathBetween(at, step, &walker)) << step.x << "," << step.y;
		at = step;
	}
	EXPECT_EQ(at, Vector2d(1050, 0));
}

TEST_F(RouteTest, MacroRoutesArePlannedOneLegAtATimeAsTheWalkerNearsEachMacroNode)
{
	// A road of nodes 200 apart from x = 0 to 6000 with a macro node every 1000.
	for (int x = 0; x <= 6000; x += 200)
		node(x, 0, x % 1000 == 0);
	linkAll();
	auto p = plan(Vector2d(0, 0), Vector2d(6050, 0));
	ASSERT_FALSE(p->getCouldntGetToTermNodes());
	auto xs = [](std::vector<NodeElement*> const& v) {
		std::vector<double> out;
		for (NodeElement* n : v)
			out.push_back(n->getPos().x);
		return out;
	};
	// Macro nodes within 1700 of the start node (0 and 1000) and the last one (6000, within
	// 1700 of the end node) are dropped; the first leg runs to 2000.
	EXPECT_EQ(xs(p->getMacroPath()), (std::vector<double>{2000, 3000, 4000, 5000}));
	EXPECT_EQ(Route(*p).back()->getPos().x, 2000);

	// Walking: each next leg is searched once the walker stands within 1000 of the leg's
	// macro node, so the route never reaches past the next macro node but one.
	Vector2d at(0, 0);
	std::vector<double> xsVisited;
	size_t longest = 0;
	for (int i = 0; i < 200; ++i) {
		Vector2d next(0, 0);
		if (p->getNextPos(at, next, &walker))
			break;
		longest = std::max(longest, Route(*p).size());
		if (!Route(*p).empty() && !p->getMacroPath().empty()) {
			EXPECT_LE(Route(*p).back()->getPos().x, p->getMacroPath().front()->getPos().x);
		}
		xsVisited.push_back(next.x);
		at = next;
	}
	std::vector<double> want;
	// The last node is skipped: from 5800 the end lies 250 ahead, clear.
	for (int x = 200; x <= 5800; x += 200)
		want.push_back(x);
	want.push_back(6050);
	EXPECT_EQ(xsVisited, want);
	EXPECT_LE(longest, 11u);
	EXPECT_TRUE(p->getMacroPath().empty());
	EXPECT_FALSE(p->getCouldntGetToTermNodes());
}

TEST_F(RouteTest, EndSmoothingDropsNodesTheWalkerGetsPastExceptForThePlayer)
{
	for (int x = 50; x <= 650; x += 200)
		node(x, 0);
	linkAll();
	struct Case {
		int quality;
		std::vector<double> xs;
	};
	Case const cases[] = {
		{0, {50, 250, 450, 650}},
		{1, {250, 450}},
		{2, {250, 450}},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.quality);
		auto p = plan(Vector2d(0, 0), Vector2d(700, 0), c.quality);
		std::vector<double> xs;
		for (NodeElement* n : Route(*p))
			xs.push_back(n->getPos().x);
		EXPECT_EQ(xs, c.xs);
	}
	// A wall between the start and the second node keeps the first.
	wall(125, -45, 10);
	auto p = plan(Vector2d(0, -80), Vector2d(700, 0), 2);
	ASSERT_FALSE(Route(*p).empty());
	EXPECT_EQ(Route(*p).front()->getPos().x, 50);
}

TEST_F(RouteTest, ShortcutsSkipANodeEveryFrameForThePlayerNowAndThenForOthersNeverForTheTrail)
{
	// Nodes 160 apart (so linked to their neighbours only): from the first node the second
	// but one lies 320 ahead, clear.
	for (int x = 0; x <= 960; x += 160)
		node(x, 0);
	linkAll();
	for (int quality : {0, 1, 2}) {
		SCOPED_TRACE(quality);
		auto p = plan(Vector2d(0, 0), Vector2d(1060, 0), quality);
		ASSERT_GE(Route(*p).size(), 3u);
		Vector2d const second = Route(*p)[1]->getPos();
		// The walker stands still 1 short of the first node: only a shortcut changes where
		// it is sent.
		Vector2d const at = Route(*p).front()->getPos() - Vector2d(0, 1);
		int skippedAt = -1;
		for (int frameNo = 1; frameNo <= 25 && skippedAt < 0; ++frameNo) {
			clock.AdvanceMs(40);
			OvGUI::Timer::instance()->update();
			Vector2d next(0, 0);
			p->getNextPos(at, next, &walker);
			if (next == second)
				skippedAt = frameNo;
		}
		if (quality == 0)
			EXPECT_EQ(skippedAt, 1);
		else if (quality == 1)
			EXPECT_TRUE(skippedAt >= 5 && skippedAt <= 13) << skippedAt << " (0.2 to 0.5 s)";
		else
			EXPECT_EQ(skippedAt, -1);
	}
}

TEST_F(RouteTest, EndsThatCannotBeTiedCleanlyToTheGraph)
{
	// A wall between start and end; the only node near them lies behind the start. The nodes
	// fall short, and the route comes from the ground, round the wall.
	wall(150, 0, 20);
	NodeElement* a = node(-50, 0);
	node(-50, 150);
	linkAll();
	struct Case {
		double startX;
		NodeElement* endNode;
	};
	// From (0, 0) the end is 300 away and node a 350 from the end: no help. From (-100, 0)
	// the end is 400 away and a is used.
	Case const cases[] = {{0, nullptr}, {-100, a}};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.startX);
		auto p = plan(Vector2d(c.startX, 0), Vector2d(300, 0));
		EXPECT_EQ(p->getStartNode(), a);
		EXPECT_EQ(p->getEndNode(), c.endNode);
		EXPECT_TRUE(p->getOverGround());
		EXPECT_FALSE(p->getCouldntGetToTermNodes());
	}

	// Nodes without links are never picked; an end node behind a wall is used all the same.
	// An end inside a wall, where the walker does not fit, no way over the ground reaches.
	NodeElement* behind = node(300, 150);
	NodeElement* lone = node(280, 0);
	node(450, 150);
	wall(300, 75, 20);
	wall(400, 75, 20);
	wall(300, 0, 10);
	linkAll();
	lone->clearSiblings();
	auto p = plan(Vector2d(-100, 0), Vector2d(300, 0));
	EXPECT_EQ(p->getEndNode(), behind);
	EXPECT_FALSE(p->getOverGround());
	EXPECT_TRUE(p->getCouldntGetToTermNodes());

	// Without nodes, and no way over the ground, the walker is sent straight to the end.
	all.clear();
	engine = std::make_unique<ElementEngine>(&window, nullptr);
	engine->addLayer();
	wall(2000, 0, 10);
	p = plan(Vector2d(0, 0), Vector2d(2000, 0));
	EXPECT_TRUE(p->getCouldntGetToTermNodes());
	Vector2d next(0, 0);
	EXPECT_FALSE(p->getNextPos(Vector2d(0, 0), next, &walker));
	EXPECT_EQ(next, Vector2d(2000, 0));
}

TEST_F(RouteTest, TileCollisionsIn3OfTheLast10FramesEndAWalkThatWasNotTiedToTheGraph)
{
	struct Case {
		char const* what;
		std::vector<int> collisionFrames; // reported after that frame's getNextPos
		int gaveUpAfter;                  // 0: never within 15 frames
		bool tied;
	};
	Case const cases[] = {
		{"two in the window", {2, 9}, 0, false},
		{"three in the window", {5, 6, 7}, 7, false},
		{"the first dropped out of the window", {1, 11, 12}, 0, false},
		{"the first still in it", {3, 11, 12}, 12, false},
		{"several between two frames count once", {4, 4, 4, 5}, 0, false},
		{"before the first frame", {0, 1, 2}, 2, false},
		{"a route tied to the graph never gives up", {1, 2, 3, 4}, 0, true},
	};
	for (int x = 0; x <= 1000; x += 200)
		node(x, 0);
	// An end inside a wall, which no way over the ground reaches either.
	wall(2000, 5000, 10);
	linkAll();
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		// Far from every node, or along them.
		auto p = c.tied ? plan(Vector2d(0, 50), Vector2d(1000, 50))
						: plan(Vector2d(0, 5000), Vector2d(2000, 5000));
		ASSERT_EQ(p->getCouldntGetToTermNodes(), !c.tied);
		Vector2d const at = c.tied ? Vector2d(0, 50) : Vector2d(0, 5000);
		int gaveUpAfter = 0;
		auto report = [&](int frameNo) {
			for (int f : c.collisionFrames)
				if (f == frameNo)
					p->messageTileCollision();
		};
		report(0);
		for (int frameNo = 1; frameNo <= 15; ++frameNo) {
			Vector2d next(0, 0);
			bool const over = p->getNextPos(at, next, &walker);
			if (gaveUpAfter) {
				EXPECT_TRUE(over);
				EXPECT_EQ(next, at) << "stands where it gave up";
			} else {
				EXPECT_FALSE(over);
			}
			report(frameNo);
			if (!gaveUpAfter && p->getGaveUp())
				gaveUpAfter = frameNo;
		}
		EXPECT_EQ(gaveUpAfter, c.gaveUpAfter);
	}
}

TEST_F(RouteTest, WhereTheNodesFallShortTheRouteComesFromTheGround)
{
	// A pocket of walls 30 across inside, open to the south, with nodes north of it; and a
	// wall with a gap 20 wide (the walker, 10 across, fits; the nodes' links, 30 across, do
	// not), nodes on both sides.
	auto const pocket = [&] {
		for (int x : {-20, 0, 20})
			wall(x, -25, 10);
		for (int y : {-5, 15}) {
			wall(-25, y, 10);
			wall(25, y, 10);
		}
		for (int x : {-150, 0, 150})
			node(x, -150);
	};
	auto const gap = [&] {
		for (int y = 20; y <= 600; y += 20) {
			wall(0, y, 10);
			wall(0, -y, 10);
		}
		for (int y : {-100, 0, 100}) {
			node(-150, y);
			node(150, y);
		}
	};
	struct Case {
		char const* what;
		void (*layout)(decltype(pocket) const&, decltype(gap) const&);
		Vector2d from, to;
	};
	Case const cases[] = {
		{"from a pocket no node sees into", [](auto& p, auto&) { p(); }, {0, 0}, {0, -300}},
		{"into a pocket no node sees into", [](auto& p, auto&) { p(); }, {0, -300}, {0, 0}},
		{"through a gap the nodes' links miss", [](auto&, auto& g) { g(); }, {-200, 50},
			{200, 50}},
	};
	for (Case const& c : cases)
		for (int quality : {0, 1}) {
			SCOPED_TRACE(testing::Message() << c.what << ", quality " << quality);
			engine = std::make_unique<ElementEngine>(&window, nullptr);
			engine->addLayer();
			all.clear();
			c.layout(pocket, gap);
			linkAll();
			auto p = plan(c.from, c.to, quality);
			EXPECT_TRUE(p->getOverGround());
			EXPECT_FALSE(p->getCouldntGetToTermNodes()) << "a way there, as for a node route";
			// Every line of the walk clear to his body, straight where it can be.
			std::vector<Vector2d> const steps = walk(*p, c.from);
			ASSERT_FALSE(steps.empty());
			EXPECT_EQ(steps.back(), c.to);
			Vector2d at = c.from;
			std::vector<Vector2d> points;
			for (Vector2d const next : steps) {
				EXPECT_TRUE(engine->clearPathBetween(at, next, &walker))
					<< "(" << at.x << ", " << at.y << ") to (" << next.x << ", " << next.y << ")";
				if (points.empty() || points.back() != next)
					points.push_back(next);
				at = next;
			}
			EXPECT_LE(points.size(), 5u) << "pulled straight, not along the lattice";
		}
}

TEST_F(RouteTest, ReportedPositionsPassTheNextNodeOrReachTheEnd)
{
	for (int x = 0; x <= 800; x += 200)
		node(x, 0);
	linkAll();
	auto p = plan(Vector2d(-50, 0), Vector2d(850, 0), 2);
	ASSERT_GE(Route(*p).size(), 2u);
	NodeElement* first = Route(*p)[0];
	NodeElement* second = Route(*p)[1];
	EXPECT_FALSE(p->skipPos(Vector2d(123, 0), &walker)) << "neither node nor end";
	EXPECT_EQ(Route(*p).front(), first);
	EXPECT_FALSE(p->skipPos(first->getPos() + Vector2d(0.4, -0.4), &walker));
	EXPECT_EQ(Route(*p).front(), second);
	EXPECT_TRUE(p->skipPos(Vector2d(849.6, 0), &walker));
	// The end counts as reached: once the nodes are passed, the walk is over wherever the
	// walker stands.
	Vector2d next(0, 0);
	while (!Route(*p).empty())
		p->skipPos(Route(*p).front()->getPos(), &walker);
	EXPECT_TRUE(p->getNextPos(Vector2d(10, 10), next, &walker));
	EXPECT_EQ(next, Vector2d(10, 10));
}

TEST_F(RouteTest, AGoalTheWalkerCannotReachGivesWayToTheNearestPointHeCan)
{
	// Two walled rooms side by side, 400 across inside (the walker, 10 across, gets to 195
	// from a room's centre), each with a lattice of nodes that the walls keep apart; the
	// walker stands in the left one.
	auto const room = [&](int cx) {
		for (int k = -220; k <= 220; k += 40) {
			wall(cx + k, -220, 20);
			wall(cx + k, 220, 20);
			wall(cx - 220, k, 20);
			wall(cx + 220, k, 20);
		}
	};
	room(0);
	room(700);
	for (int x : {-150, -50, 50, 150})
		for (int y : {-150, -50, 50, 150}) {
			node(x, y);
			node(700 + x, y);
		}
	linkAll();
	Vector2d const from(-100, 0);
	struct Case {
		Vector2d goal;
		Vector2d nearest;
		char const* what;
	};
	// The walk ends a unit short of what stops it.
	Case const cases[] = {
		{{100, 30}, {100, 30}, "in the room: the goal itself"},
		{{-180, 190}, {-180, 190}, "by a corner, still in the room"},
		{{300, 30}, {194, 30}, "beyond the right wall, level with the goal"},
		{{0, -300}, {0, -194}, "beyond the top wall"},
		{{600, 30}, {194, 30}, "in the other room, with its own nodes round it"},
		{{-4000, -4000}, {-194, -194}, "far beyond the corner"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		Vector2d const got =
			Pathfinder::nearestReachablePoint(engine.get(), from, c.goal, &walker);
		EXPECT_NEAR(got.x, c.nearest.x, 1.5) << got.x << ", " << got.y;
		EXPECT_NEAR(got.y, c.nearest.y, 1.5) << got.x << ", " << got.y;
	}
	// Without an engine or a shape every goal stands.
	EXPECT_EQ(Pathfinder::nearestReachablePoint(nullptr, from, Vector2d(300, 30), &walker),
		Vector2d(300, 30));
	EXPECT_EQ(Pathfinder::nearestReachablePoint(engine.get(), from, Vector2d(300, 30), nullptr),
		Vector2d(300, 30));
}

TEST(RouteDrawing, EveryRouteNodeFilledGreenThenAYellowLineBetweenNeighbours)
{
	TRecordingRenderer* rec = tktest::OpenRecording();
	OvGUI::Window window;
	window.setSpriteLeft(100);
	window.setSpriteTop(0);
	NodeElement a, b, c;
	a.setPos(Vector2d(100, 50));
	b.setPos(Vector2d(300, 50));
	c.setPos(Vector2d(300, 250));
	a.addSibling(&b);
	b.addSibling(&c);
	Pathfinder finder(nullptr, 2);
	double cost = 0;
	ASSERT_TRUE(finder.doAStarSearch(&a, &c, 1000, cost));

	// Each drawn vertex as its position and colour.
	auto take = [rec]() {
		std::vector<std::vector<std::tuple<float, float, uint32_t>>> out;
		for (auto const& r : rec->GetRecords(TRecordingRenderer::kDrawVertices)) {
			out.emplace_back();
			for (auto const& v : r.mVertices)
				out.back().emplace_back(v.mPos.x, v.mPos.y, v.mDiffuse.Value());
		}
		rec->Clear();
		return out;
	};
	finder.draw(&window);
	auto const drawn = take();
	for (NodeElement* n : {&a, &b, &c})
		n->draw(&window, true, 0, 1, 0, 0.5f);
	OvGUI::Shapes::instance()->drawLineSprite(&window, 100, 50, 300, 50, 1, 1, 0, 0.5);
	OvGUI::Shapes::instance()->drawLineSprite(&window, 300, 50, 300, 250, 1, 1, 0, 0.5);
	EXPECT_EQ(drawn, take());
	EXPECT_FALSE(drawn.empty());

	tktest::CloseRecording();
	OvGUI::Shapes::deleteInstance();
}

} // namespace
