/*
 * Files elements by position and size in a tree of squares, so that searches, drawing, removal and
 * collision tests can pass over distant parts. An element stands in one node, chosen by its centre
 * and bigger dimension, and may overhang that node's square, so searches by area or point widen
 * the square before ruling it out. Child nodes are made on the way down as elements are filed.
 * Removal reports the nodes that lost something in touched and leaves them standing. The tree owns
 * its elements.
 */
#include "game/levels/quadtree.h"

#include <algorithm>
#include <cstdint>

#include "game/levels/element.h"
#include "game/levels/sessionview.h"
#include "game/levels/tileelement.h"
#include "game/levels/tileelementdef.h"
#include "toolkit/geometry/convexpolygon.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/core/shapes.h"
#include "toolkit/core/window.h"

namespace {

// Nodes of this side or less never split.
constexpr int kSmallestSplitSide = 400;
// Attempts of the widening search: the element's centre may have strayed up to this many
// node sides from the node it was filed in.
constexpr int kQuadTreeRemovalAttempts = 10;

} // namespace

Quadtree::Quadtree(OvGUI::Window* window, Quadtree* parent, int side, int x1, int y1)
	: window(window), side(side), x1(x1), x2(x1 + side), y1(y1), y2(y1 + side),
	  midX(x1 + side / 2), midY(y1 + side / 2), parent(parent)
{
}

// Each element leaves the list and loses its link before it is deleted, so its destructor finds no
// way back to this dying node.
Quadtree::~Quadtree()
{
	while (!elements.empty()) {
		Element* e = elements.back();
		elements.pop_back();
		e->setQuadtree(nullptr);
		delete e;
	}
	for (Quadtree*& child : children) {
		delete child;
		child = nullptr;
	}
}

Quadtree* Quadtree::getRoot()
{
	Quadtree* node = this;
	while (node->parent)
		node = node->parent;
	return node;
}

// Bit 0 of the index picks the right half and bit 1 the lower half, so 3 is the lower right
// quarter. A centre exactly on a middle line goes right or down.
Quadtree* Quadtree::childFor(int cx, int cy)
{
	int i = (cx < midX ? 0 : 1) + (cy < midY ? 0 : 2);
	if (!children[i])
		children[i] = new Quadtree(window, this, side / 2, (i & 1) ? midX : x1,
			(i & 2) ? midY : y1);
	return children[i];
}

void Quadtree::addElement(Element* e)
{
	addElement(e, e->getExtentCenterX(), e->getExtentCenterY(), e->getExtentBigDim());
}

// Goes down while the next square is still at least as big as the element. From a root of 3200, a
// bigDim of 500 stops at side 800 (800 > 1000 fails), and one of 100 goes on to 400, the split
// limit. A centre outside the root is not refused; it ends up in a node along the edge.
void Quadtree::addElement(Element* e, int cx, int cy, int bigDim)
{
	Quadtree* node = this;
	int64_t twiceBig = int64_t{2} * bigDim;
	while (node->side > twiceBig && node->side > kSmallestSplitSide)
		node = node->childFor(cx, cy);
	node->elements.push_back(e);
	e->setQuadtree(node);
}

// The left and upper edges count as inside, the right and lower ones do not, so two neighbours
// never both claim a centre.
bool Quadtree::elementContained(Element* e)
{
	int cx = e->getExtentCenterX();
	int cy = e->getExtentCenterY();
	return x1 <= cx && cx < x2 && y1 <= cy && cy < y2 && e->getExtentBigDim() < side;
}

bool Quadtree::removeElementInThis(Element* e)
{
	auto it = std::find(elements.begin(), elements.end(), e);
	if (it == elements.end())
		return false;
	elements.erase(it);
	e->setQuadtree(nullptr);
	return true;
}

// Searches by where the centre is now, which may be outside the node that lists the element. Each
// node widens by its own side: on attempt 2, one spanning 0 to 400 accepts centres from -800 to
// just below 1200. A child's widened square lies inside its parent's, so turning back at the
// parent misses nothing.
bool Quadtree::removeElement(Element* e, std::list<Quadtree*>& touched, int attempt)
{
	int64_t cx = e->getExtentCenterX();
	int64_t cy = e->getExtentCenterY();
	int64_t widen = int64_t{attempt} * side;
	if (!(x1 - widen <= cx && cx < x2 + widen && y1 - widen <= cy && cy < y2 + widen))
		return false;
	if (removeElementInThis(e)) {
		touched.push_back(this);
		return true;
	}
	for (Quadtree* child : children)
		if (child && child->removeElement(e, touched, attempt))
			return true;
	return false;
}

// Call it on the root: the short way through the element's own link is taken only when that link
// leads to this very node as root. Otherwise the search widens step by step. The element is
// unfiled, not deleted.
bool Quadtree::removeFromTree(Element* e, std::list<Quadtree*>& touched)
{
	Quadtree* own = e->getQuadtree();
	if (own && own->getRoot() == this && own->removeElementInThis(e)) {
		touched.push_back(own);
		return true;
	}
	for (int attempt = 0; attempt < kQuadTreeRemovalAttempts; ++attempt)
		if (removeElement(e, touched, attempt))
			return true;
	return false;
}

void Quadtree::removeDeleteMes(int rx1, int ry1, int rx2, int ry2, std::list<Quadtree*>& touched)
{
	if (!looseOverlaps(rx1, ry1, rx2, ry2))
		return;
	// Each doomed element leaves the list before anything of it runs, and the scan starts
	// again after it: what its last words or its destructor do to this list cannot leave the
	// sweep holding a stale position.
	for (;;) {
		auto it = std::find_if(elements.begin(), elements.end(),
			[](Element* e) { return e->getDeleteMe(); });
		if (it == elements.end())
			break;
		Element* e = *it;
		elements.erase(it);
		e->setQuadtree(nullptr);
		e->removeAllReferencesToSelf();
		delete e;
		// One entry per deleted element, so a node that loses three is listed three times.
		touched.push_back(this);
	}
	for (Quadtree* child : children)
		if (child)
			child->removeDeleteMes(rx1, ry1, rx2, ry2, touched);
}

// Destroys the child with everything still filed in it.
void Quadtree::deleteChild(Quadtree* child)
{
	for (Quadtree*& slot : children)
		if (slot == child) {
			delete slot;
			slot = nullptr;
		}
}

bool Quadtree::isEmpty() const
{
	if (!elements.empty())
		return false;
	// Even a child that holds nothing counts, so a chain of bare nodes has to be cleared from the
	// deepest one upward.
	for (Quadtree* child : children)
		if (child)
			return false;
	return true;
}

int Quadtree::getNumElements() const
{
	int n = static_cast<int>(elements.size());
	for (Quadtree* child : children)
		if (child)
			n += child->getNumElements();
	return n;
}

// Grows the square by a whole side each way, while a freshly filed element inside the root
// overhangs by half a side at most; the rest is slack for elements that have moved since.
bool Quadtree::looseOverlaps(int rx1, int ry1, int rx2, int ry2) const
{
	return y2 + side > ry1 && y1 - side < ry2 && x2 + side > rx1 && x1 - side < rx2;
}

bool Quadtree::squareOverlaps(int rx1, int ry1, int rx2, int ry2) const
{
	return y2 > ry1 && y1 < ry2 && x2 > rx1 && x1 < rx2;
}

void Quadtree::getUnsortedElements(int rx1, int ry1, int rx2, int ry2, std::vector<Element*>& out)
{
	if (!looseOverlaps(rx1, ry1, rx2, ry2))
		return;
	for (Element* e : elements)
		if (rx1 < e->getExtentX2() && rx2 > e->getExtentX1() && ry1 < e->getExtentY2()
			&& ry2 > e->getExtentY1())
			out.push_back(e);
	for (Quadtree* child : children)
		if (child)
			child->getUnsortedElements(rx1, ry1, rx2, ry2, out);
}

void Quadtree::drawUnsorted(int rx1, int ry1, int rx2, int ry2)
{
	std::vector<Element*> selected;
	getUnsortedElements(rx1, ry1, rx2, ry2, selected);
	for (Element* e : selected)
		if (!e->isDrawnElsewhere())
			e->draw(window);
}

// Without withinRadiusOnly this is a coarse choice: everything filed in a node near the point is
// returned, however far off the element is. With it, the element's position, not its box, must be
// within r.
void Quadtree::getElementsAt(OvGUI::Vector2d p, double r, bool withinRadiusOnly,
	std::vector<Element*>& out)
{
	if (!(y2 + side > p.y - r && y1 - side < p.y + r && x2 + side > p.x - r
			&& x1 - side < p.x + r))
		return;
	for (Element* e : elements) {
		if (withinRadiusOnly && (e->getPos() - p).getRSquared() > r * r)
			continue;
		out.push_back(e);
	}
	for (Quadtree* child : children)
		if (child)
			child->getElementsAt(p, r, withinRadiusOnly, out);
}

void Quadtree::getElementsWithPointInInnerMouseOver(OvGUI::Vector2d& p, std::list<Element*>& out)
{
	if (!(x1 - side < p.x && p.x < x2 + side && y1 - side < p.y && p.y < y2 + side))
		return;
	SessionView* view = SessionView::get();
	Element* lapse = view ? view->getLapseEnemy() : nullptr;
	for (Element* e : elements) {
		if (!e->isHighlightable() || e->getDeleteMe())
			continue;
		// Without a session view lapse is null, so the inner area decides for every element.
		bool hit = e == lapse ? e->pointInHighlightMouseOverArea(p)
		                      : e->pointInInnerMouseOverArea(p);
		if (hit)
			out.push_back(e);
	}
	for (Quadtree* child : children)
		if (child)
			child->getElementsWithPointInInnerMouseOver(p, out);
}

void Quadtree::getElementsWithPointInOuterMouseOver(OvGUI::Vector2d& p, std::list<Element*>& out)
{
	if (!(x1 - side < p.x && p.x < x2 + side && y1 - side < p.y && p.y < y2 + side))
		return;
	for (Element* e : elements) {
		if (!e->isHighlightable() || e->getDeleteMe())
			continue;
		bool hit = e->isHighlighted() ? e->pointInHighlightMouseOverArea(p)
		                              : e->pointInOuterMouseOverArea(p);
		if (hit)
			out.push_back(e);
	}
	for (Quadtree* child : children)
		if (child)
			child->getElementsWithPointInOuterMouseOver(p, out);
}

// The first tile hit settles its node's answer, even with type 0, but the parent takes 0 as
// nothing found and tries its next child.
int Quadtree::getTileSoundTypeUnder(int x, int y)
{
	if (!(x1 - side <= x && x <= x2 + side && y1 - side <= y && y <= y2 + side))
		return 0;
	for (Element* e : elements) {
		if (e->getElementType() != kElementTile)
			continue;
		auto* tile = dynamic_cast<TileElement*>(e);
		if (tile && tile->soundTypeIntersect(x, y))
			return tile->getTileDef()->getSoundType();
	}
	for (Quadtree* child : children) {
		if (!child)
			continue;
		if (int const type = child->getTileSoundTypeUnder(x, y))
			return type;
	}
	return 0;
}

// The min and max values only rule out nodes, so they must enclose poly or hits are missed. A null
// exclude leaves nobody out.
bool Quadtree::intersects(OvGUI::ConvexPolygon* poly, double minX, double maxX, double minY,
	double maxY, Element* exclude)
{
	if (!(x2 + side > minX && x1 - side < maxX && y2 + side > minY && y1 - side < maxY))
		return false;
	for (Element* e : elements) {
		OvGUI::ConvexPolygons* polys = e->getIntersectionPolys();
		if (!polys || e == exclude)
			continue;
		for (auto const& own : polys->getPolygons()) {
			own->setElement(e);
			OvGUI::Vector2d scratch(0, 0);
			if (own->intersect(poly, scratch))
				return true;
		}
	}
	for (Quadtree* child : children)
		if (child && child->intersects(poly, minX, maxX, minY, maxY, exclude))
			return true;
	return false;
}

// The box must enclose the segment but may be flat, as for a level line, since the node's square
// is widened before the comparison.
bool Quadtree::intersectsLine(double lx1, double ly1, double lx2, double ly2, int boxX1,
	int boxY1, int boxX2, int boxY2, bool includeSeeThrough, std::list<Element*>& ignore)
{
	if (!looseOverlaps(boxX1, boxY1, boxX2, boxY2))
		return false;
	for (Element* e : elements) {
		if (!includeSeeThrough && e->hasSeeThroughIntersection())
			continue;
		OvGUI::ConvexPolygons* polys = e->getIntersectionPolys();
		// A crossing of an ignored element never counts, so it needs no test.
		if (!polys || std::find(ignore.begin(), ignore.end(), e) != ignore.end())
			continue;
		for (auto const& own : polys->getPolygons()) {
			own->setElement(e);
			if (own->intersectLineSegment(lx1, ly1, lx2, ly2))
				return true;
		}
	}
	for (Quadtree* child : children)
		if (child
			&& child->intersectsLine(lx1, ly1, lx2, ly2, boxX1, boxY1, boxX2, boxY2,
				includeSeeThrough, ignore))
			return true;
	return false;
}

// ---- collision pairs ----
//
// Each unordered pair is offered once. Within a tree, an element meets the later elements of
// its own node, every element of a smaller node, and the elements of the four same-sized
// nodes ahead of its own (below, and the column to the right); the other four neighbours
// offer the pair from their side. An element overhangs its node by less than half a side, so
// a node whose square grown by half its side misses the element's extent holds no partner.

void Quadtree::getIntersections(int rx1, int ry1, int rx2, int ry2,
	std::list<IntersectedElements*>& out)
{
	getIntersectionsInTree(getRoot(), rx1, ry1, rx2, ry2, out);
}

// The area limits which elements start a pair; their partners are sought from the root and may be
// filed in nodes outside it.
void Quadtree::getIntersectionsInTree(Quadtree* root, int rx1, int ry1, int rx2, int ry2,
	std::list<IntersectedElements*>& out)
{
	if (!squareOverlaps(rx1, ry1, rx2, ry2))
		return;
	for (auto it = elements.begin(); it != elements.end(); ++it) {
		Element* e = *it;
		// Runs backwards and stops at the element itself: A, B, C give A-C, A-B, then B-C.
		for (auto f = elements.end(); --f != it;)
			e->intersectAndAddToList(*f, out);
		root->matchElement(e, side, x1, y1, PairRule::Part, out);
	}
	for (Quadtree* child : children)
		if (child)
			child->getIntersectionsInTree(root, rx1, ry1, rx2, ry2, out);
}

void Quadtree::getIntersections(Quadtree* other, int rx1, int ry1, int rx2, int ry2,
	std::list<IntersectedElements*>& out)
{
	Quadtree* mine = getRoot();
	Quadtree* theirs = other->getRoot();
	// Node size shares out the pairs. An 800 node of mine meets a 400 node of theirs in this pass;
	// equal sides, or a bigger node of theirs, wait for the second, so no pair is offered twice.
	mine->getIntersectionsAcross(theirs, PairRule::Smaller, rx1, ry1, rx2, ry2, out);
	theirs->getIntersectionsAcross(mine, PairRule::SameOrSmaller, rx1, ry1, rx2, ry2, out);
}

void Quadtree::getIntersectionsAcross(Quadtree* otherRoot, PairRule rule, int rx1, int ry1,
	int rx2, int ry2, std::list<IntersectedElements*>& out)
{
	if (!squareOverlaps(rx1, ry1, rx2, ry2))
		return;
	for (Element* e : elements)
		otherRoot->matchElement(e, side, x1, y1, rule, out);
	for (Quadtree* child : children)
		if (child)
			child->getIntersectionsAcross(otherRoot, rule, rx1, ry1, rx2, ry2, out);
}

void Quadtree::matchElement(Element* e, int s, int px, int py, PairRule rule,
	std::list<IntersectedElements*>& out)
{
	Extent box{e->getExtentX1(), e->getExtentY1(), e->getExtentX2(), e->getExtentY2()};
	matchElement(e, box, s, px, py, rule, out);
}

void Quadtree::matchElement(Element* e, Extent const& box, int s, int px, int py,
	PairRule rule, std::list<IntersectedElements*>& out)
{
	// 64 bits keep the sums below from overflowing near the ends of the int range. A node from 0
	// to 400 grows to -200 to 600: a box starting at 599 passes, one at 600 does not.
	int64_t half = side / 2;
	if (!(y2 > box.y1 - half && box.y2 + half > y1 && x2 > box.x1 - half
			&& box.x2 + half > x1))
		return;
	bool offer = false;
	switch (rule) {
	case PairRule::Smaller:
		offer = side < s;
		break;
	case PairRule::SameOrSmaller:
		offer = side <= s;
		break;
	case PairRule::Part:
		// For an element of the 400 node at (400, 400), the equal nodes taken are (400, 800),
		// (800, 0), (800, 400) and (800, 800). The one at (0, 800) is refused, as its own elements
		// reach (400, 400) as their upper right neighbour.
		offer = side < s
			|| (side == s
				&& ((x1 == px && y1 == py + s)
					|| (x1 == px + s && (y1 == py - s || y1 == py || y1 == py + s))));
		break;
	}
	if (offer && !elements.empty())
		getIntersectionsSelf(e, out);
	// Goes on even when nothing was offered here, since a node too big for the rule can have
	// smaller ones below it that fit.
	for (Quadtree* child : children)
		if (child)
			child->matchElement(e, box, s, px, py, rule, out);
}

void Quadtree::getIntersectionsSelf(Element* e, std::list<IntersectedElements*>& out)
{
	for (Element* f : elements)
		e->intersectAndAddToList(f, out);
}

// ---- debug drawing ----

void Quadtree::drawGrid(int rx1, int ry1, int rx2, int ry2)
{
	if (!window || !looseOverlaps(rx1, ry1, rx2, ry2))
		return;
	OvGUI::Shapes::instance()->drawRectEdge(window->spriteToScreenX(x1),
		window->spriteToScreenY(y1), window->spriteToScreenX(x2), window->spriteToScreenY(y2),
		1.0, 0.0, 0.0, 0.3);
	// Only nodes already made are outlined, so space never divided shows as one large square.
	for (Quadtree* child : children)
		if (child)
			child->drawGrid(rx1, ry1, rx2, ry2);
}

void Quadtree::drawHighlight(float r, float g, float b, float a)
{
	if (!window)
		return;
	// Fills the node's bare square; elements that overhang it stick out of the colour.
	OvGUI::Shapes::instance()->drawFillRect(window->spriteToScreenX(x1),
		window->spriteToScreenY(y1), window->spriteToScreenX(x2), window->spriteToScreenY(y2),
		r, g, b, a);
}
