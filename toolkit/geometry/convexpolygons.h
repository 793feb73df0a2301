#pragma once

#include <list>
#include <memory>

#include "toolkit/geometry/convexpolygon.h"
#include "toolkit/geometry/vector2d.h"

namespace OvGUI {

class Placer;
class Window;
class XmlElement;

// The outline of one object made of several convex polygons, which it owns. Each test binds
// every polygon to the object that places it first.
//
// XML form, read by readXML: any number of children named "convexpoly", each in the form
// ConvexPolygon::readXML reads; children of other names are skipped.
class ConvexPolygons {
public:
	ConvexPolygons();
	// A deep copy; null gives an empty set.
	explicit ConvexPolygons(ConvexPolygons const* other);
	ConvexPolygons(ConvexPolygons const&) = delete;
	ConvexPolygons& operator=(ConvexPolygons const&) = delete;
	~ConvexPolygons();

	void clear();
	// Appends one polygon per "convexpoly" child; a set used by many objects passes true so
	// that its polygons recompute on every use.
	void readXML(XmlElement& xml, bool multipleUsers);
	// Adds to push the push-out vector of every overlapping pair (mine's polygon out of
	// theirs'); true when any pair overlaps. push is not cleared.
	bool checkIntersection(ConvexPolygons* other, Placer* mine, Placer* theirs, Vector2d& push);
	// Against the intersection outline of theirs; false when it has none.
	bool checkIntersection(Placer* mine, Placer* theirs, Vector2d& push);
	bool checkPointIntersection(Placer* e, Vector2d& pt);
	// Over all polygons; 0 for an empty set.
	double getLocalMinExtentX();
	double getLocalMaxExtentX();
	double getLocalMinExtentY();
	double getLocalMaxExtentY();
	void forceAbsRecompute();
	// Debug drawing of every polygon placed by e.
	void draw(Placer* e, Window* w, bool fill, double r, double g, double b, double a);

	// Takes ownership.
	void add(ConvexPolygon* polygon);
	size_t size() const { return polygons.size(); }
	std::list<std::unique_ptr<ConvexPolygon>> const& getPolygons() const { return polygons; }

private:
	std::list<std::unique_ptr<ConvexPolygon>> polygons;
};

} // namespace OvGUI
