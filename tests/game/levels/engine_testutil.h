#pragma once

// An element engine for the level tests on the fake clock, over an empty window whose view is
// set by the test, with helpers that add test elements with square outlines. The folders above
// the level model use it for what their own elements do in an engine (path nodes, ambient
// sounds).

#include "testelement_testutil.h"

#include "base/timesource.h"
#include "game/levels/debugoverlays.h"
#include "game/levels/elementengine.h"
#include "game/levels/tileelementdefs.h"
#include "toolkit/core/timer.h"
#include "toolkit/core/window.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/savereplay.h"
#include "toolkit/geometry/convexpolygon.h"
#include "toolkit/geometry/convexpolygons.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace lvtest {

class EngineFixture : public ::testing::Test {
protected:
	void SetUp() override
	{
		OvGUI::ConvexPolygon::setFrameClock([]() -> uint32_t { return 0; });
		clock.SetMicroseconds(5000000);
		OvGUI::Timer::instance();
		view(-1, -1, 0, 0);
		engine = std::make_unique<ElementEngine>(&window, nullptr);
	}
	void TearDown() override
	{
		engine.reset();
		ElementEngine::setFrozenPiecesHook(nullptr);
		DebugOverlays::deleteInstance();
		TileElementDefs::deleteInstance();
		OvGUI::Pathnames::deleteInstance();
		OvGUI::Timer::deleteInstance();
		OvGUI::SaveReplay::deleteInstance();
		OvGUI::ConvexPolygon::setFrameClock(nullptr);
	}

	void view(int left, int top, int right, int bottom)
	{
		window.setSpriteLeft(left);
		window.setSpriteTop(top);
		window.setSpriteRight(right);
		window.setSpriteBottom(bottom);
	}
	// One frame of the given length on the fake clock, then the engine's update.
	void frame(uint32_t ms, bool frozen = false)
	{
		clock.AdvanceMs(ms);
		OvGUI::Timer::instance()->update();
		engine->update(frozen);
	}
	void layers(int n)
	{
		for (int i = 0; i < n; ++i)
			engine->addLayer();
	}
	TestElement* add(TestElement* e, int layer = 0, int type = kIntersectMoving)
	{
		e->intersectionType = type;
		EXPECT_TRUE(engine->addElement(e, layer));
		return e;
	}
	// A square outline of half side h around the placer's position.
	OvGUI::ConvexPolygons* square(double h)
	{
		outlines.push_back(std::make_unique<OvGUI::ConvexPolygons>());
		auto* p = new OvGUI::ConvexPolygon();
		p->createRect(-h, -h, h, h);
		outlines.back()->add(p);
		return outlines.back().get();
	}
	// A test element with a square outline, its box matching it.
	TestElement* solid(int id, int cx, int cy, int half, int type, int layer = 0)
	{
		TestElement* e = TestElement::square(id, cx, cy, half, &j);
		e->polys = square(half);
		e->radius = half * 1.5;
		return add(e, layer, type);
	}
	static std::vector<int> Ids(std::vector<Element*> const& els)
	{
		std::vector<int> ids;
		for (Element* e : els)
			ids.push_back(static_cast<TestElement*>(e)->id);
		return ids;
	}

	TManualTimeSource clock;
	TScopedTimeSource scoped{clock};
	OvGUI::Window window;
	Journal j;
	std::vector<std::unique_ptr<OvGUI::ConvexPolygons>> outlines; // outlive the engine
	std::unique_ptr<ElementEngine> engine;
};

} // namespace lvtest
