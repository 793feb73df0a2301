/*
 * Supplies the default answers of things placed in a level, and the geometry they share: extent
 * sizes, mouse-over tests, the collision test and re-filing in a quadtree. Nothing about the
 * element is stored here, so each helper asks the virtual getters at the time of the call. The
 * defaults build on one another: the highlight outline falls back on the outer one, and the text
 * position and highlight test use whatever the highlight getter returns. The one piece of shared
 * state is the removal hook.
 */
#include "game/levels/element.h"

#include <algorithm>
#include <cstdint>

#include "base/saturate.h"
#include "game/levels/elementengine.h"
#include "game/levels/quadtree.h"
#include "toolkit/geometry/convexpolygons.h"

Element::RemovalHook Element::sRemovalHook = nullptr;

Element::~Element()
{
	// By now the derived parts are gone, so the hook may compare the pointer but must not call the
	// element's pure virtual operations.
	if (sRemovalHook)
		sRemovalHook(this);
}

str Element::getDebugName()
{
	return str("No Debug Name");
}

bool Element::insideLevelSquare(OvGUI::Vector2d pos)
{
	// A comparison with NaN is false, which is what rejects it. 32767.9 passes, 32768 does not.
	return pos.x > -32768.0 && pos.x < 32768.0 && pos.y > -32768.0 && pos.y < 32768.0;
}

bool Element::validPos(OvGUI::Vector2d pos)
{
	return insideLevelSquare(pos);
}

bool Element::isDrawnElsewhere()
{
	return false;
}

bool Element::isUpdatedElsewhere()
{
	return false;
}

bool Element::setInWatchManager(bool)
{
	return false;
}

void Element::setWatchUpdated(bool) {}

bool Element::getWatchUpdated()
{
	return false;
}

// Extents come from level files and may lie at the ends of the int range: sizes saturate and
// centres are taken in 64 bits.
int Element::getExtentWidth()
{
	// Extents -2000000000 and 2000000000 differ by 4000000000, which becomes 2147483647 instead of
	// wrapping to a negative size.
	return SaturateToInt32(double(int64_t(getExtentX2()) - getExtentX1()));
}

int Element::getExtentHeight()
{
	return SaturateToInt32(double(int64_t(getExtentY2()) - getExtentY1()));
}

int Element::getExtentBigDim()
{
	return std::max(getExtentWidth(), getExtentHeight());
}

int Element::getExtentCenterX()
{
	// The average of two ints always fits an int, so only the sum needs 64 bits.
	return int((int64_t(getExtentX1()) + getExtentX2()) / 2);
}

int Element::getExtentCenterY()
{
	return int((int64_t(getExtentY1()) + getExtentY2()) / 2);
}

OvGUI::ConvexPolygons* Element::getInnerMouseOverPolys()
{
	return nullptr;
}

OvGUI::ConvexPolygons* Element::getOuterMouseOverPolys()
{
	return nullptr;
}

OvGUI::ConvexPolygons* Element::getHighlightMouseOverPolys()
{
	return getOuterMouseOverPolys();
}

bool Element::showMouseOverText()
{
	return true;
}

str Element::getMouseOverText()
{
	return str("No Mouse Over Text");
}

OvGUI::Vector2d Element::getMouseOverTextPos()
{
	OvGUI::Vector2d pos = getPos();
	OvGUI::ConvexPolygons* polys = getHighlightMouseOverPolys();
	if (!polys)
		return pos;
	// The local extent is relative to the position: with y 200 and a top at -40 the text lands at
	// 173.
	return OvGUI::Vector2d(pos.x, pos.y + polys->getLocalMinExtentY() + 13.0);
}

bool Element::hasSeeThroughIntersection()
{
	return false;
}

// A kind that keeps these two defaults has no node, so putInRightQuad answers true for it without
// doing anything.
void Element::setQuadtree(Quadtree*) {}

Quadtree* Element::getQuadtree()
{
	return nullptr;
}

namespace {

// The square of half side getRadius around the position, edges excluded.
bool inRadiusSquare(Element* e, OvGUI::Vector2d& pt)
{
	OvGUI::Vector2d pos = e->getPos();
	double r = e->getRadius();
	return pos.x - r < pt.x && pt.x < pos.x + r && pos.y - r < pt.y && pt.y < pos.y + r;
}

} // namespace

bool Element::pointInHighlightMouseOverArea(OvGUI::Vector2d& pt)
{
	OvGUI::ConvexPolygons* polys = getHighlightMouseOverPolys();
	if (!polys)
		return inRadiusSquare(this, pt);
	return polys->checkPointIntersection(this, pt);
}

bool Element::pointInOuterMouseOverArea(OvGUI::Vector2d& pt)
{
	OvGUI::ConvexPolygons* polys = getOuterMouseOverPolys();
	if (!polys)
		return inRadiusSquare(this, pt);
	return polys->checkPointIntersection(this, pt);
}

bool Element::pointInInnerMouseOverArea(OvGUI::Vector2d& pt)
{
	OvGUI::ConvexPolygons* polys = getInnerMouseOverPolys();
	return polys && polys->checkPointIntersection(this, pt);
}

bool Element::pointInIntersectionArea(OvGUI::Vector2d& pt)
{
	OvGUI::ConvexPolygons* polys = getIntersectionPolys();
	return polys && polys->checkPointIntersection(this, pt);
}

void Element::removeAllReferencesToSelf() {}

bool Element::isHighlightable()
{
	return false;
}

bool Element::isPlayersTarget()
{
	return false;
}

bool Element::isHighlighted()
{
	return false;
}

bool Element::ignoreFreeze()
{
	return false;
}

void Element::handPairToMover(Element* other, std::list<IntersectedElements*>& out)
{
	// The receivers below must decide the pair themselves. If one of them called this function for
	// another of the three kinds, the two would hand the pair back and forth without end.
	if (!other || other == this)
		return;
	switch (other->getElementType()) {
	case kElementCharacter:
	case kElementVehicle:
	case kElementEntity:
		other->intersectAndAddToList(this, out);
		break;
	default:
		break;
	}
}

bool Element::checkIntersection(Element* other, OvGUI::Vector2d& push)
{
	if (getDeleteMe() || other->getDeleteMe())
		return false;
	OvGUI::ConvexPolygons* mine = getIntersectionPolys();
	if (!mine || !other->getIntersectionPolys())
		return false;
	// Squared distances avoid a square root. Radii 10 and 15 give a reach of 25: at distance 30,
	// 900 exceeds 625 and the costlier polygon test is skipped.
	OvGUI::Vector2d d = getPos() - other->getPos();
	double reach = getRadius() + other->getRadius();
	if (d.getRSquared() > reach * reach)
		return false;
	return mine->checkIntersection(this, other, push);
}

bool Element::putInRightQuad()
{
	Quadtree* q = getQuadtree();
	if (!q || q->elementContained(this))
		return true;
	// The root is fetched before the removal because the pruning below may destroy q. The root
	// itself has no parent and is never pruned, so it is still there to file the element again.
	Quadtree* root = q->getRoot();
	std::list<Quadtree*> touched;
	if (!root->removeFromTree(this, touched))
		return false;
	ElementEngine::removeEmptyQuadtrees(touched);
	root->addElement(this);
	return true;
}

bool ElementVisualCmp(Element* a, Element* b)
{
	// Strict, as the standard sorts require: 100 comes before 120, and two equal keys have no
	// order between them.
	return b->getDrawPointY() > a->getDrawPointY();
}
