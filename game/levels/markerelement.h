#pragma once

#include "game/levels/element.h"

// A point of a level that only the level's own stores and the developer overlays use: load
// positions, ambient sounds, world-map positions. It stands still at its position with a
// 14 x 14 box around it, takes part in no collision, is never deleted by the sweep and keeps
// its quadtree link. Each kind gives its type code and its debug picture.
class MarkerElement : public Element {
public:
	MarkerElement() = default;
	~MarkerElement() override = default;

	OvGUI::Vector2d getPos() override { return pos; }
	void setPos(OvGUI::Vector2d p) override { pos = p; }
	OvGUI::Vector2d getVel() override { return OvGUI::Vector2d(0, 0); }
	double getAngle() override { return 0; }
	double getWidth() override { return 14; }
	double getHeight() override { return 14; }
	bool isDrawnElsewhere() override { return false; }
	// The position -+ half the size, truncated toward zero.
	int getExtentX1() override;
	int getExtentX2() override;
	int getExtentY1() override;
	int getExtentY2() override;
	double getBiggerDim() override;
	int getIntersectionType() override { return kIntersectNone; }
	void intersectAndAddToList(Element*, std::list<IntersectedElements*>&) override {}
	void doReaction(Element*, OvGUI::Vector2d) override {}
	OvGUI::ConvexPolygons* getIntersectionPolys() override { return nullptr; }
	double getDiameter() override { return 1.41; }
	double getRadius() override { return getDiameter() / 2; }
	bool getDeleteMe() override { return false; }
	double getDrawPointY() override { return 0; }
	void update() override {}
	virtual bool willBeDeletedSoon() { return false; }

	// The filing link; the quadtree keeps it.
	void setQuadtree(Quadtree* node) override { quadtree = node; }
	Quadtree* getQuadtree() override { return quadtree; }

protected:
	OvGUI::Vector2d pos{0, 0};

private:
	Quadtree* quadtree = nullptr; // not owned
};
