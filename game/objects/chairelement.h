#pragma once

#include <memory>

#include "game/levels/element.h"

namespace OvGUI {
class BinaryFile;
class XmlElement;
} // namespace OvGUI

class ChairType;
class GameSession;
class Level;
class TileElement;

// A chair, bench or other seat placed in a level, on which characters sit. It draws and
// collides through a private tile made from its type's tile definition (never placed in a
// layer; it follows the chair's position). A seat whose type has no tile definition stands
// without picture, size or outline, so that its record is kept when the level is saved again.
//
// XML record, an element "chair" of a layer of the level file; the layer reads "chairtype"
// itself to pick the type, readXML the rest:
//   chairtype    the type's name (written first)
//   name         the unique name scripts sit characters on (empty when absent)
//   posx, posy   ints, the position rounded to the nearest int (0 when absent)
// Chairs have no binary record: readBinary and writeBinary do nothing.
//
// The type must not be null (the layer skips records whose type is unknown).
class ChairElement : public Element {
public:
	ChairElement(ChairType* type, GameSession* game);
	~ChairElement() override;

	OvGUI::Vector2d getPos() override { return pos; }
	// Re-files the chair when the position changed, and always moves the tile along.
	void setPos(OvGUI::Vector2d p) override;
	OvGUI::Vector2d getVel() override { return OvGUI::Vector2d(0, 0); }
	double getAngle() override { return 0; }
	// The tile definition's size (0 without one).
	double getWidth() override;
	double getHeight() override;
	// The tile definition's local extents plus the position, truncated toward zero.
	int getExtentX1() override;
	int getExtentX2() override;
	int getExtentY1() override;
	int getExtentY2() override;
	double getBiggerDim() override;
	int getElementType() override { return kElementChair; }
	int getIntersectionType() override { return kIntersectStatic; }
	// Tests nothing itself: hands a character, vehicle or entity partner the test against the
	// chair's outline.
	void intersectAndAddToList(Element* other, std::list<IntersectedElements*>& out) override;
	void doReaction(Element*, OvGUI::Vector2d) override {}
	// The tile definition's outline.
	OvGUI::ConvexPolygons* getIntersectionPolys() override;
	void setQuadtree(Quadtree* node) override { quadtree = node; }
	Quadtree* getQuadtree() override { return quadtree; }
	// sqrt(width² + height²), and half of it.
	double getDiameter() override;
	double getRadius() override;
	bool getDeleteMe() override { return false; }
	// The tile's draw point.
	double getDrawPointY() override;
	bool isHighlightable() override { return highlightable; }
	// Whether the game window's player target, or highlighted element, is this chair.
	bool isPlayersTarget() override;
	bool isHighlighted() override;
	// Updates the tile, then puts it back at the chair's position.
	void update() override;
	// The tile (and its highlight); a red disc, and where the other chair stands, when another
	// chair has the same name; the extents with the collision overlay.
	void draw(OvGUI::Window* window) override;

	virtual void setLevel(Level* l) { level = l; }
	virtual Level* getLevel() { return level; }
	// The position plus the type's access point, and plus its sit position.
	virtual OvGUI::Vector2d getAccessPoint();
	virtual OvGUI::Vector2d getSitPosition();
	// The type's facing code.
	virtual int getSitDirection();
	// A new tile of the type's tile definition at the chair's position (none without one).
	virtual void createTile();
	// Another chair registered under the same name, or null.
	virtual void setDuplicateName(ChairElement* other) { duplicate = other; }
	// From "name" on; the layer has read "chairtype".
	virtual void readXML(OvGUI::XmlElement& xml);
	virtual void readBinary(OvGUI::BinaryFile&, int) {}
	// Every attribute, "chairtype" first.
	virtual void writeXML(OvGUI::XmlElement& xml);
	virtual void writeBinary(OvGUI::BinaryFile&, int) {}

	str getName() { return name; }
	void setName(str n) { name = n; }
	ChairType* getChairType() { return type; }
	ChairElement* getDuplicate() { return duplicate; }
	// Null without a tile definition.
	TileElement* getTile() { return tile.get(); }

private:
	str name;
	GameSession* game = nullptr;       // not owned: the session
	Level* level = nullptr;           // not owned
	ChairElement* duplicate = nullptr; // not owned
	ChairType* type = nullptr;        // not owned: the chair types'
	OvGUI::Vector2d pos{0, 0};
	std::unique_ptr<TileElement> tile;
	bool highlightable = false;
	Quadtree* quadtree = nullptr; // not owned
};
