/*
 * Fills one kind of click object from its XML element and derives the values the element leaves
 * out. The order of reading matters: the tile definitions are looked up first, because the first
 * one supplies the fallback extent and mouse-over size, and the attributes read after that
 * override both. The resulting size ends in three centred rectangles, the highlight, outer and
 * inner mouse-over areas, which the objects of the kind share.
 */
#include "game/objects/clickobjectelementdef.h"

#include <algorithm>
#include <cstdint>

#include "game/levels/tileelementdef.h"
#include "game/levels/tileelementdefs.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/files/xmlelement.h"

// Constructor and destructor are defined here because the header only forward-declares
// ConvexPolygons, and the unique_ptr members need the complete type to destroy their areas.
ClickObjectElementDef::ClickObjectElementDef() = default;

ClickObjectElementDef::~ClickObjectElementDef() = default;

OvGUI::ConvexPolygons* ClickObjectElementDef::getIntersectionPolys() const
{
	return tileDef1 ? tileDef1->getIntersectionPolys() : nullptr;
}

void ClickObjectElementDef::readXML(OvGUI::XmlElement& xml)
{
	xml.queryStringAttribute("name", name);
	xml.queryStringAttribute("activatefunction", activateFunctionName);
	// Looked up even without the attribute, as the empty key.
	str key;
	xml.queryStringAttribute("mouseovertext", key);
	mouseOverText = OvGUI::StringTable::instance()->getString(key, str(), str(), str(), str(),
	                                                          str());
	str tileName;
	// The query returns zero on success, so the table is searched only for a name the element
	// really gives; otherwise the pointer stays null.
	if (!xml.queryStringAttribute("tiledef1", tileName))
		tileDef1 = TileElementDefs::instance()->get(tileName);
	tileName = str();
	if (!xml.queryStringAttribute("tiledef2", tileName))
		tileDef2 = TileElementDefs::instance()->get(tileName);
	xml.queryBoolAttribute("rememberstate", rememberState);
	xml.queryIntAttribute("tiledef1offsetx", tileDef1OffsetX);
	xml.queryIntAttribute("tiledef1offsety", tileDef1OffsetY);
	xml.queryIntAttribute("tiledef2offsetx", tileDef2OffsetX);
	xml.queryIntAttribute("tiledef2offsety", tileDef2OffsetY);
	if (tileDef1) {
		// Widths of outside numbers are taken in 64 bits and saturated.
		int64_t const w = int64_t(tileDef1->getLocalExtentX2()) - tileDef1->getLocalExtentX1();
		int64_t const h = int64_t(tileDef1->getLocalExtentY2()) - tileDef1->getLocalExtentY1();
		// Local extents of -2000000000 and 2000000000 give a width of 4000000000, which no int can
		// hold, so 2147483647 is stored.
		extentWidth = int(std::min<int64_t>(w, INT32_MAX));
		extentHeight = int(std::min<int64_t>(h, INT32_MAX));
	}
	// Read after the tile's extent has been stored, so an explicit size wins and an absent one
	// leaves the tile's size, or 10 x 10 without a tile.
	xml.queryIntAttribute("extentwidth", extentWidth);
	xml.queryIntAttribute("extentheight", extentHeight);
	xml.queryIntAttribute("reticlewidth", reticleWidth);
	xml.queryIntAttribute("reticleheight", reticleHeight);
	xml.queryDoubleAttribute("reticleangle", reticleAngle);
	xml.queryDoubleAttribute("reticlerotationalvel", reticleRotationalVel);
	xml.queryIntAttribute("reticlenumicons", reticleNumIcons);
	xml.queryIntAttribute("reticleoffsetx", reticleOffsetX);
	xml.queryIntAttribute("reticleoffsety", reticleOffsetY);
	xml.queryDoubleAttribute("markerarrowx", markerArrowOffset.x);
	xml.queryDoubleAttribute("markerarrowy", markerArrowOffset.y);
	int x = 0, y = 0;
	xml.queryIntAttribute("accesspointx", x);
	xml.queryIntAttribute("accesspointy", y);
	accessPointLocal = OvGUI::Vector2d(x, y);
	// Cleared so that a ground point missing from the element becomes 0, 0 instead of repeating
	// the access point.
	x = 0;
	y = 0;
	xml.queryIntAttribute("groundpointx", x);
	xml.queryIntAttribute("groundpointy", y);
	groundPointLocal = OvGUI::Vector2d(x, y);
	xml.queryIntAttribute("dropoffsetx", dropOffsetX);
	xml.queryIntAttribute("dropoffsety", dropOffsetY);
	xml.queryIntAttribute("dropwidth", dropWidth);
	xml.queryIntAttribute("dropheight", dropHeight);
	int visualWidth = 40, visualHeight = 80;
	if (tileDef1) {
		visualWidth = tileDef1->getWidth();
		visualHeight = tileDef1->getHeight();
	}
	xml.queryIntAttribute("visualwidth", visualWidth);
	xml.queryIntAttribute("visualheight", visualHeight);
	buildMouseOverPolys(visualWidth, visualHeight);
}

// Builds the areas around the local origin. A size of 41 x 80 gives integer halves of 20 and 40:
// the highlight area spans -20 to 20 by -40 to 40, and the outer area, 5 units further in on each
// side, -15 to 15 by -35 to 35.
void ClickObjectElementDef::buildMouseOverPolys(int visualWidth, int visualHeight)
{
	// Halves round toward zero, so the rectangles stay symmetric for odd sizes.
	double const hw = visualWidth / 2, hh = visualHeight / 2;
	auto makeSet = [](double x1, double y1, double x2, double y2) {
		auto polygon = new OvGUI::ConvexPolygon();
		polygon->createRect(x1, y1, x2, y2);
		polygon->setMultipleUsers(true);
		auto set = std::make_unique<OvGUI::ConvexPolygons>();
		set->add(polygon);
		return set;
	};
	highlightPolys = makeSet(-hw, -hh, hw, hh);
	outerPolys = makeSet(-hw + 5, -hh + 5, hw - 5, hh - 5);
	// Works from the full size in floating point, not from the truncated halves: 41 x 80 gives
	// 12.3 x 24, so the inner area spans -6.15 to 6.15 by -12 to 12.
	double const iw = 0.3 * visualWidth, ih = 0.3 * visualHeight;
	innerPolys = makeSet(-0.5 * iw, -0.5 * ih, 0.5 * iw, 0.5 * ih);
}
