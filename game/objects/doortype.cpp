/*
 * Turns one XML element into a door template. The attributes are read over the members' defaults,
 * and the mouse-over and collision polygons are then derived from the kind, the visual size and
 * the flip. The polygons therefore have to be built after the last attribute is read. Two tables
 * tie the file's words to the enums by position: one gives the keywords of the kinds, the other
 * the attribute names of the picture cells. The kind then also decides the default display name
 * and the direction of entry.
 */
#include "game/objects/doortype.h"

#include <initializer_list>

#include "toolkit/geometry/convexpolygon.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/files/xmlelement.h"

namespace {

// Indexed by Kind, so the order must follow the enum. Both conversions use it, and
// getDefaultDisplayName uses the same words as string-table keys.
char const* const kKindKeywords[DoorType::kNumKinds] = {
	"doortop", "doorbottom", "stairstop", "stairsbottom", "boatbottom"};

using OvGUI::ConvexPolygon;
using OvGUI::ConvexPolygons;
using OvGUI::Vector2d;

ConvexPolygon* Rect(double x1, double y1, double x2, double y2)
{
	ConvexPolygon* poly = new ConvexPolygon();
	poly->createRect(x1, y1, x2, y2);
	return poly;
}

// Corners are joined in the order given. The centre and radius depend on all of them, so they are
// computed after the last one is added.
ConvexPolygon* Points(std::initializer_list<Vector2d> points)
{
	ConvexPolygon* poly = new ConvexPolygon();
	for (Vector2d const& p : points)
		poly->addPoint(p);
	poly->computeLocalCenterPosAndRadius();
	return poly;
}

void AddShared(ConvexPolygons& set, ConvexPolygon* poly)
{
	poly->setMultipleUsers(true);
	set.add(poly);
}

} // namespace

// Indexed by Cell: readXML puts the cell named by entry i into cells[i], so a new cell needs its
// attribute name at the same position as its enum value.
char const* const DoorType::kCellAttributes[kNumCells] = {
	"outsidefloorpair", "outsideblackpair", "insidewallbottom", "insidewalltop",
	"insidetoout",      "closedpair",       "openpair",         "framepair",
	"stairpostend",     "stairpost",        "stairstep",        "stairrailing",
	"stairtoprailvert", "stairtoprailhor",  "mainpair"};

// The sets exist, though empty, from construction on, so the outline getters return no null even
// before readXML.
DoorType::DoorType()
	: intersectionPolys(std::make_unique<ConvexPolygons>()),
	  highlightPolys(std::make_unique<ConvexPolygons>()),
	  outerPolys(std::make_unique<ConvexPolygons>()), innerPolys(std::make_unique<ConvexPolygons>())
{
}

// Defined here because the unique_ptr members need the complete ConvexPolygons, which the header
// only declares.
DoorType::~DoorType() = default;

int DoorType::kindFromString(str keyword)
{
	for (int kind = 0; kind < kNumKinds; ++kind)
		if (keyword == str(kKindKeywords[kind]))
			return kind;
	return -1;
}

str DoorType::kindToString(int kind)
{
	if (kind < 0 || kind >= kNumKinds)
		kind = kDoorTop;
	return str(kKindKeywords[kind]);
}

OvGUI::ImageMapCellPair* DoorType::readCellPair(OvGUI::XmlElement& xml, str attribute)
{
	str cellName;
	// The query functions return true on failure, so this branch is the absent attribute.
	if (xml.queryStringAttribute(attribute, cellName))
		return nullptr;
	return OvGUI::ImageMaps::instance()->getCell(cellName);
}

void DoorType::readXML(OvGUI::XmlElement& xml)
{
	xml.queryStringAttribute("name", name);
	for (int i = 0; i < kNumCells; ++i)
		cells[i] = readCellPair(xml, kCellAttributes[i]);
	xml.queryBoolAttribute("flipx", flipX);
	xml.queryIntAttribute("insidewallbottomposx", insideWallBottomPosX);
	xml.queryIntAttribute("insidewallbottomposy", insideWallBottomPosY);
	xml.queryIntAttribute("insidewalltopposx", insideWallTopPosX);
	xml.queryIntAttribute("insidewalltopposy", insideWallTopPosY);
	xml.queryIntAttribute("insidetooutposx", insideToOutPosX);
	xml.queryIntAttribute("insidetooutposy", insideToOutPosY);
	xml.queryIntAttribute("charclipx1", charClipX1);
	xml.queryIntAttribute("charclipx2", charClipX2);
	xml.queryIntAttribute("charclipy1", charClipY1);
	xml.queryIntAttribute("charclipy2", charClipY2);
	xml.queryIntAttribute("insideclipwalltopx1", insideClipWallTopX1);
	xml.queryIntAttribute("insideclipwalltopx2", insideClipWallTopX2);
	xml.queryIntAttribute("insideclipwalltopy1", insideClipWallTopY1);
	xml.queryIntAttribute("insideclipwalltopy2", insideClipWallTopY2);
	xml.queryIntAttribute("localextentx1", localExtentX1);
	xml.queryIntAttribute("localextentx2", localExtentX2);
	xml.queryIntAttribute("localextenty1", localExtentY1);
	xml.queryIntAttribute("localextenty2", localExtentY2);
	xml.queryIntAttribute("reticlenumicons", reticleNumIcons);
	xml.queryIntAttribute("reticlewidth", reticleWidth);
	xml.queryIntAttribute("reticleheight", reticleHeight);
	xml.queryIntAttribute("reticleoffsetx", reticleOffsetX);
	xml.queryIntAttribute("reticleoffsety", reticleOffsetY);
	xml.queryDoubleAttribute("reticlerotationalvel", reticleRotationalVel);
	xml.queryIntAttribute("visualwidth", visualWidth);
	xml.queryIntAttribute("visualheight", visualHeight);
	xml.queryBoolAttribute("doublewidth", doubleWidth);
	xml.queryFloatAttribute("frontwallr", frontWallR);
	xml.queryFloatAttribute("frontwallg", frontWallG);
	xml.queryFloatAttribute("frontwallb", frontWallB);
	xml.queryFloatAttribute("frontwalla", frontWallA);
	str keyword;
	if (!xml.queryStringAttribute("type", keyword)) {
		// An unknown keyword gives -1 and leaves the type as it was, which is doortop on a first
		// read.
		int kind = kindFromString(keyword);
		if (kind >= 0)
			type = kind;
	}
	// Must stay last: it uses type, flipX, visualWidth and visualHeight as read above.
	buildPolygons();
}

void DoorType::buildPolygons()
{
	// New sets replace the old ones, so a second call does not pile up polygons. Set pointers
	// taken from the getters earlier are invalid afterwards.
	intersectionPolys = std::make_unique<ConvexPolygons>();
	highlightPolys = std::make_unique<ConvexPolygons>();
	outerPolys = std::make_unique<ConvexPolygons>();
	innerPolys = std::make_unique<ConvexPolygons>();
	switch (type) {
	case kStairsTop:
		AddShared(*highlightPolys, Rect(-45, -50, 45, 25));
		// As at the stair's foot, this is the highlight area times 0.9 (45 gives 40.5, 50 gives
		// 45), and the inner one is times 0.3 (45 gives 13.5).
		AddShared(*outerPolys, Rect(-40.5, -45, 40.5, 22.5));
		AddShared(*innerPolys, Rect(-13.5, -15, 13.5, 7.5));
		// The outline reaches 47 on the side the character faces when entering and 40 on the
		// other: left normally, right when flipped.
		AddShared(*intersectionPolys, flipX ? Rect(-40, -20, 47, 24) : Rect(-47, -20, 40, 24));
		break;
	case kStairsBottom:
		// The outer area is the highlight area scaled by 0.9, the inner one by 0.3.
		if (flipX) {
			// The mirror image of the unflipped corners, with x negated. They are also listed in
			// the opposite order, because mirroring alone would reverse the winding of the
			// polygon.
			AddShared(*highlightPolys, Points({{45, 13}, {45, 80}, {-45, 0}, {-45, -69}}));
			AddShared(*outerPolys,
				Points({{40.5, 11.7}, {40.5, 72}, {-40.5, 0}, {-40.5, -62.1}}));
			AddShared(*innerPolys, Points({{13.5, 3.9}, {13.5, 24}, {-13.5, 0}, {-13.5, -20.7}}));
		} else {
			AddShared(*highlightPolys, Points({{-45, 13}, {45, -69}, {45, 0}, {-45, 80}}));
			AddShared(*outerPolys,
				Points({{-40.5, 11.7}, {40.5, -62.1}, {40.5, 0}, {-40.5, 72}}));
			AddShared(*innerPolys, Points({{-13.5, 3.9}, {13.5, -20.7}, {13.5, 0}, {-13.5, 24}}));
		}
		// Symmetric about x = 0, so one outline serves both flips.
		AddShared(*intersectionPolys, Points({{-40, 30}, {40, 30}, {40, 70}, {-40, 70}}));
		break;
	default: {
		// The door kinds: rectangles of the visual size, halves truncated before the margin
		// is added; no collision outline.
		int const halfW = visualWidth / 2, halfH = visualHeight / 2;
		// With the default size of 40 by 80 the halves are 20 and 40, so this runs from (-34, -54)
		// to (34, 54). A width of 41 also halves to 20.
		AddShared(*highlightPolys, Rect(-halfW - 14, -halfH - 14, halfW + 14, halfH + 14));
		AddShared(*outerPolys, Rect(-halfW - 9, -halfH - 9, halfW + 9, halfH + 9));
		// Computed in doubles, so nothing is truncated here: 40 by 80 gives 6 and 12, and a width
		// of 41 gives 6.15.
		double const innerW = 0.3 * visualWidth * 0.5, innerH = 0.3 * visualHeight * 0.5;
		AddShared(*innerPolys, Rect(-innerW, -innerH, innerW, innerH));
		break;
	}
	}
}

void DoorType::getFrontWallColour(float& r, float& g, float& b, float& a) const
{
	r = frontWallR;
	g = frontWallG;
	b = frontWallB;
	a = frontWallA;
}

str DoorType::getDefaultDisplayName() const
{
	return OvGUI::StringTable::instance()->getString(kindToString(type), "", "", "", "", "");
}

OvGUI::Vector2d DoorType::getEnterFaceDirection() const
{
	// For the same flipX the two stair ends face opposite ways: unflipped, the head is entered
	// facing left and the foot facing right.
	switch (type) {
	case kDoorTop:
		return Vector2d(0, -1);
	case kStairsTop:
		return Vector2d(flipX ? 1 : -1, 0);
	case kStairsBottom:
		return Vector2d(flipX ? -1 : 1, 0);
	default: // doorbottom and boatbottom
		return Vector2d(0, 1);
	}
}
