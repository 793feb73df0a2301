// The node pathfinder's two costly operations: a node search that runs its full 1,000
// expansions (the bound on every search), and ElementEngine::clearPathBetween, the swept-shape
// test behind every straight line the pathfinder and the node linking take. Then what a click
// costs on the demo levels (the click's goal and the route to it), and what loading a demo
// level costs.
//
// Run from anywhere: the demo levels are read from the source tree's data folder.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <list>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "files/file.h"
#include "game/characters/characterelement.h"
#include "game/characters/nodeelement.h"
#include "game/characters/pathfinder.h"
#include "game/levels/element.h"
#include "game/levels/elementengine.h"
#include "game/levels/layer.h"
#include "game/levels/level.h"
#include "game/levels/quadtree.h"
#include "game/levels/tileelementdef.h"
#include "game/levels/tilegridnode.h"
#include "game/session/gamewindow.h"
#include "toolkit/geometry/convexpolygon.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/core/window.h"

namespace {

// A square wall of half side `half`, static, with its outline as its intersection shape.
class Wall : public Element {
public:
	Wall(double x, double y, int half) : pos(x, y), half(half)
	{
		auto* p = new OvGUI::ConvexPolygon();
		p->createRect(-half, -half, half, half);
		outline.add(p);
	}

	OvGUI::Vector2d getPos() override { return pos; }
	void setPos(OvGUI::Vector2d p) override { pos = p; }
	OvGUI::Vector2d getVel() override { return OvGUI::Vector2d(0, 0); }
	double getAngle() override { return 0; }
	double getWidth() override { return 2 * half; }
	double getHeight() override { return 2 * half; }
	int getExtentX1() override { return int(pos.x) - half; }
	int getExtentX2() override { return int(pos.x) + half; }
	int getExtentY1() override { return int(pos.y) - half; }
	int getExtentY2() override { return int(pos.y) + half; }
	double getBiggerDim() override { return 2 * half; }
	int getElementType() override { return kElementTile; }
	int getIntersectionType() override { return kIntersectStatic; }
	void intersectAndAddToList(Element*, std::list<IntersectedElements*>&) override {}
	void doReaction(Element*, OvGUI::Vector2d) override {}
	OvGUI::ConvexPolygons* getIntersectionPolys() override { return &outline; }
	void setQuadtree(Quadtree* node) override { quadtree = node; }
	Quadtree* getQuadtree() override { return quadtree; }
	double getDiameter() override { return 2 * getRadius(); }
	double getRadius() override { return half * 1.4143; }
	bool getDeleteMe() override { return false; }
	double getDrawPointY() override { return pos.y; }
	void update() override {}
	void draw(OvGUI::Window*) override {}

private:
	OvGUI::Vector2d pos;
	int half;
	OvGUI::ConvexPolygons outline;
	Quadtree* quadtree = nullptr;
};

// A 40 x 40 lattice of nodes 100 apart, each linked to its eight neighbours, and a goal node
// linked to nothing: the search from a corner expands 1,000 nodes and gives up.
void BM_NodeSearch1000Expansions(benchmark::State& state)
{
	int const side = 40;
	std::vector<std::unique_ptr<NodeElement>> nodes;
	for (int y = 0; y < side; ++y)
		for (int x = 0; x < side; ++x) {
			nodes.push_back(std::make_unique<NodeElement>());
			nodes.back()->setPos(OvGUI::Vector2d(x * 100.0, y * 100.0));
		}
	auto at = [&](int x, int y) { return nodes[size_t(y * side + x)].get(); };
	for (int y = 0; y < side; ++y)
		for (int x = 0; x < side; ++x)
			for (int dy = -1; dy <= 1; ++dy)
				for (int dx = -1; dx <= 1; ++dx)
					if ((dx || dy) && x + dx >= 0 && x + dx < side && y + dy >= 0
						&& y + dy < side)
						at(x, y)->addSibling(at(x + dx, y + dy));
	NodeElement goal;
	goal.setPos(OvGUI::Vector2d(side * 100.0, side * 100.0));

	for (auto _ : state) {
		Pathfinder finder(nullptr, 0);
		double cost = 0;
		bool const found = finder.doAStarSearch(at(0, 0), &goal, 1e9, cost);
		benchmark::DoNotOptimize(found);
	}
}
BENCHMARK(BM_NodeSearch1000Expansions)->Unit(benchmark::kMicrosecond);

// An engine of one layer with 400 static walls (8 to 40 a side) over 4,000 x 4,000, and
// sweeps of a walker's 10 x 10 square over 300 units in random directions (the length of the
// longest ordinary link), about a quarter of them blocked.
void BM_ClearPathBetween(benchmark::State& state)
{
	OvGUI::ConvexPolygon::setFrameClock([]() -> uint32_t { return 0; });
	OvGUI::Window window;
	ElementEngine engine(&window, nullptr);
	engine.addLayer();
	std::mt19937 random(35);
	std::uniform_real_distribution<double> coord(-2000, 2000);
	std::uniform_int_distribution<int> half(4, 20);
	for (int i = 0; i < 400; ++i)
		engine.addElement(new Wall(coord(random), coord(random), half(random)), 0);

	OvGUI::ConvexPolygons walker;
	auto* body = new OvGUI::ConvexPolygon();
	body->createRect(-5, -5, 5, 5);
	walker.add(body);
	std::uniform_real_distribution<double> angle(0, 360);
	std::vector<std::pair<OvGUI::Vector2d, OvGUI::Vector2d>> sweeps;
	for (int i = 0; i < 1024; ++i) {
		OvGUI::Vector2d from(coord(random), coord(random));
		OvGUI::Vector2d step(0, 0);
		step.setPolar(300, angle(random));
		sweeps.emplace_back(from, from + step);
	}
	int blocked = 0;
	for (auto const& s : sweeps)
		blocked += engine.clearPathBetween(s.first, s.second, &walker) ? 0 : 1;
	state.counters["blocked"] = double(blocked) / double(sweeps.size());

	size_t i = 0;
	for (auto _ : state) {
		auto const& s = sweeps[i++ % sweeps.size()];
		benchmark::DoNotOptimize(engine.clearPathBetween(s.first, s.second, &walker));
	}
	OvGUI::ConvexPolygon::setFrameClock(nullptr);
}
BENCHMARK(BM_ClearPathBetween)->Unit(benchmark::kMicrosecond);


// ---- the demo levels ----

char const* const kDemoLevels[] = {"england", "harlowehouse", "tarbesinn", "tarbesinn_up",
	"france"};

// The demo data's file layer, once for the program.
void UseDemoData()
{
	static bool const once = [] {
		std::filesystem::current_path(std::filesystem::path(QM_SOURCE_DIR) / "data");
		TFile::ScanForResources();
		GameWindow::registerLowerFolders();
		return true;
	}();
	(void)once;
}

// Whether the floor drawn on top at p is ground (not water, not the black beyond it).
bool OnGround(Level& level, OvGUI::Vector2d p)
{
	ElementEngine* engine = level.getElementEngine();
	for (int i = engine->getNumLayers() - 1; i >= 0; --i) {
		Layer* layer = engine->getLayer(i);
		if (layer->getSortedDraw())
			continue;
		if (TileElementDef* def = layer->getTileGrid()->getDefAt(int(std::floor(p.x)),
				int(std::floor(p.y))))
			return def->getName() != str("water");
	}
	return false;
}

// Where a walker stands for the clicks: the points of a lattice of the given spacing over the
// box of everything standing in the level, on the ground where he fits.
std::vector<OvGUI::Vector2d> StartPoints(Level& level, OvGUI::ConvexPolygons* walker,
	double spacing)
{
	constexpr int kFar = 1000000;
	ElementEngine* engine = level.getElementEngine();
	double left = kFar, top = kFar, right = -kFar, bottom = -kFar;
	for (auto const& layer : engine->getLayers()) {
		std::vector<Element*> standing;
		layer->getQuadtree(kIntersectStatic)->getUnsortedElements(-kFar, -kFar, kFar, kFar,
			standing);
		for (Element* e : standing) {
			left = std::min(left, e->getPos().x);
			right = std::max(right, e->getPos().x);
			top = std::min(top, e->getPos().y);
			bottom = std::max(bottom, e->getPos().y);
		}
	}
	std::vector<OvGUI::Vector2d> out;
	for (double y = std::floor(top / spacing) * spacing; y <= bottom; y += spacing)
		for (double x = std::floor(left / spacing) * spacing; x <= right; x += spacing) {
			OvGUI::Vector2d const p(x, y);
			if (OnGround(level, p) && engine->clearPathBetween(p, p, walker))
				out.push_back(p);
		}
	return out;
}

// A click's planning on the demo levels, as the player's click costs it: the point the click
// sends him to (Pathfinder::nearestReachablePoint), then the route to it (findPath of the
// walk it starts). From the ground points of a 160 x 160 lattice over each level, every
// point of a 40 x 40 lattice within the picture round him (800 x 600) is clicked, ground or
// not.
// One run over all; the counters are the clicks, the median, the 99th percentile and the
// slowest, in microseconds.
void BM_ClickPlanning(benchmark::State& state)
{
	constexpr double kStartSpacing = 160;
	UseDemoData();
	OvGUI::ConvexPolygon::setFrameClock([]() -> uint32_t { return 0; });
	OvGUI::Window window;
	CharacterElement hero(nullptr);
	OvGUI::ConvexPolygons* walker = hero.getIntersectionPolys();
	std::vector<double> times;
	for (auto _ : state) {
		times.clear();
		for (char const* name : kDemoLevels) {
			Level level(&window, nullptr);
			if (!level.load(false, name)) {
				state.SkipWithError("a demo level did not load");
				return;
			}
			ElementEngine* engine = level.getElementEngine();
			for (OvGUI::Vector2d const from : StartPoints(level, walker, kStartSpacing))
				for (int dy = -280; dy <= 280; dy += 40)
					for (int dx = -400; dx <= 400; dx += 40) {
						OvGUI::Vector2d const to(int(from.x) + dx, int(from.y) + dy);
						auto const begin = std::chrono::steady_clock::now();
						OvGUI::Vector2d const goal =
							Pathfinder::nearestReachablePoint(engine, from, to, walker);
						std::unique_ptr<Pathfinder> route(Pathfinder::create(engine, 0));
						route->findPath(from, goal, walker);
						auto const done = std::chrono::steady_clock::now();
						times.push_back(
							std::chrono::duration<double, std::micro>(done - begin).count());
					}
		}
	}
	std::sort(times.begin(), times.end());
	auto at = [&](double q) { return times[size_t(q * double(times.size() - 1))]; };
	state.counters["clicks"] = double(times.size());
	state.counters["p50_us"] = at(0.5);
	state.counters["p99_us"] = at(0.99);
	state.counters["max_us"] = times.back();
	OvGUI::ConvexPolygon::setFrameClock(nullptr);
}
BENCHMARK(BM_ClickPlanning)->Iterations(1)->Unit(benchmark::kMillisecond);

// Loading one demo level, as the game loads each at the start of a session.
void BM_LoadDemoLevel(benchmark::State& state)
{
	UseDemoData();
	OvGUI::Window window;
	char const* name = kDemoLevels[state.range(0)];
	state.SetLabel(name);
	for (auto _ : state) {
		Level level(&window, nullptr);
		benchmark::DoNotOptimize(level.load(false, name));
	}
}
BENCHMARK(BM_LoadDemoLevel)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
