#pragma once

#include "game/levels/element.h"

// A bare position that places a free polygon in the world: code that holds a polygon but no
// element of its own (the engine's probes, trigger areas, the debug polygon drawer) binds the
// polygon to one of these at the wanted spot and runs the ordinary polygon tests. It is never
// filed in a level: its extents are 0 wherever it stands.
class ElementPosition : public Element {
public:
	ElementPosition() = default;
	~ElementPosition() override = default;

	OvGUI::Vector2d getPos() override { return pos; }
	void setPos(OvGUI::Vector2d p) override { pos = p; }
	OvGUI::Vector2d getVel() override { return OvGUI::Vector2d(0, 0); }
	double getAngle() override { return 0; }
	double getWidth() override { return 1; }
	double getHeight() override { return 1; }
	bool isDrawnElsewhere() override { return false; }
	int getExtentX1() override { return 0; }
	int getExtentX2() override { return 0; }
	int getExtentY1() override { return 0; }
	int getExtentY2() override { return 0; }
	double getBiggerDim() override { return 1; }
	int getElementType() override { return kElementPosition; }
	int getIntersectionType() override { return kIntersectMoving; }
	void intersectAndAddToList(Element*, std::list<IntersectedElements*>&) override {}
	void doReaction(Element*, OvGUI::Vector2d) override {}
	OvGUI::ConvexPolygons* getIntersectionPolys() override { return nullptr; }
	double getDiameter() override { return 1.41; }
	double getRadius() override { return getDiameter() / 2; }
	bool getDeleteMe() override { return false; }
	double getDrawPointY() override { return 0; }
	void update() override {}
	void draw(OvGUI::Window*) override {}
	virtual bool willBeDeletedSoon() { return false; }

private:
	OvGUI::Vector2d pos{0, 0};
};
