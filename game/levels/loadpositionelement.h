#pragma once

#include "game/levels/element.h"

namespace OvGUI {
class XmlElement;
}

// A spot where a saved game may put the player back. The level's XML lists them; the element
// engine keeps them in a quadtree of their own, finds the one closest to the player when the
// game is saved and draws them as markers in a debug overlay.
//
// XML record, an element named "loadposition" in the level's list of load positions:
//   posx, posy   int, the position rounded to the nearest int (each 0 when absent)
// Load positions have no binary record.
class LoadPositionElement : public Element {
public:
	LoadPositionElement() = default;
	~LoadPositionElement() override = default;

	OvGUI::Vector2d getPos() override { return pos; }
	void setPos(OvGUI::Vector2d p) override { pos = p; }
	OvGUI::Vector2d getVel() override { return OvGUI::Vector2d(0, 0); }
	double getAngle() override { return 0; }
	double getWidth() override { return 14; }
	double getHeight() override { return 14; }
	bool isDrawnElsewhere() override { return false; }
	// The position -+ half the width, truncated toward zero.
	int getExtentX1() override;
	int getExtentX2() override;
	int getExtentY1() override;
	int getExtentY2() override;
	double getBiggerDim() override;
	int getElementType() override { return kElementLoadPosition; }
	int getIntersectionType() override { return kIntersectNone; }
	void intersectAndAddToList(Element*, std::list<IntersectedElements*>&) override {}
	void doReaction(Element*, OvGUI::Vector2d) override {}
	OvGUI::ConvexPolygons* getIntersectionPolys() override { return nullptr; }
	double getDiameter() override { return 1.41; }
	double getRadius() override { return getDiameter() / 2; }
	bool getDeleteMe() override { return false; }
	double getDrawPointY() override { return 0; }
	void update() override {}
	// A magenta disc with a black rim at the position.
	void draw(OvGUI::Window* window) override;
	virtual bool willBeDeletedSoon() { return false; }

	void readXML(OvGUI::XmlElement& xml);
	void writeXML(OvGUI::XmlElement& xml);

	// The filing link; the quadtree keeps it.
	void setQuadtree(Quadtree* node) override { quadtree = node; }
	Quadtree* getQuadtree() override { return quadtree; }

private:
	OvGUI::Vector2d pos{0, 0};
	Quadtree* quadtree = nullptr; // not owned
};
