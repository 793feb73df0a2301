/*
 * Treats a set of convex polygons as one outline and answers overlap, point and extent queries by
 * looping over them. The polygons get their placement from a Placer, so each test or draw first
 * binds them with setElement. That binding stays behind after the call, which is why the tests are
 * not const.
 */
#include "toolkit/geometry/convexpolygons.h"

#include <algorithm>

#include "toolkit/geometry/placer.h"
#include "toolkit/files/xmlelement.h"

namespace OvGUI {

ConvexPolygons::ConvexPolygons() = default;

ConvexPolygons::ConvexPolygons(ConvexPolygons const* other)
{
	if (!other)
		return;
	// Each polygon is copied into a new object, so the two sets never share one and either can be
	// cleared alone.
	for (auto const& polygon : other->polygons)
		polygons.push_back(std::make_unique<ConvexPolygon>(*polygon));
}

ConvexPolygons::~ConvexPolygons()
{
	clear();
}

void ConvexPolygons::clear()
{
	while (!polygons.empty())
		polygons.pop_back();
}

void ConvexPolygons::add(ConvexPolygon* polygon)
{
	// Null is dropped here, so the loops over polygons can dereference entries unchecked.
	if (polygon)
		polygons.push_back(std::unique_ptr<ConvexPolygon>(polygon));
}

void ConvexPolygons::readXML(XmlElement& xml, bool multipleUsers)
{
	xml.resetIterateChildren();
	for (XmlElement child = xml.iterateChildren(); child.isValid(); child = xml.iterateChildren()) {
		if (!(child.getName() == str("convexpoly")))
			continue;
		auto polygon = std::make_unique<ConvexPolygon>();
		polygon->readXML(child);
		polygon->setMultipleUsers(multipleUsers);
		polygons.push_back(std::move(polygon));
	}
}

bool ConvexPolygons::checkIntersection(ConvexPolygons* other, Placer* mine, Placer* theirs,
	Vector2d& push)
{
	if (!other)
		return false;
	bool hit = false;
	Vector2d tmp(0, 0);
	for (auto& a : polygons) {
		a->setElement(mine);
		for (auto& b : other->polygons) {
			b->setElement(theirs);
			if (a->intersect(b.get(), tmp)) {
				// The loops do not stop at the first hit, because the pushes add up: (2, 0) and
				// (1, 3) move push by (3, 3).
				push += tmp;
				hit = true;
			}
		}
	}
	return hit;
}

bool ConvexPolygons::checkIntersection(Placer* mine, Placer* theirs, Vector2d& push)
{
	if (!theirs)
		return false;
	return checkIntersection(theirs->getIntersectionPolys(), mine, theirs, push);
}

bool ConvexPolygons::checkPointIntersection(Placer* e, Vector2d& pt)
{
	for (auto& polygon : polygons) {
		polygon->setElement(e);
		// Stops at the first polygon containing the point; those after it keep their earlier
		// binding.
		if (polygon->isPointInside(pt))
			return true;
	}
	return false;
}

double ConvexPolygons::getLocalMinExtentX()
{
	if (polygons.empty())
		return 0;
	// The start value must lie above the real extents so that a polygon replaces it: minima of -5
	// and 3 give -5.
	double v = 1000000;
	for (auto& p : polygons)
		v = std::min(v, p->getLocalMinExtentX());
	return v;
}

double ConvexPolygons::getLocalMaxExtentX()
{
	if (polygons.empty())
		return 0;
	double v = -1000000;
	for (auto& p : polygons)
		v = std::max(v, p->getLocalMaxExtentX());
	return v;
}

double ConvexPolygons::getLocalMinExtentY()
{
	if (polygons.empty())
		return 0;
	double v = 1000000;
	for (auto& p : polygons)
		v = std::min(v, p->getLocalMinExtentY());
	return v;
}

double ConvexPolygons::getLocalMaxExtentY()
{
	if (polygons.empty())
		return 0;
	double v = -1000000;
	for (auto& p : polygons)
		v = std::max(v, p->getLocalMaxExtentY());
	return v;
}

void ConvexPolygons::forceAbsRecompute()
{
	for (auto& p : polygons)
		p->forceAbsRecompute();
}

void ConvexPolygons::draw(Placer* e, Window* w, bool fill, double r, double g, double b, double a)
{
	for (auto& p : polygons) {
		p->setElement(e);
		p->draw(w, fill, r, g, b, a);
	}
}

} // namespace OvGUI
