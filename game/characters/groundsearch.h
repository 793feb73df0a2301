#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/geometry/vector2d.h"

class ElementEngine;

namespace OvGUI {
class ConvexPolygons;
}

// A search over the ground itself, for where the path nodes fall short: a walker standing
// where no node lies in a straight line, a goal no node sees, a gap the nodes' links miss.
//
// It runs locally, over an area round the walker and the goal, on the outlines standing there
// at the time of the search (a group of elements shown or hidden since the level loaded
// counts as it stands). Each outline that stops the walker is widened by his own outline, so
// that he becomes a point: where he fits is outside every widened outline, and his body
// slides along a line exactly when the line stays outside them, as the collision tests see it
// (which count an outline only within its bounding circle). A lattice of points 5 apart
// with the walker's own position among them is searched from him (A*, eight neighbours); the
// route found is pulled straight wherever the walker's own clear-line test lets him go
// straight, so that he does not zigzag along the lattice.
class GroundSearch {
public:
	// Spacing of the lattice.
	static constexpr double kSpacing = 5.0;
	// The area: the picture round the walker (800 x 600, as the player sees him), and the
	// goal with this much round it, where a route round what stands there may run.
	static constexpr double kViewHalfWidth = 400.0;
	static constexpr double kViewHalfHeight = 300.0;
	static constexpr double kGoalMargin = 160.0;
	// Lattice points beyond which no area is searched (an area of about 2,500 x 2,500).
	static constexpr size_t kMostPoints = 250000;
	// How far round a point the nearest lattice point where the walker fits is looked for.
	static constexpr double kOpenReach = 200.0;

	// The area round from and to; from a walker of the shape (his collision outline, placed
	// at his position). An area too large for kMostPoints, no engine or no shape leave the
	// search unusable.
	GroundSearch(ElementEngine* engine, OvGUI::ConvexPolygons* shape, OvGUI::Vector2d from,
		OvGUI::Vector2d to);
	// The picture round from alone, for a goal that may lie beyond it.
	GroundSearch(ElementEngine* engine, OvGUI::ConvexPolygons* shape, OvGUI::Vector2d from);
	GroundSearch(GroundSearch const&) = delete;
	GroundSearch& operator=(GroundSearch const&) = delete;

	bool usable() const { return nx > 0; }
	// Whether p lies within the area.
	bool covers(OvGUI::Vector2d p) const;

	// Whether the walker fits at p: outside every widened outline (touching one is fitting,
	// as it is to the collision test). Points beyond the area fit.
	bool fits(OvGUI::Vector2d p) const;
	// Whether his body slides from a to b without going into anything.
	bool clearLine(OvGUI::Vector2d a, OvGUI::Vector2d b) const;
	// The farthest point of the line from a towards b that his body gets to from a, `backOff`
	// short of what stops it (a when that is nearer); b when nothing does. Every outline stops
	// it where it is drawn, also beyond its bounding circle, so that the point is clear to any
	// test. Lines beyond the area end at its edge.
	OvGUI::Vector2d reachTowards(OvGUI::Vector2d a, OvGUI::Vector2d b, double backOff) const;

	// Searches the ground from the walker to goal, taking at most `most` points. True when a
	// way was found: route() then runs from the walker to goal, the goal last, each line of
	// it clear to the walker's own clear-line test. False when the goal is out of his reach
	// within the area: at once where he does not fit there or beyond the area; otherwise once
	// the search has gone over all ground he reaches within the area (wentOverAll), or over
	// `most` points.
	bool search(OvGUI::Vector2d goal, size_t most = kMostPoints);
	// Goes over all ground he reaches within the area, for reachedNear.
	void spread();
	bool wentOverAll() const { return exhausted; }
	std::vector<OvGUI::Vector2d> const& route() const { return waypoints; }
	// The lattice point nearest p where the walker fits, within kOpenReach of it; false when
	// there is none.
	bool nearestOpen(OvGUI::Vector2d p, OvGUI::Vector2d& out) const;
	// The lattice points within a few spacings more of p than `seed` (a lattice point where
	// he fits) is that a walk over the lattice from seed gets to, without leaving that circle;
	// at most n, nearest p first. They are his wherever seed is.
	std::vector<OvGUI::Vector2d> joinedNear(OvGUI::Vector2d seed, OvGUI::Vector2d p,
		size_t n) const;
	// After a search that failed or a spread, the lattice points reached nearest p, at most
	// n, nearest first. After a search that succeeded, only the goal.
	std::vector<OvGUI::Vector2d> reachedNear(OvGUI::Vector2d p, size_t n) const;

private:
	// One polygon of the walker's outline, placed at his position: its points and the bounding
	// circle the collision tests give it, and the box round its points.
	struct Part {
		std::vector<OvGUI::Vector2d> points;
		OvGUI::Vector2d centre{0, 0};
		double radius = 0;
		double minX = 0, maxX = 0, minY = 0, maxY = 0;
	};
	// An outline widened by one part of the walker's, with its bounding box, the bounding
	// circle of the outline itself and the part it was widened by.
	struct Widened {
		// Per edge: its outward unit normal and the normal's offset, so that n.p - offset is
		// how far p lies outside the edge's line.
		std::vector<OvGUI::Vector2d> normals;
		std::vector<double> offsets;
		double minX, maxX, minY, maxY;
		OvGUI::Vector2d centre{0, 0};
		double radius = 0;
		size_t part = 0;
		// How far p lies outside: at most the distance to the outline, negative inside.
		double outside(OvGUI::Vector2d p) const;
		// Whether the line from a to b goes into the outline; enter receives the part of the
		// line gone when it does.
		bool entered(OvGUI::Vector2d a, OvGUI::Vector2d b, double& enter) const;
	};

	void makeArea(double x1, double y1, double x2, double y2);
	void gatherOutlines();
	void rasterise();
	// The widened outlines whose boxes meet the rectangle, each once.
	void outlinesNear(double x1, double y1, double x2, double y2, std::vector<int>& out) const;
	// Index of the lattice point (i, j), -1 beyond the area.
	int index(int i, int j) const;
	OvGUI::Vector2d pointOf(int index) const;
	// The lattice points (i1..i2, j1..j2) within the rectangle and the area.
	void latticeWithin(double x1, double y1, double x2, double y2, int& i1, int& j1, int& i2,
		int& j2) const;
	// The lattice point nearest p, clamped into the area.
	void nearestLattice(OvGUI::Vector2d p, int& i, int& j) const;
	// Whether the walker's part of the outline, swept from a to b (placed at a when they are
	// the same), meets it as the collision tests see it.
	bool meets(Widened const& w, OvGUI::Vector2d a, OvGUI::Vector2d b) const;
	// The lattice points the goal is joined to: within two spacings, each in a clear line.
	void goalLinks(OvGUI::Vector2d goal, std::vector<int>& out) const;
	// The search over the lattice from the walker, towards goal through the lattice points
	// linked to it (none: over all he reaches), at most `most` points.
	void run(OvGUI::Vector2d goal, std::vector<int> const& links, size_t most);
	// The n of the lattice points nearest p, nearest first.
	std::vector<OvGUI::Vector2d> nearestOf(std::vector<int> points, OvGUI::Vector2d p,
		size_t n) const;
	// The lattice route to `last` pulled straight, ending at goal.
	void pullStraight(int last, OvGUI::Vector2d goal);
	// The walker's own clear-line test, for the lines of the route.
	bool walkerClear(OvGUI::Vector2d a, OvGUI::Vector2d b) const;

	ElementEngine* engine; // not owned
	OvGUI::ConvexPolygons* shape; // not owned
	OvGUI::Vector2d from;
	// The lattice: nx x ny points, point (i, j) at origin + (i, j) x kSpacing; from is a point.
	// Stored with a frame one point wide round it, rows of stride points.
	OvGUI::Vector2d origin{0, 0};
	int nx = 0;
	int ny = 0;
	int stride = 0;
	std::vector<Part> body;
	std::vector<Widened> outlines;
	// Outlines by square of kBucket, for the line tests.
	int bucketsX = 0;
	int bucketsY = 0;
	std::vector<std::vector<int>> buckets;
	mutable std::vector<uint32_t> outlineStamp;
	mutable uint32_t stamp = 0;
	mutable std::vector<int> near; // scratch of the line tests
	// Per lattice point: the distance to the nearest widened outline, at most kClearance (a
	// lower bound of it: negative inside one), and whether the walker does not fit there.
	std::vector<float> clearance;
	std::vector<uint8_t> blocked;
	// Per lattice point, from the last search: the cost of the best way to it, its parent,
	// whether it was closed.
	std::vector<float> cost;
	std::vector<int32_t> parent;
	std::vector<uint8_t> closed;
	std::vector<int> reached;
	bool found = false;
	bool exhausted = false;
	OvGUI::Vector2d goalPoint{0, 0};
	std::vector<OvGUI::Vector2d> waypoints;
};
