// The collision-pair pass over moving elements: the loose quadtree's enumeration (with the
// re-filing every moved element needs) against, as the yardstick, the brute-force pass that
// offers every pair. Both move the same elements the same way each frame and record the same
// overlapping pairs.

#include <list>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "game/levels/element.h"
#include "game/levels/intersectedelements.h"
#include "game/levels/quadtree.h"

namespace {

// The area the elements move in; the pass covers all of it.
constexpr int kArea = 4096;
// Centres the area on the origin, so both coordinates run from -2048 to 2048.
constexpr int kLeft = -kArea / 2;
constexpr int kTop = -kArea / 2;

// A moving box, 16 to 48 units a side, bouncing off the edges of the area.
class MovingElement : public Element {
public:
	MovingElement(double x, double y, double vx, double vy, int half)
		: pos(x, y), vel(vx, vy), half(half)
	{
	}

	void step()
	{
		// The move comes first and the position is not clamped, so a centre may lie outside for
		// one frame. From x = 2047 with velocity 3 it reaches 2050, the velocity turns to -3, and
		// the next step brings it back to 2047.
		pos += vel;
		if (pos.x < kLeft || pos.x > kLeft + kArea)
			vel.x = -vel.x;
		if (pos.y < kTop || pos.y > kTop + kArea)
			vel.y = -vel.y;
	}

	OvGUI::Vector2d getPos() override { return pos; }
	void setPos(OvGUI::Vector2d p) override { pos = p; }
	OvGUI::Vector2d getVel() override { return vel; }
	double getAngle() override { return 0; }
	double getWidth() override { return 2 * half; }
	double getHeight() override { return 2 * half; }
	// All four extents truncate the centre before applying half, so the box keeps its exact side:
	// x = -10.7 with half 8 gives -18 to -2.
	int getExtentX1() override { return int(pos.x) - half; }
	int getExtentX2() override { return int(pos.x) + half; }
	int getExtentY1() override { return int(pos.y) - half; }
	int getExtentY2() override { return int(pos.y) + half; }
	double getBiggerDim() override { return 2 * half; }
	int getElementType() override { return kElementCharacter; }
	int getIntersectionType() override { return kIntersectMoving; }
	void intersectAndAddToList(Element* other, std::list<IntersectedElements*>& out) override
	{
		// The cast is unchecked: it holds because both benchmarks create MovingElements only.
		auto* o = static_cast<MovingElement*>(other);
		// Strict comparisons, so boxes that merely touch do not count: 0 to 16 against 16 to 32
		// fails on 16 < 16. Each record is allocated here and freed by Consume.
		if (getExtentX1() < o->getExtentX2() && o->getExtentX1() < getExtentX2()
			&& getExtentY1() < o->getExtentY2() && o->getExtentY1() < getExtentY2())
			out.push_back(new IntersectedElements(this, other, OvGUI::Vector2d(0, 0)));
	}
	void doReaction(Element*, OvGUI::Vector2d) override {}
	OvGUI::ConvexPolygons* getIntersectionPolys() override { return nullptr; }
	// A plain back pointer that this class never deletes; it stays null in the brute-force pass,
	// which has no tree.
	void setQuadtree(Quadtree* node) override { quadtree = node; }
	Quadtree* getQuadtree() override { return quadtree; }
	double getDiameter() override { return 2 * getRadius(); }
	// The factor is just above the square root of 2, so the circle encloses the corners of the
	// box: half 24 gives 33.943 against a true 33.941.
	double getRadius() override { return half * 1.4143; }
	bool getDeleteMe() override { return false; }
	double getDrawPointY() override { return pos.y; }
	void update() override {}
	void draw(OvGUI::Window*) override {}

private:
	OvGUI::Vector2d pos;
	OvGUI::Vector2d vel;
	int half;
	Quadtree* quadtree = nullptr;
};

std::vector<MovingElement*> MakeElements(int count)
{
	// Reseeded on each call, so the same count gives both benchmarks the same elements. The caller
	// gets raw pointers and must see to their deletion.
	std::mt19937 rng(7);
	std::uniform_real_distribution<double> where(0, kArea);
	std::uniform_real_distribution<double> speed(-3, 3);
	std::uniform_int_distribution<int> half(8, 24);
	std::vector<MovingElement*> out;
	for (int i = 0; i < count; ++i)
		out.push_back(new MovingElement(kLeft + where(rng), kTop + where(rng), speed(rng),
			speed(rng), half(rng)));
	return out;
}

// Counts, frees and empties the records. Both passes call it inside the timed loop, so both carry
// the cost of freeing, and each frame starts with an empty list.
size_t Consume(std::list<IntersectedElements*>& records)
{
	size_t n = records.size();
	for (IntersectedElements* r : records)
		delete r;
	records.clear();
	return n;
}

void BM_QuadtreePairPass(benchmark::State& state)
{
	std::unique_ptr<Quadtree> tree(new Quadtree(nullptr, nullptr, Quadtree::kRootSide,
		Quadtree::kRootCorner, Quadtree::kRootCorner));
	std::vector<MovingElement*> elements = MakeElements(int(state.range(0)));
	for (MovingElement* e : elements)
		tree->addElement(e); // the tree owns them
	std::list<IntersectedElements*> records;
	size_t pairs = 0;
	for (auto _ : state) {
		// Each element is re-filed right after its step, and all of them before the query, so that
		// the tree is searched with this frame's positions.
		for (MovingElement* e : elements) {
			e->step();
			e->putInRightQuad();
		}
		tree->getIntersections(kLeft, kTop, kLeft + kArea, kTop + kArea, records);
		pairs += Consume(records);
	}
	// An average over the frames run. The library may choose different frame counts for the two
	// benchmarks, so their figures can differ slightly even though the motion is the same.
	state.counters["pairs/frame"] = double(pairs) / double(state.iterations());
}
BENCHMARK(BM_QuadtreePairPass)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)
	->Unit(benchmark::kMicrosecond);

void BM_BruteForcePairPass(benchmark::State& state)
{
	std::vector<MovingElement*> elements = MakeElements(int(state.range(0)));
	std::list<IntersectedElements*> records;
	size_t pairs = 0;
	for (auto _ : state) {
		for (MovingElement* e : elements)
			e->step();
		// Starting b at a + 1 offers each pair once and no element to itself: 500 elements make
		// 500 * 499 / 2 = 124,750 tests per frame.
		for (size_t a = 0; a < elements.size(); ++a)
			for (size_t b = a + 1; b < elements.size(); ++b)
				elements[a]->intersectAndAddToList(elements[b], records);
		pairs += Consume(records);
	}
	state.counters["pairs/frame"] = double(pairs) / double(state.iterations());
	// No tree owns the elements here, so they are deleted by hand once timing has ended.
	for (MovingElement* e : elements)
		delete e;
}
BENCHMARK(BM_BruteForcePairPass)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)
	->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
