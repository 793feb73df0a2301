#pragma once

#include "game/levels/element.h"

namespace OvGUI {
class BinaryFile;
}

// A point of a level tied to the world-map pixel that shows it. The map window blends the
// nearest of these around a level point to place markers on the painted world map. It lives
// in its element engine's own world-map store (never in a layer), takes part in no collision
// and is drawn only as a debug marker.
//
// Binary record in the level's binary file (the engine writes the count before the records):
//   int x, int y           the level position, each rounded to the nearest int
//   int mapx, int mapy     the world-map pixel, each rounded
// The version is passed along and not used. A record cut short leaves the element as it was
// and the file damaged.
class WorldMapPosElement : public Element {
public:
	WorldMapPosElement() = default;
	~WorldMapPosElement() override = default;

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
	int getElementType() override { return kElementWorldMapPos; }
	int getIntersectionType() override { return kIntersectNone; }
	void intersectAndAddToList(Element*, std::list<IntersectedElements*>&) override {}
	void doReaction(Element*, OvGUI::Vector2d) override {}
	OvGUI::ConvexPolygons* getIntersectionPolys() override { return nullptr; }
	double getDiameter() override { return 1.41; }
	double getRadius() override { return getDiameter() * 0.5; }
	bool getDeleteMe() override { return false; }
	double getDrawPointY() override { return 0; }
	void update() override {}
	// A light blue disc with a black rim at the position (the engine draws the store only
	// while its debug switch is on).
	void draw(OvGUI::Window* window) override;
	virtual bool willBeDeletedSoon() { return false; }

	// The filing link; the quadtree keeps it.
	void setQuadtree(Quadtree* node) override { quadtree = node; }
	Quadtree* getQuadtree() override { return quadtree; }

	OvGUI::Vector2d getWorldMapPos() { return worldMapPos; }
	void setWorldMapPos(OvGUI::Vector2d p) { worldMapPos = p; }
	void readBinary(OvGUI::BinaryFile& file, int version);
	void writeBinary(OvGUI::BinaryFile& file, int version);

private:
	OvGUI::Vector2d pos{0, 0};
	OvGUI::Vector2d worldMapPos{0, 0};
	Quadtree* quadtree = nullptr; // not owned
};
