#pragma once

// Fixture of the route tests: an element engine with static walls and linked path nodes, on
// the fake clock.

#include "game/levels/testelement_testutil.h"

#include "base/timesource.h"
#include "game/characters/nodeelement.h"
#include "game/characters/pathfinder.h"
#include "game/characters/pathnodes.h"
#include "game/levels/elementengine.h"
#include "game/levels/quadtree.h"
#include "toolkit/geometry/convexpolygon.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/files/random.h"
#include "toolkit/files/savereplay.h"
#include "toolkit/core/timer.h"
#include "toolkit/core/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace routetest {

using OvGUI::Vector2d;

// An element engine of one layer with static square walls, path nodes filed in its node tree
// and linked by the engine as the level tool links them, and a walker of 10 x 10.
class RouteTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		OvGUI::ConvexPolygon::setFrameClock([]() -> uint32_t { return 0; });
		clock.SetMicroseconds(5000000);
		OvGUI::Timer::instance()->update();
		OvGUI::Random::instance()->seed(7);
		engine = std::make_unique<ElementEngine>(&window, nullptr);
		engine->addLayer();
		walker.add(Rect(5));
	}
	void TearDown() override
	{
		engine.reset();
		OvGUI::SaveReplay::deleteInstance();
		OvGUI::Random::deleteInstance();
		OvGUI::Timer::deleteInstance();
		OvGUI::ConvexPolygon::setFrameClock(nullptr);
	}
	static OvGUI::ConvexPolygon* Rect(double h)
	{
		auto* p = new OvGUI::ConvexPolygon();
		p->createRect(-h, -h, h, h);
		return p;
	}
	void wall(int x, int y, int half)
	{
		outlines.push_back(std::make_unique<OvGUI::ConvexPolygons>());
		outlines.back()->add(Rect(half));
		auto* e = lvtest::TestElement::square(int(outlines.size()), x, y, half);
		e->polys = outlines.back().get();
		e->radius = half * 1.5;
		e->intersectionType = kIntersectStatic;
		ASSERT_TRUE(engine->addElement(e, 0));
	}
	NodeElement* node(double x, double y, bool macro = false)
	{
		auto* n = new NodeElement();
		n->setPos(Vector2d(x, y));
		n->setMacroNode(macro);
		engine->getNodeQuadtree()->addElement(n);
		all.push_back(n);
		return n;
	}
	// Links every node as the level tool does: ordinary links first, then macro links.
	void linkAll()
	{
		for (NodeElement* n : all)
			PathNodes::relinkNode(*engine, n);
		for (NodeElement* n : all)
			PathNodes::relinkMacroNode(*engine, n);
	}
	std::unique_ptr<Pathfinder> plan(Vector2d from, Vector2d to, int quality = 0)
	{
		std::unique_ptr<Pathfinder> p(Pathfinder::create(engine.get(), quality));
		p->findPath(from, to, &walker);
		return p;
	}
	// Walks the route as a walker that reaches every point it is sent to in one frame of
	// 40 ms; the points it was sent to, the end last. At most `frames` frames.
	std::vector<Vector2d> walk(Pathfinder& p, Vector2d from, int frames = 500)
	{
		std::vector<Vector2d> visited;
		Vector2d at = from;
		for (int i = 0; i < frames; ++i) {
			clock.AdvanceMs(40);
			OvGUI::Timer::instance()->update();
			Vector2d next(0, 0);
			if (p.getNextPos(at, next, &walker))
				return visited;
			visited.push_back(next);
			at = next;
		}
		ADD_FAILURE() << "the walk did not end";
		return visited;
	}
	static std::vector<NodeElement*> Route(Pathfinder const& p) { return p.getPath(); }

	TManualTimeSource clock;
	TScopedTimeSource scoped{clock};
	OvGUI::Window window;
	OvGUI::ConvexPolygons walker;
	std::vector<std::unique_ptr<OvGUI::ConvexPolygons>> outlines; // outlive the engine
	std::unique_ptr<ElementEngine> engine;
	std::vector<NodeElement*> all; // owned by the engine
};

} // namespace routetest
