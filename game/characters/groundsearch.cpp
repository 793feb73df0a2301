#include "game/characters/groundsearch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "game/levels/element.h"
#include "game/levels/elementengine.h"
#include "game/levels/elementposition.h"
#include "game/levels/layer.h"
#include "game/levels/quadtree.h"
#include "toolkit/geometry/convexpolygon.h"
#include "toolkit/geometry/convexpolygons.h"

namespace {

using OvGUI::Vector2d;

// A lattice point this far from every widened outline is clear of them in a step to any
// neighbour (a diagonal step is 5 x 1.42 long), with no line test.
constexpr double kClearance = 8.0;
// Side of the squares the outlines are sorted into for the line tests.
constexpr double kBucket = 40.0;
// A line goes into an outline only when it goes deeper than this: a line along an edge only
// touches it, as it does for the collision test.
constexpr double kDepth = 1e-7;
// A move this short is no sweep to the collision tests: the outline stands where it is.
constexpr double kStillMove = 0.001;
// The goal is joined to the lattice points within this many spacings of it.
constexpr double kGoalLinkReach = 2.0;
// The points joined to a point near a goal lie within this many spacings more of the goal.
constexpr double kJoinedReach = 3.0;
// A walker squeezed where he does not fit sets off from the lattice points within this many
// spacings of him where he does.
constexpr double kSqueezedReach = 2.0;

// The search's open list: points by estimated cost, in slots a unit wide (an estimate
// cannot fall below the last taken, the estimate being the straight distance), last in first
// out within a slot. Cheaper than a heap by far on a flood of the whole area.
class OpenList {
public:
	explicit OpenList(size_t points) { entries.reserve(points / 4); }
	bool empty() const { return count == 0; }
	void push(double estimate, int point)
	{
		size_t slot = std::max(size_t(std::max(0.0, estimate) / kSlotWidth), first);
		slot = std::min(slot, first + kSlots - 1);
		size_t& head = heads[slot % kSlots];
		entries.push_back({point, head});
		head = entries.size() - 1;
		++count;
	}
	int pop()
	{
		while (heads[first % kSlots] == kNone)
			++first;
		size_t& head = heads[first % kSlots];
		Entry const e = entries[head];
		head = e.next;
		--count;
		return e.point;
	}

private:
	static constexpr double kSlotWidth = 1.0;
	static constexpr size_t kSlots = 4096;
	static constexpr size_t kNone = ~size_t(0);
	struct Entry {
		int point;
		size_t next;
	};
	std::vector<size_t> heads = std::vector<size_t>(kSlots, kNone);
	std::vector<Entry> entries;
	size_t first = 0;
	size_t count = 0;
};

// The length of v, worked out here: the search takes it for every point it offers.
inline double Length(Vector2d v)
{
	return std::sqrt(v.x * v.x + v.y * v.y);
}

double Cross(Vector2d o, Vector2d a, Vector2d b)
{
	return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull of the points, anticlockwise as the numbers go, without points on its edges
// (monotone chain).
std::vector<Vector2d> Hull(std::vector<Vector2d> pts)
{
	std::sort(pts.begin(), pts.end(),
		[](Vector2d a, Vector2d b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
	pts.erase(std::unique(pts.begin(), pts.end(),
				  [](Vector2d a, Vector2d b) { return a.x == b.x && a.y == b.y; }),
		pts.end());
	if (pts.size() < 3)
		return {};
	std::vector<Vector2d> hull(2 * pts.size(), Vector2d(0, 0));
	size_t k = 0;
	for (Vector2d const& p : pts) {
		while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0)
			--k;
		hull[k++] = p;
	}
	for (size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) {
		while (k >= lower && Cross(hull[k - 2], hull[k - 1], pts[i]) <= 0)
			--k;
		hull[k++] = pts[i];
	}
	hull.erase(hull.begin() + std::ptrdiff_t(k - 1), hull.end());
	return hull;
}

} // namespace

double GroundSearch::Widened::outside(Vector2d p) const
{
	double most = -std::numeric_limits<double>::infinity();
	for (size_t k = 0; k < normals.size(); ++k)
		most = std::max(most, normals[k].x * p.x + normals[k].y * p.y - offsets[k]);
	return most;
}

bool GroundSearch::Widened::entered(Vector2d a, Vector2d b, double& enter) const
{
	// The part of the line inside every edge's half plane, deeper than kDepth.
	double lo = 0;
	double hi = 1;
	for (size_t k = 0; k < normals.size(); ++k) {
		double const da = normals[k].x * a.x + normals[k].y * a.y - offsets[k] + kDepth;
		double const db = normals[k].x * b.x + normals[k].y * b.y - offsets[k] + kDepth;
		if (da >= 0 && db >= 0)
			return false;
		if (da < 0 && db < 0)
			continue;
		double const t = da / (da - db);
		if (da >= 0)
			lo = std::max(lo, t);
		else
			hi = std::min(hi, t);
		if (lo >= hi)
			return false;
	}
	enter = lo;
	return true;
}

GroundSearch::GroundSearch(ElementEngine* engine, OvGUI::ConvexPolygons* shape, Vector2d from,
	Vector2d to)
	: engine(engine), shape(shape), from(from)
{
	makeArea(std::min(from.x - kViewHalfWidth, to.x - kGoalMargin),
		std::min(from.y - kViewHalfHeight, to.y - kGoalMargin),
		std::max(from.x + kViewHalfWidth, to.x + kGoalMargin),
		std::max(from.y + kViewHalfHeight, to.y + kGoalMargin));
}

GroundSearch::GroundSearch(ElementEngine* engine, OvGUI::ConvexPolygons* shape, Vector2d from)
	: engine(engine), shape(shape), from(from)
{
	makeArea(from.x - kViewHalfWidth, from.y - kViewHalfHeight, from.x + kViewHalfWidth,
		from.y + kViewHalfHeight);
}

void GroundSearch::makeArea(double x1, double y1, double x2, double y2)
{
	// Level points lie far inside this; anything else (a walker thrown out of every level)
	// has no ground to search.
	constexpr double kFarthest = 1e7;
	if (!engine || !shape || shape->size() == 0 || !(std::abs(from.x) < kFarthest)
		|| !(std::abs(from.y) < kFarthest) || !(x2 - x1 < kFarthest) || !(y2 - y1 < kFarthest))
		return;
	int const i1 = int(std::floor((x1 - from.x) / kSpacing));
	int const i2 = int(std::ceil((x2 - from.x) / kSpacing));
	int const j1 = int(std::floor((y1 - from.y) / kSpacing));
	int const j2 = int(std::ceil((y2 - from.y) / kSpacing));
	size_t const points = size_t(i2 - i1 + 1) * size_t(j2 - j1 + 1);
	if (points > kMostPoints)
		return;
	nx = i2 - i1 + 1;
	ny = j2 - j1 + 1;
	stride = nx + 2;
	origin = from + Vector2d(i1 * kSpacing, j1 * kSpacing);
	gatherOutlines();
	rasterise();
}

bool GroundSearch::covers(Vector2d p) const
{
	return usable() && p.x >= origin.x && p.y >= origin.y
		&& p.x <= origin.x + (nx - 1) * kSpacing && p.y <= origin.y + (ny - 1) * kSpacing;
}

void GroundSearch::gatherOutlines()
{
	// The walker's outline, placed at his position as the collision tests place it.
	double reachX = 0;
	double reachY = 0;
	for (auto const& poly : shape->getPolygons()) {
		Part part;
		OvGUI::ConvexPolygon placed(*poly);
		ElementPosition place;
		place.setPos(Vector2d(0, 0));
		placed.setElement(&place);
		placed.forceAbsRecompute();
		placed.computeAbs();
		part.points = placed.getAbsPoints();
		if (part.points.empty())
			continue;
		part.centre = placed.getAbsCenter();
		part.radius = placed.getAbsRadius();
		part.minX = part.minY = std::numeric_limits<double>::infinity();
		part.maxX = part.maxY = -std::numeric_limits<double>::infinity();
		for (Vector2d const& q : part.points) {
			reachX = std::max(reachX, std::abs(q.x));
			reachY = std::max(reachY, std::abs(q.y));
			part.minX = std::min(part.minX, q.x);
			part.maxX = std::max(part.maxX, q.x);
			part.minY = std::min(part.minY, q.y);
			part.maxY = std::max(part.maxY, q.y);
		}
		body.push_back(std::move(part));
	}

	// Everything standing that his outline meets anywhere in the area, or near enough to
	// count for the clearance of its points.
	double const x1 = origin.x - reachX - kClearance;
	double const y1 = origin.y - reachY - kClearance;
	double const x2 = origin.x + (nx - 1) * kSpacing + reachX + kClearance;
	double const y2 = origin.y + (ny - 1) * kSpacing + reachY + kClearance;
	std::vector<Element*> standing;
	for (auto const& layer : engine->getLayers())
		if (Quadtree* tree = layer->getQuadtree(kIntersectStatic))
			tree->getUnsortedElements(int(std::floor(x1)), int(std::floor(y1)),
				int(std::ceil(x2)), int(std::ceil(y2)), standing);

	std::vector<Vector2d> sums;
	for (Element* e : standing) {
		OvGUI::ConvexPolygons* polys = e->getIntersectionPolys();
		if (!polys)
			continue;
		for (auto const& poly : polys->getPolygons()) {
			poly->setElement(e);
			poly->forceAbsRecompute();
			poly->computeAbs();
			std::vector<Vector2d> const& own = poly->getAbsPoints();
			if (own.empty())
				continue;
			for (size_t part = 0; part < body.size(); ++part) {
				// Where the walker's point stands when a point of his body meets a point of
				// the outline: the outline less his body.
				sums.clear();
				for (Vector2d const& p : own)
					for (Vector2d const& q : body[part].points)
						sums.push_back(p - q);
				std::vector<Vector2d> const hull = Hull(sums);
				if (hull.empty())
					continue;
				Widened w;
				w.centre = poly->getAbsCenter();
				w.radius = poly->getAbsRadius();
				w.part = part;
				w.minX = w.minY = std::numeric_limits<double>::infinity();
				w.maxX = w.maxY = -std::numeric_limits<double>::infinity();
				for (size_t k = 0; k < hull.size(); ++k) {
					Vector2d const a = hull[k];
					Vector2d const b = hull[(k + 1) % hull.size()];
					Vector2d n(b.y - a.y, a.x - b.x);
					double const length = Length(n);
					if (length <= 0)
						continue;
					n = n / length;
					w.normals.push_back(n);
					w.offsets.push_back(n.x * a.x + n.y * a.y);
					w.minX = std::min(w.minX, a.x);
					w.maxX = std::max(w.maxX, a.x);
					w.minY = std::min(w.minY, a.y);
					w.maxY = std::max(w.maxY, a.y);
				}
				if (w.maxX < x1 || w.minX > x2 || w.maxY < y1 || w.minY > y2)
					continue;
				outlines.push_back(std::move(w));
			}
		}
	}

	bucketsX = std::max(1, int(std::ceil((nx - 1) * kSpacing / kBucket)) + 1);
	bucketsY = std::max(1, int(std::ceil((ny - 1) * kSpacing / kBucket)) + 1);
	buckets.assign(size_t(bucketsX) * size_t(bucketsY), {});
	for (size_t o = 0; o < outlines.size(); ++o) {
		Widened const& w = outlines[o];
		int const bx1 = std::clamp(int(std::floor((w.minX - origin.x) / kBucket)), 0, bucketsX - 1);
		int const bx2 = std::clamp(int(std::floor((w.maxX - origin.x) / kBucket)), 0, bucketsX - 1);
		int const by1 = std::clamp(int(std::floor((w.minY - origin.y) / kBucket)), 0, bucketsY - 1);
		int const by2 = std::clamp(int(std::floor((w.maxY - origin.y) / kBucket)), 0, bucketsY - 1);
		for (int by = by1; by <= by2; ++by)
			for (int bx = bx1; bx <= bx2; ++bx)
				buckets[size_t(by) * size_t(bucketsX) + size_t(bx)].push_back(int(o));
	}
	outlineStamp.assign(outlines.size(), 0);
}

void GroundSearch::rasterise()
{
	// A frame of points where he does not fit round the lattice: the search's steps need no
	// bounds test.
	size_t const total = size_t(stride) * size_t(ny + 2);
	clearance.assign(total, float(kClearance));
	blocked.assign(total, 1);
	for (int j = 0; j < ny; ++j)
		std::fill_n(blocked.begin() + index(0, j), nx, 0);
	for (Widened const& w : outlines) {
		int i1 = 0, i2 = 0, j1 = 0, j2 = 0;
		latticeWithin(w.minX - kClearance, w.minY - kClearance, w.maxX + kClearance,
			w.maxY + kClearance, i1, j1, i2, j2);
		for (int j = j1; j <= j2; ++j)
			for (int i = i1; i <= i2; ++i) {
				size_t const at = size_t(index(i, j));
				Vector2d const p = origin + Vector2d(i * kSpacing, j * kSpacing);
				double const out = w.outside(p);
				if (out < clearance[at])
					clearance[at] = float(out);
				if (out < -kDepth && !blocked[at] && meets(w, p, p))
					blocked[at] = 1;
			}
	}
}

void GroundSearch::outlinesNear(double x1, double y1, double x2, double y2,
	std::vector<int>& out) const
{
	out.clear();
	if (++stamp == 0) {
		std::fill(outlineStamp.begin(), outlineStamp.end(), 0);
		stamp = 1;
	}
	int const bx1 = std::clamp(int(std::floor((x1 - origin.x) / kBucket)), 0, bucketsX - 1);
	int const bx2 = std::clamp(int(std::floor((x2 - origin.x) / kBucket)), 0, bucketsX - 1);
	int const by1 = std::clamp(int(std::floor((y1 - origin.y) / kBucket)), 0, bucketsY - 1);
	int const by2 = std::clamp(int(std::floor((y2 - origin.y) / kBucket)), 0, bucketsY - 1);
	for (int by = by1; by <= by2; ++by)
		for (int bx = bx1; bx <= bx2; ++bx)
			for (int o : buckets[size_t(by) * size_t(bucketsX) + size_t(bx)]) {
				Widened const& w = outlines[size_t(o)];
				if (outlineStamp[size_t(o)] == stamp || w.maxX < x1 || w.minX > x2
					|| w.maxY < y1 || w.minY > y2)
					continue;
				outlineStamp[size_t(o)] = stamp;
				out.push_back(o);
			}
}

bool GroundSearch::fits(Vector2d p) const
{
	return clearLine(p, p);
}

bool GroundSearch::clearLine(Vector2d a, Vector2d b) const
{
	if (!usable())
		return true;
	outlinesNear(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y),
		near);
	for (int o : near)
		if (meets(outlines[size_t(o)], a, b))
			return false;
	return true;
}

bool GroundSearch::meets(Widened const& w, Vector2d a, Vector2d b) const
{
	double enter = 0;
	if (!w.entered(a, b, enter))
		return false;
	// The collision tests count the outline only where the walker's bounding circle meets
	// the outline's own; the same circles here keep the two agreeing to the last touch. A
	// swept outline's circle is the one round the box it sweeps.
	Part const& part = body[w.part];
	Vector2d const move = b - a;
	Vector2d centre = a + part.centre;
	double radius = part.radius;
	if (Length(move) > kStillMove) {
		double const minX = std::min(part.minX, part.minX + move.x);
		double const maxX = std::max(part.maxX, part.maxX + move.x);
		double const minY = std::min(part.minY, part.minY + move.y);
		double const maxY = std::max(part.maxY, part.maxY + move.y);
		centre = a + Vector2d((minX + maxX) / 2, (minY + maxY) / 2);
		radius = Length(Vector2d(maxX - minX, maxY - minY)) / 2;
	}
	return Length(w.centre - centre) < w.radius + radius;
}

Vector2d GroundSearch::reachTowards(Vector2d a, Vector2d b, double backOff) const
{
	if (!usable())
		return b;
	// Lines end at the area's edge: beyond it nothing is known.
	double const left = origin.x;
	double const top = origin.y;
	double const right = origin.x + (nx - 1) * kSpacing;
	double const bottom = origin.y + (ny - 1) * kSpacing;
	double end = 1;
	Vector2d const d = b - a;
	if (d.x > 0 && b.x > right)
		end = std::min(end, (right - a.x) / d.x);
	if (d.x < 0 && b.x < left)
		end = std::min(end, (left - a.x) / d.x);
	if (d.y > 0 && b.y > bottom)
		end = std::min(end, (bottom - a.y) / d.y);
	if (d.y < 0 && b.y < top)
		end = std::min(end, (top - a.y) / d.y);
	end = std::max(0.0, end);
	Vector2d const last = a + d * end;

	outlinesNear(std::min(a.x, last.x), std::min(a.y, last.y), std::max(a.x, last.x),
		std::max(a.y, last.y), near);
	double first = 1;
	bool stopped = false;
	for (int o : near) {
		double enter = 0;
		if (outlines[size_t(o)].entered(a, last, enter) && enter < first) {
			first = enter;
			stopped = true;
		}
	}
	if (!stopped)
		return last;
	double const length = Length(last - a);
	if (length <= 0)
		return a;
	return a + (last - a) * std::max(0.0, first - backOff / length);
}

int GroundSearch::index(int i, int j) const
{
	if (i < 0 || j < 0 || i >= nx || j >= ny)
		return -1;
	return (j + 1) * stride + i + 1;
}

Vector2d GroundSearch::pointOf(int at) const
{
	return origin + Vector2d((at % stride - 1) * kSpacing, (at / stride - 1) * kSpacing);
}

void GroundSearch::latticeWithin(double x1, double y1, double x2, double y2, int& i1, int& j1,
	int& i2, int& j2) const
{
	i1 = std::max(0, int(std::ceil((x1 - origin.x) / kSpacing)));
	j1 = std::max(0, int(std::ceil((y1 - origin.y) / kSpacing)));
	i2 = std::min(nx - 1, int(std::floor((x2 - origin.x) / kSpacing)));
	j2 = std::min(ny - 1, int(std::floor((y2 - origin.y) / kSpacing)));
}

void GroundSearch::nearestLattice(Vector2d p, int& i, int& j) const
{
	i = std::clamp(int(std::lround((p.x - origin.x) / kSpacing)), 0, nx - 1);
	j = std::clamp(int(std::lround((p.y - origin.y) / kSpacing)), 0, ny - 1);
}

void GroundSearch::goalLinks(Vector2d goal, std::vector<int>& out) const
{
	out.clear();
	if (!covers(goal) || !fits(goal))
		return;
	double const reach = kGoalLinkReach * kSpacing;
	int i1 = 0, i2 = 0, j1 = 0, j2 = 0;
	latticeWithin(goal.x - reach, goal.y - reach, goal.x + reach, goal.y + reach, i1, j1, i2, j2);
	for (int j = j1; j <= j2; ++j)
		for (int i = i1; i <= i2; ++i) {
			int const at = index(i, j);
			Vector2d const p = pointOf(at);
			if (Length(p - goal) <= reach && !blocked[size_t(at)] && clearLine(goal, p))
				out.push_back(at);
		}
}

bool GroundSearch::search(Vector2d goal, size_t most)
{
	found = false;
	exhausted = false;
	goalPoint = goal;
	waypoints.clear();
	reached.clear();
	if (!usable())
		return false;
	// Straight there: no lattice needed.
	if (covers(goal) && fits(goal) && walkerClear(from, goal)) {
		found = true;
		waypoints.push_back(goal);
		return true;
	}
	std::vector<int> links;
	goalLinks(goal, links);
	if (links.empty())
		return false;
	run(goal, links, most);
	return found;
}

void GroundSearch::spread()
{
	found = false;
	exhausted = false;
	waypoints.clear();
	reached.clear();
	if (usable())
		run(from, {}, kMostPoints);
}

void GroundSearch::run(Vector2d goal, std::vector<int> const& links, size_t most)
{
	size_t const total = blocked.size();
	float const unknown = std::numeric_limits<float>::infinity();
	cost.assign(total, unknown);
	parent.assign(total, -1);
	// Closed, or no place for him: the search never goes there.
	closed = blocked;
	reached.reserve(total);

	int gi = 0;
	int gj = 0;
	nearestLattice(goal, gi, gj);

	// The open list, the goal itself entered as kGoal once a point joined to it is closed.
	constexpr int kGoal = -1;
	OpenList open(total);
	auto offer = [&](int at, Vector2d p, float g, int via) {
		cost[size_t(at)] = g;
		parent[size_t(at)] = via;
		open.push(g + Length(p - goal), at);
	};

	int si = 0;
	int sj = 0;
	nearestLattice(from, si, sj);
	int const start = index(si, sj);
	if (!blocked[size_t(start)] && fits(from)) {
		offer(start, pointOf(start), 0, -1);
	} else {
		// Squeezed in where he does not fit: the walk's collisions push him out, towards any
		// point near him where he does.
		int const reach = int(kSqueezedReach);
		for (int j = sj - reach; j <= sj + reach; ++j)
			for (int i = si - reach; i <= si + reach; ++i) {
				int const at = index(i, j);
				if (at >= 0 && !blocked[size_t(at)])
					offer(at, pointOf(at), float(Length(pointOf(at) - from)), -1);
			}
	}

	double const diagonal = kSpacing * std::sqrt(2.0);
	int const steps[8] = {1, -1, stride, -stride, stride + 1, stride - 1, -stride + 1,
		-stride - 1};
	Vector2d const moves[8] = {Vector2d(kSpacing, 0), Vector2d(-kSpacing, 0),
		Vector2d(0, kSpacing), Vector2d(0, -kSpacing), Vector2d(kSpacing, kSpacing),
		Vector2d(-kSpacing, kSpacing), Vector2d(kSpacing, -kSpacing),
		Vector2d(-kSpacing, -kSpacing)};
	float goalCost = unknown;
	int goalFrom = -1;
	while (!open.empty() && reached.size() < most) {
		int const at = open.pop();
		if (at == kGoal) {
			found = true;
			break;
		}
		if (closed[size_t(at)])
			continue;
		closed[size_t(at)] = 1;
		reached.push_back(at);
		float const g = cost[size_t(at)];
		int const i = at % stride - 1;
		int const j = at / stride - 1;
		Vector2d const p = origin + Vector2d(i * kSpacing, j * kSpacing);
		if (std::abs(i - gi) <= kGoalLinkReach + 1 && std::abs(j - gj) <= kGoalLinkReach + 1
			&& std::find(links.begin(), links.end(), at) != links.end()) {
			float const through = g + float(Length(p - goal));
			if (through < goalCost) {
				goalCost = through;
				goalFrom = at;
				open.push(goalCost, kGoal);
			}
		}
		float const here = clearance[size_t(at)];
		for (int k = 0; k < 8; ++k) {
			int const next = at + steps[k];
			if (closed[size_t(next)])
				continue;
			double const length = k < 4 ? kSpacing : diagonal;
			float const reachedCost = g + float(length);
			if (reachedCost >= cost[size_t(next)])
				continue;
			Vector2d const q = p + moves[k];
			if (here < length && clearance[size_t(next)] < length && !clearLine(p, q))
				continue;
			offer(next, q, reachedCost, at);
		}
	}
	exhausted = open.empty();
	if (found)
		pullStraight(goalFrom, goal);
}

void GroundSearch::pullStraight(int last, Vector2d goal)
{
	std::vector<Vector2d> raw;
	for (int at = last; at >= 0; at = parent[size_t(at)])
		raw.push_back(pointOf(at));
	// The lattice point he stands on is where he stands.
	if (!raw.empty() && Length(raw.back() - from) < kSpacing * 1e-6)
		raw.pop_back();
	raw.push_back(from);
	std::reverse(raw.begin(), raw.end());
	if (Length(raw.back() - goal) > 0)
		raw.push_back(goal);
	// From each point of the route, straight on to the farthest point after it that the
	// walker's body reaches in a line, as the lattice says and his own test confirms.
	waypoints.clear();
	size_t anchor = 0;
	while (anchor + 1 < raw.size()) {
		size_t k = anchor + 1;
		while (k + 1 < raw.size() && clearLine(raw[anchor], raw[k + 1]))
			++k;
		while (k > anchor + 1 && !walkerClear(raw[anchor], raw[k]))
			--k;
		waypoints.push_back(raw[k]);
		anchor = k;
	}
}

bool GroundSearch::walkerClear(Vector2d a, Vector2d b) const
{
	return engine->clearPathBetween(a, b, shape);
}

bool GroundSearch::nearestOpen(Vector2d p, Vector2d& out) const
{
	if (!covers(p))
		return false;
	int pi = 0;
	int pj = 0;
	nearestLattice(p, pi, pj);
	// Ring by ring outwards; a ring r out lies at least (r - 1) spacings away.
	double best = std::numeric_limits<double>::infinity();
	int const rings = int(std::ceil(kOpenReach / kSpacing));
	for (int r = 0; r <= rings && (r - 1) * kSpacing <= best; ++r)
		for (int j = pj - r; j <= pj + r; ++j)
			for (int i = pi - r; i <= pi + r; i += (j == pj - r || j == pj + r) ? 1 : 2 * r) {
				int const at = index(i, j);
				if (at < 0 || blocked[size_t(at)])
					continue;
				double const d = Length(pointOf(at) - p);
				if (d < best && d <= kOpenReach) {
					best = d;
					out = pointOf(at);
				}
				if (r == 0)
					break;
			}
	return std::isfinite(best);
}

std::vector<Vector2d> GroundSearch::joinedNear(Vector2d seed, Vector2d p, size_t n) const
{
	int si = 0;
	int sj = 0;
	nearestLattice(seed, si, sj);
	int const first = index(si, sj);
	if (first < 0 || blocked[size_t(first)])
		return {};
	double const within = Length(pointOf(first) - p) + kJoinedReach * kSpacing;
	std::vector<int> joined{first};
	std::vector<uint8_t> seen(blocked.size(), 0);
	seen[size_t(first)] = 1;
	int const steps[4] = {1, -1, stride, -stride};
	for (size_t k = 0; k < joined.size(); ++k) {
		Vector2d const a = pointOf(joined[k]);
		for (int step : steps) {
			int const next = joined[k] + step;
			if (seen[size_t(next)] || blocked[size_t(next)])
				continue;
			Vector2d const b = pointOf(next);
			if (Length(b - p) > within || !clearLine(a, b))
				continue;
			seen[size_t(next)] = 1;
			joined.push_back(next);
		}
	}
	return nearestOf(std::move(joined), p, n);
}

std::vector<Vector2d> GroundSearch::reachedNear(Vector2d p, size_t n) const
{
	if (found)
		return {goalPoint};
	return nearestOf(reached, p, n);
}

std::vector<Vector2d> GroundSearch::nearestOf(std::vector<int> points, Vector2d p, size_t n) const
{
	size_t const count = std::min(n, points.size());
	std::partial_sort(points.begin(), points.begin() + std::ptrdiff_t(count), points.end(),
		[&](int a, int b) { return Length(pointOf(a) - p) < Length(pointOf(b) - p); });
	std::vector<Vector2d> out;
	for (size_t k = 0; k < count; ++k)
		out.push_back(pointOf(points[k]));
	return out;
}
