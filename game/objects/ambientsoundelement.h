#pragma once

#include "game/levels/element.h"

namespace OvGUI {
class XmlElement;
}

// An invisible marker of a source of ambient sound: a fireplace, the ocean, a river or a
// forest. The level's XML lists them; the element engine keeps them in a quadtree of their
// own, and each frame the kind of each marker near the camera gets louder or quieter by its
// distance. Drawn only in a debug view.
//
// XML record, an element "ambientsound" in the level's list of ambient sounds:
//   posx, posy   int, the position rounded to the nearest int (each 0 when absent)
//   type         "fireplace", "ocean", "river" or "forest"; absent or any other name reads
//                as "fireplace"
// Ambient sounds have no binary record.
class AmbientSoundElement : public Element {
public:
	// Kinds (getType).
	enum Type { kFireplace = 0, kOcean = 1, kRiver = 2, kForest = 3 };

	AmbientSoundElement() = default;
	~AmbientSoundElement() override = default;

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
	int getElementType() override { return kElementAmbientSound; }
	int getIntersectionType() override { return kIntersectNone; }
	void intersectAndAddToList(Element*, std::list<IntersectedElements*>&) override {}
	void doReaction(Element*, OvGUI::Vector2d) override {}
	OvGUI::ConvexPolygons* getIntersectionPolys() override { return nullptr; }
	double getDiameter() override { return 1.41; }
	double getRadius() override { return getDiameter() / 2; }
	bool getDeleteMe() override { return false; }
	double getDrawPointY() override { return 0; }
	void update() override {}
	// A dark blue disc with a light blue rim and inner ring at the position.
	void draw(OvGUI::Window* window) override;
	virtual bool willBeDeletedSoon() { return false; }
	virtual void setType(int t) { type = t; }
	virtual int getType() { return type; }

	void readXML(OvGUI::XmlElement& xml);
	void writeXML(OvGUI::XmlElement& xml);
	// Any other number gives "fireplace".
	static str typeToString(int type);
	// Any other name gives kFireplace.
	static int stringToType(str name);

	// The filing link; the quadtree keeps it.
	void setQuadtree(Quadtree* node) override { quadtree = node; }
	Quadtree* getQuadtree() override { return quadtree; }

private:
	OvGUI::Vector2d pos{0, 0};
	int type = kFireplace;
	Quadtree* quadtree = nullptr; // not owned
};
