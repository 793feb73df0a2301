/*
 * Reads one seat type from its XML element and answers for its size and outline by asking the tile
 * definition, with 0 or null when there is none.
 */
#include "game/objects/chairtype.h"

#include "game/levels/tileelementdef.h"
#include "game/levels/tileelementdefs.h"
#include "toolkit/files/xmlelement.h"

void ChairType::readXML(OvGUI::XmlElement& xml)
{
	xml.queryStringAttribute("name", name);
	str tileName;
	// The query's result tests false when the attribute was read, so the lookup runs only for a
	// name that is present.
	if (!xml.queryStringAttribute("tiledef", tileName))
		tileDef = TileElementDefs::instance()->get(tileName);
	str direction;
	if (!xml.queryStringAttribute("sitdirection", direction)) {
		// Any other word, such as "Right" with a capital, leaves the facing at its default, left.
		if (direction == str("right"))
			sitDirection = kFaceRight;
		else if (direction == str("left"))
			sitDirection = kFaceLeft;
	}
	// Both points lie beside the seat: one far off would walk the sitter across the level.
	int x = 0, y = 0;
	xml.queryIntAttribute("accesspointx", x, -kMaxReach, kMaxReach);
	xml.queryIntAttribute("accesspointy", y, -kMaxReach, kMaxReach);
	accessPoint = OvGUI::Vector2d(x, y);
	// Cleared so that an absent sitting coordinate becomes 0 instead of taking over the access
	// point's value.
	x = 0;
	y = 0;
	xml.queryIntAttribute("sitpositionx", x, -kMaxReach, kMaxReach);
	xml.queryIntAttribute("sitpositiony", y, -kMaxReach, kMaxReach);
	sitPosition = OvGUI::Vector2d(x, y);
}

int ChairType::getLocalExtentX1() const
{
	return tileDef ? tileDef->getLocalExtentX1() : 0;
}

int ChairType::getLocalExtentY1() const
{
	return tileDef ? tileDef->getLocalExtentY1() : 0;
}

int ChairType::getLocalExtentX2() const
{
	return tileDef ? tileDef->getLocalExtentX2() : 0;
}

int ChairType::getLocalExtentY2() const
{
	return tileDef ? tileDef->getLocalExtentY2() : 0;
}

OvGUI::ConvexPolygons* ChairType::getIntersectionPolys() const
{
	return tileDef ? tileDef->getIntersectionPolys() : nullptr;
}
