#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "toolkit/geometry/vector2d.h"

namespace OvGUI {
class ConvexPolygon;
class Window;
} // namespace OvGUI

class Element;
class IntersectedElements;

// A loose quadtree over the level square (side 65536, corner (-32768, -32768)): the spatial
// index of level elements. An element is filed by the centre of its extent box alone, in the
// deepest node on the centre's path whose parent is more than twice as large as the element
// (nodes of side 400 or less never split, so 256 is the smallest side); it may overhang its
// node by less than half the node's side. The loose box of a node, its square grown by one
// side on every side, therefore holds everything filed in it and is what most queries test.
//
// Visiting order, seen in every gathered list and in the order of collision records: a node's
// own elements front to back, then its children top-left, top-right, bottom-left,
// bottom-right, each depth first.
//
// A node owns its elements and children; destroying it destroys its elements (last to first)
// and then its children. Every rectangle argument is (left, top, right, bottom), level units.
class Quadtree {
public:
	static constexpr int kRootSide = 65536;
	static constexpr int kRootCorner = -32768;

	// Trees are made as Quadtree(window, nullptr, kRootSide, kRootCorner, kRootCorner).
	Quadtree(OvGUI::Window* window, Quadtree* parent, int side, int x1, int y1);
	Quadtree(Quadtree const&) = delete;
	Quadtree& operator=(Quadtree const&) = delete;
	~Quadtree();

	// Files e by its extent centre and biggest dimension, from this node down.
	void addElement(Element* e);
	void addElement(Element* e, int cx, int cy, int bigDim);
	// The extent centre lies in this node's square and the biggest dimension is below its side.
	bool elementContained(Element* e);
	// Takes e out of this node's own list (children are not searched) and clears its link;
	// false when it is not there.
	bool removeElementInThis(Element* e);
	// Finds e from this node down, searching only nodes whose square widened by attempt x side
	// on every side holds e's current extent centre, and takes it out; the node that lost it
	// is appended to touched. False, and nothing changed, when not found.
	bool removeElement(Element* e, std::list<Quadtree*>& touched, int attempt);
	// Takes e out of this tree: through the node it links to when that node belongs to this
	// tree and holds it, else by the widening search (attempts 0 to 9), for an element whose
	// link went astray. The node that lost it is appended to touched. False, and nothing
	// changed, when the tree does not hold it; the caller must then neither file it again nor
	// destroy it as if it had been taken out.
	bool removeFromTree(Element* e, std::list<Quadtree*>& touched);
	// Destroys every element that asks to be deleted in the nodes whose loose box overlaps the
	// rectangle, each after its removeAllReferencesToSelf; the node is appended to touched once
	// per destroyed element. Emptied nodes stay until the caller prunes them
	// (ElementEngine::removeEmptyQuadtrees).
	void removeDeleteMes(int x1, int y1, int x2, int y2, std::list<Quadtree*>& touched);

	void deleteChild(Quadtree* child);
	// No own elements and no children.
	bool isEmpty() const;
	// Own elements and all descendants'.
	int getNumElements() const;
	Quadtree* getParent() const { return parent; }
	Quadtree* getRoot();
	int getSide() const { return side; }
	int getX1() const { return x1; }
	int getY1() const { return y1; }
	int getX2() const { return x2; }
	int getY2() const { return y2; }
	// 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right; null when not made.
	Quadtree* getChild(int i) const { return children[i]; }
	std::list<Element*> const& getElements() const { return elements; }

	// Every element whose extent box overlaps the rectangle strictly, in visiting order.
	void getUnsortedElements(int x1, int y1, int x2, int y2, std::vector<Element*>& out);
	// The same selection, each drawn into the window unless it is drawn elsewhere.
	void drawUnsorted(int x1, int y1, int x2, int y2);
	// The elements of the nodes whose loose box meets the square p +- r; with withinRadiusOnly
	// only those whose position lies at most r from p (without it, much further ones too).
	void getElementsAt(OvGUI::Vector2d p, double r, bool withinRadiusOnly,
		std::vector<Element*>& out);
	// Highlightable elements, not about to be deleted, whose inner mouse-over area holds p (the
	// enemy whose concentration lapses is tested with its highlight area).
	void getElementsWithPointInInnerMouseOver(OvGUI::Vector2d& p, std::list<Element*>& out);
	// The same with the outer area (the highlight area for a highlighted element).
	void getElementsWithPointInOuterMouseOver(OvGUI::Vector2d& p, std::list<Element*>& out);
	// The footstep sound type of the first tile, in visiting order, whose sound strips hold the
	// point (borders included); 0 when none.
	int getTileSoundTypeUnder(int x, int y);
	// Whether an element other than exclude has an intersection polygon overlapping poly,
	// whose bounding box (min x, max x, min y, max y) the caller computed after placing it.
	bool intersects(OvGUI::ConvexPolygon* poly, double minX, double maxX, double minY,
		double maxY, Element* exclude);
	// Whether the segment crosses an element's intersection polygon; see-through outlines
	// count only with includeSeeThrough, and elements in ignore never count. The box is the
	// segment's integer bounding box.
	bool intersectsLine(double x1, double y1, double x2, double y2, int boxX1, int boxY1,
		int boxX2, int boxY2, bool includeSeeThrough, std::list<Element*>& ignore);

	// Candidate collision pairs inside this tree, over the nodes whose square overlaps the
	// rectangle: each pair offered once to one of its elements (intersectAndAddToList), which
	// appends the records.
	void getIntersections(int x1, int y1, int x2, int y2, std::list<IntersectedElements*>& out);
	// Candidate pairs between this tree and other: each offered once, to the element of the
	// strictly larger node, or to other's element when the nodes are equal in size.
	void getIntersections(Quadtree* other, int x1, int y1, int x2, int y2,
		std::list<IntersectedElements*>& out);

	// Debug drawing: the outline of every node whose loose box overlaps the rectangle.
	void drawGrid(int x1, int y1, int x2, int y2);
	// Fills this node's square.
	void drawHighlight(float r, float g, float b, float a);

private:
	enum class PairRule { Smaller, SameOrSmaller, Part };

	bool looseOverlaps(int x1, int y1, int x2, int y2) const;
	bool squareOverlaps(int x1, int y1, int x2, int y2) const;
	Quadtree* childFor(int cx, int cy);
	void getIntersectionsInTree(Quadtree* root, int x1, int y1, int x2, int y2,
		std::list<IntersectedElements*>& out);
	void getIntersectionsAcross(Quadtree* otherRoot, PairRule rule, int x1, int y1, int x2,
		int y2, std::list<IntersectedElements*>& out);
	// An element's extent box, read once per walk.
	struct Extent {
		int64_t x1, y1, x2, y2;
	};

	// Offers e (filed in a node of side s at (px, py)) against the elements of this subtree
	// that the rule allows.
	void matchElement(Element* e, int s, int px, int py, PairRule rule,
		std::list<IntersectedElements*>& out);
	void matchElement(Element* e, Extent const& box, int s, int px, int py, PairRule rule,
		std::list<IntersectedElements*>& out);
	void getIntersectionsSelf(Element* e, std::list<IntersectedElements*>& out);

	OvGUI::Window* window; // not owned
	int side;
	int x1, x2, y1, y2;
	int midX, midY;
	Quadtree* parent;
	Quadtree* children[4] = {nullptr, nullptr, nullptr, nullptr};
	std::list<Element*> elements;
};
