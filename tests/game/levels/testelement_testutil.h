#pragma once

// A configurable element kind for the level tests: an extent box, a position, an intersection
// type, optional outlines and mouse-over areas, and a log of what happens to it. A collision
// offer is written to the log and recorded (one IntersectedElements, receiver first) when the
// two extent boxes overlap strictly, so pair tests can compare the records with every pair of
// a brute-force pass.

#include "game/levels/element.h"
#include "game/levels/intersectedelements.h"
#include "game/levels/quadtree.h"

#include <string>
#include <utility>
#include <vector>

namespace lvtest {

struct Journal {
	std::vector<std::pair<int, int>> offers; // receiver id, partner id
	std::vector<int> lastWords;              // removeAllReferencesToSelf, by id
	std::vector<int> destroyed;              // destructor, by id
	std::vector<int> drawn;                  // draw, by id
	std::vector<int> updated;                // update, by id
	std::vector<std::pair<int, int>> reactions; // doReaction: reacting id, partner id
};

class TestElement : public Element {
public:
	// The box (x1, y1)-(x2, y2); the position is its centre.
	TestElement(int id, int x1, int y1, int x2, int y2, Journal* journal = nullptr)
		: id(id), journal(journal), pos(0, 0)
	{
		setBox(x1, y1, x2, y2);
	}
	~TestElement() override
	{
		if (journal)
			journal->destroyed.push_back(id);
	}

	// Moves without re-filing, as a kind that forgot putInRightQuad would.
	void setBox(int nx1, int ny1, int nx2, int ny2)
	{
		bx1 = nx1;
		by1 = ny1;
		bx2 = nx2;
		by2 = ny2;
		pos = OvGUI::Vector2d((double(nx1) + nx2) / 2.0, (double(ny1) + ny2) / 2.0);
	}
	// Moves by an offset, keeping the size.
	void moveBy(int dx, int dy) { setBox(bx1 + dx, by1 + dy, bx2 + dx, by2 + dy); }

	str getDebugName() override { return str(std::to_string(id).c_str()); }
	OvGUI::Vector2d getPos() override { return pos; }
	void setPos(OvGUI::Vector2d p) override { pos = p; }
	OvGUI::Vector2d getVel() override { return OvGUI::Vector2d(0, 0); }
	double getAngle() override { return 0; }
	double getWidth() override { return bx2 - bx1; }
	double getHeight() override { return by2 - by1; }
	bool isDrawnElsewhere() override { return drawnElsewhere; }
	int getExtentX1() override { return bx1; }
	int getExtentX2() override { return bx2; }
	int getExtentY1() override { return by1; }
	int getExtentY2() override { return by2; }
	double getBiggerDim() override { return getExtentBigDim(); }
	int getElementType() override { return elementType; }
	int getIntersectionType() override { return intersectionType; }
	void intersectAndAddToList(Element* other, std::list<IntersectedElements*>& out) override
	{
		auto* o = static_cast<TestElement*>(other);
		if (journal)
			journal->offers.emplace_back(id, o->id);
		if (bx1 < o->bx2 && o->bx1 < bx2 && by1 < o->by2 && o->by1 < by2)
			out.push_back(new IntersectedElements(this, other, OvGUI::Vector2d(0, 0)));
	}
	// Logs the reaction, then moves by the reaction offset (to show that later tests of the
	// same frame did not see the move).
	void doReaction(Element* other, OvGUI::Vector2d) override
	{
		if (journal)
			journal->reactions.emplace_back(id, static_cast<TestElement*>(other)->id);
		moveBy(reactionMoveX, 0);
	}
	OvGUI::ConvexPolygons* getIntersectionPolys() override { return polys; }
	OvGUI::ConvexPolygons* getInnerMouseOverPolys() override { return innerPolys; }
	OvGUI::ConvexPolygons* getOuterMouseOverPolys() override { return outerPolys; }
	OvGUI::ConvexPolygons* getHighlightMouseOverPolys() override
	{
		return highlightPolys ? highlightPolys : Element::getHighlightMouseOverPolys();
	}
	bool hasSeeThroughIntersection() override { return seeThrough; }
	void setQuadtree(Quadtree* node) override { quadtree = node; }
	Quadtree* getQuadtree() override { return quadtree; }
	double getDiameter() override { return 2 * radius; }
	double getRadius() override { return radius; }
	bool getDeleteMe() override { return deleteMe; }
	void removeAllReferencesToSelf() override
	{
		if (journal)
			journal->lastWords.push_back(id);
	}
	double getDrawPointY() override { return drawPointY; }
	bool isHighlightable() override { return highlightable; }
	bool isHighlighted() override { return highlighted; }
	bool isUpdatedElsewhere() override { return updatedElsewhere; }
	bool ignoreFreeze() override { return freezeIgnored; }
	void update() override
	{
		if (journal)
			journal->updated.push_back(id);
	}
	void draw(OvGUI::Window*) override
	{
		if (journal)
			journal->drawn.push_back(id);
	}

	int id;
	Journal* journal;
	OvGUI::Vector2d pos;
	int bx1 = 0, by1 = 0, bx2 = 0, by2 = 0;
	int intersectionType = kIntersectMoving;
	int elementType = kElementEntity;
	int reactionMoveX = 0;
	bool updatedElsewhere = false;
	bool freezeIgnored = false;
	double radius = 10;
	double drawPointY = 0;
	bool deleteMe = false;
	bool drawnElsewhere = false;
	bool seeThrough = false;
	bool highlightable = false;
	bool highlighted = false;
	OvGUI::ConvexPolygons* polys = nullptr;      // not owned
	OvGUI::ConvexPolygons* innerPolys = nullptr; // not owned
	OvGUI::ConvexPolygons* outerPolys = nullptr; // not owned
	OvGUI::ConvexPolygons* highlightPolys = nullptr; // not owned; the outer ones when null
	Quadtree* quadtree = nullptr;

	// The extent box as a square of side 2 * half around (cx, cy).
	static TestElement* square(int id, int cx, int cy, int half, Journal* journal = nullptr)
	{
		return new TestElement(id, cx - half, cy - half, cx + half, cy + half, journal);
	}
};

// A fresh tree over the whole level square, drawing into no window.
inline Quadtree* NewTree(OvGUI::Window* window = nullptr)
{
	return new Quadtree(window, nullptr, Quadtree::kRootSide, Quadtree::kRootCorner,
		Quadtree::kRootCorner);
}

// The ids of a list of records, receiver first; destroys the records.
inline std::vector<std::pair<int, int>> TakeRecords(std::list<IntersectedElements*>& records)
{
	std::vector<std::pair<int, int>> ids;
	for (IntersectedElements* r : records) {
		ids.emplace_back(static_cast<TestElement*>(r->first)->id,
			static_cast<TestElement*>(r->second)->id);
		delete r;
	}
	records.clear();
	return ids;
}

} // namespace lvtest
