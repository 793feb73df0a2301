#pragma once

#include "game/levels/element.h"

namespace OvGUI {
class BinaryFile;
class XmlElement;
} // namespace OvGUI

class TileElementDef;

// One tile placed in a level: a shared tile definition at a position (the centre of its
// picture). It never moves or reacts; it offers its definition's outline to the moving
// elements that test against it and answers which footstep sound lies under a point.
//
// Binary record inside a layer record (the layer writes the definition index in front):
//   int x, int y   the position rounded to the nearest int
// XML record: "tileelementdef" (the definition's name, resolved by whoever creates the
// tile), "posx", "posy" (ints, default 0).
class TileElement : public Element {
public:
	// Tile kinds (getTileType).
	enum TileType { kPlainTile = 0, kSuperTile = 1 };

	explicit TileElement(TileElementDef* def);
	~TileElement() override;

	OvGUI::Vector2d getPos() override { return pos; }
	void setPos(OvGUI::Vector2d p) override { pos = p; }
	OvGUI::Vector2d getVel() override { return OvGUI::Vector2d(0, 0); }
	// The definition's own angle only turns the picture.
	double getAngle() override { return 0.0; }
	double getWidth() override;
	double getHeight() override;
	bool isDrawnElsewhere() override { return false; }
	// The position truncated toward zero plus the definition's local extents.
	int getExtentX1() override;
	int getExtentX2() override;
	int getExtentY1() override;
	int getExtentY2() override;
	double getBiggerDim() override;
	int getElementType() override { return kElementTile; }
	int getIntersectionType() override;
	void intersectAndAddToList(Element* other, std::list<IntersectedElements*>& out) override;
	void doReaction(Element*, OvGUI::Vector2d) override {}
	OvGUI::ConvexPolygons* getIntersectionPolys() override;
	bool hasSeeThroughIntersection() override;
	double getDiameter() override;
	double getRadius() override;
	bool getDeleteMe() override { return false; }
	double getDrawPointY() override;
	void update() override {}
	// The picture, then the debug overlays that are switched on.
	void draw(OvGUI::Window* w) override;

	virtual void drawTile(OvGUI::Window* w);
	// The definition's sound rectangles placed at the position.
	virtual bool getSoundTypeInter1();
	virtual bool getSoundTypeInter2();
	virtual double getSoundTypeInter1ExtentX1();
	virtual double getSoundTypeInter1ExtentX2();
	virtual double getSoundTypeInter1ExtentY1();
	virtual double getSoundTypeInter1ExtentY2();
	virtual double getSoundTypeInter2ExtentX1();
	virtual double getSoundTypeInter2ExtentX2();
	virtual double getSoundTypeInter2ExtentY1();
	virtual double getSoundTypeInter2ExtentY2();
	// Whether the tile may live in the tile grid: a plain tile centred on the 40-pixel
	// lattice (20 + 40k on both axes), 40 x 40, without collision outline.
	virtual bool isGridAligned40by40NoCollide();
	virtual void readXML(OvGUI::XmlElement& xml);
	virtual void readBinary(OvGUI::BinaryFile& file, int version);
	virtual void writeXML(OvGUI::XmlElement& xml);
	virtual void writeBinary(OvGUI::BinaryFile& file, int version);
	virtual int getTileType() { return kPlainTile; }
	virtual void drawHighlight(OvGUI::Window* w);

	TileElementDef* getTileDef() const { return def; }
	// Whether the point lies in one of the sound rectangles (edges included, bounds rounded).
	bool soundTypeIntersect(int x, int y);

protected:
	// Toward zero, saturating.
	static int truncate(double v);
	// The position's coordinate toward zero plus a local extent, saturating at the ends of the
	// int range (a damaged level may place a tile at the edge of it).
	static int extent(double v, int local);

	TileElementDef* def; // not owned: the definitions table's
	OvGUI::Vector2d pos;
};
