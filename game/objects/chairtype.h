#pragma once

#include "base/str.h"
#include "toolkit/geometry/vector2d.h"

namespace OvGUI {
class ConvexPolygons;
class XmlElement;
} // namespace OvGUI

class TileElementDef;

// The shared kind of a chair, bench or other seat: the tile definition that draws it and gives
// its size, extents and collision outline, the side the sitter faces, the point from which a
// character gets on and off, and the point where the sitter is held. Read once from
// "chairtypes.xml" into ChairTypes.
//
// One "chairtype" element, every attribute optional:
//   name                        the key chair records give in "chairtype"
//   tiledef                     a tile definition's name (unknown: none, the seat has no
//                               picture, size or outline)
//   sitdirection                left | right, compared exactly (else left)
//   accesspointx, accesspointy  ints relative to the chair: where a character walks to
//                               before sitting and stands after getting up (0, 0)
//   sitpositionx, sitpositiony  ints relative to the chair: where the sitter is held (0, 0)
class ChairType {
public:
	// Facing codes of the sitter.
	enum Direction { kFaceRight = 0, kFaceLeft = 4 };
	// How far from the seat its access and sitting points may lie, in pixels.
	static constexpr int kMaxReach = 1000;

	ChairType() = default;
	ChairType(ChairType const&) = delete;
	ChairType& operator=(ChairType const&) = delete;

	void readXML(OvGUI::XmlElement& xml);

	str getName() const { return name; }
	// Null when the type names no known tile definition.
	TileElementDef* getTileDef() const { return tileDef; }
	// One of Direction.
	int getSitDirection() const { return sitDirection; }
	OvGUI::Vector2d getAccessPointLocal() const { return accessPoint; }
	OvGUI::Vector2d getSitPositionLocal() const { return sitPosition; }
	// The tile definition's; 0 each without one.
	int getLocalExtentX1() const;
	int getLocalExtentY1() const;
	int getLocalExtentX2() const;
	int getLocalExtentY2() const;
	// The tile definition's outline; null without one.
	OvGUI::ConvexPolygons* getIntersectionPolys() const;

private:
	str name;
	TileElementDef* tileDef = nullptr; // not owned: the tile definitions'
	int sitDirection = kFaceLeft;
	OvGUI::Vector2d accessPoint{0, 0};
	OvGUI::Vector2d sitPosition{0, 0};
};
