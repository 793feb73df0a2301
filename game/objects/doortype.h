#pragma once

#include <memory>

#include "base/str.h"
#include "toolkit/geometry/vector2d.h"

namespace OvGUI {
class ConvexPolygons;
class ImageMapCellPair;
class XmlElement;
} // namespace OvGUI

// The shared template of every door, stair and boat entrance placed in a level: which of five
// kinds it is, the image-map cells that draw it, the rectangles that clip what is drawn inside
// it, its extents, its collision and mouse-over outlines, the target reticle drawn round it
// and the direction a character faces when it steps in. Read once from "doortypes.xml" into
// DoorTypes; never changed afterwards. Doors keep plain pointers to it.
//
// One "doortype" element, every attribute optional (ints in level pixels, relative to the
// door's position):
//   name                                   the key door records give in "doortype"
//   outsidefloorpair, outsideblackpair, insidewallbottom, insidewalltop, insidetoout,
//   closedpair, openpair, framepair, stairpostend, stairpost, stairstep, stairrailing,
//   stairtoprailvert, stairtoprailhor, mainpair
//                                          image-map cells (absent or unknown: none)
//   flipx                                  mirrored left to right (false)
//   insidewallbottomposx/y, insidewalltopposx/y, insidetooutposx/y   picture offsets (0)
//   charclipx1/x2/y1/y2                    clip rectangle of characters inside (0)
//   insideclipwalltopx1/x2/y1/y2           clip rectangle of the upper inside wall (0)
//   localextentx1/x2/y1/y2                 extents (-10, 10, -10, 10)
//   reticlenumicons (5), reticlewidth, reticleheight, reticleoffsetx, reticleoffsety (0),
//   reticlerotationalvel (180.0 degrees per second)
//   visualwidth, visualheight              size of the door kinds' mouse-over areas (40, 80)
//   doublewidth                            inside wall pictures drawn twice (false)
//   frontwallr/g/b/a                       front-wall colour, kept only (1.0 each)
//   type                                   doortop | doorbottom | stairstop | stairsbottom |
//                                          boatbottom, compared exactly (else doortop)
// The four outlines are not in the file: they follow from the kind and the visual size
// (see buildPolygons).
class DoorType {
public:
	// The kinds, by "type" keyword.
	enum Kind {
		kDoorTop = 0,     // a door in a back wall, walked up into
		kDoorBottom = 1,  // a door in a front wall, walked down into
		kStairsTop = 2,   // the head of a stair
		kStairsBottom = 3, // the foot of a stair
		kBoatBottom = 4,  // a boat's door, walked down into
	};
	static constexpr int kNumKinds = 5;

	DoorType();
	~DoorType();
	DoorType(DoorType const&) = delete;
	DoorType& operator=(DoorType const&) = delete;

	// Reads the attributes over the defaults, then builds the outlines of the kind.
	void readXML(OvGUI::XmlElement& xml);

	// The kind of a keyword; -1 for any other text.
	static int kindFromString(str keyword);
	// The keyword of a kind ("doortop" for a code out of range).
	static str kindToString(int kind);

	str getName() const { return name; }
	OvGUI::ImageMapCellPair* getOutsideFloorPair() const { return cells[kOutsideFloor]; }
	OvGUI::ImageMapCellPair* getOutsideBlackPair() const { return cells[kOutsideBlack]; }
	OvGUI::ImageMapCellPair* getInsideWallBottom() const { return cells[kInsideWallBottom]; }
	OvGUI::ImageMapCellPair* getInsideWallTop() const { return cells[kInsideWallTop]; }
	OvGUI::ImageMapCellPair* getInsideToOut() const { return cells[kInsideToOut]; }
	OvGUI::ImageMapCellPair* getClosedPair() const { return cells[kClosed]; }
	OvGUI::ImageMapCellPair* getOpenPair() const { return cells[kOpen]; }
	OvGUI::ImageMapCellPair* getFramePair() const { return cells[kFrame]; }
	OvGUI::ImageMapCellPair* getStairPostEndPair() const { return cells[kStairPostEnd]; }
	OvGUI::ImageMapCellPair* getStairPostPair() const { return cells[kStairPost]; }
	OvGUI::ImageMapCellPair* getStairStepPair() const { return cells[kStairStep]; }
	OvGUI::ImageMapCellPair* getStairRailingPair() const { return cells[kStairRailing]; }
	OvGUI::ImageMapCellPair* getStairTopRailVertPair() const { return cells[kStairTopRailVert]; }
	OvGUI::ImageMapCellPair* getStairTopRailHorPair() const { return cells[kStairTopRailHor]; }
	OvGUI::ImageMapCellPair* getMainPair() const { return cells[kMain]; }
	bool getDoubleWidth() const { return doubleWidth; }
	int getInsideWallBottomPosX() const { return insideWallBottomPosX; }
	int getInsideWallBottomPosY() const { return insideWallBottomPosY; }
	int getInsideWallTopPosX() const { return insideWallTopPosX; }
	int getInsideWallTopPosY() const { return insideWallTopPosY; }
	int getInsideToOutPosX() const { return insideToOutPosX; }
	int getInsideToOutPosY() const { return insideToOutPosY; }
	int getCharClipX1() const { return charClipX1; }
	int getCharClipY1() const { return charClipY1; }
	int getCharClipX2() const { return charClipX2; }
	int getCharClipY2() const { return charClipY2; }
	int getInsideClipWallTopX1() const { return insideClipWallTopX1; }
	int getInsideClipWallTopY1() const { return insideClipWallTopY1; }
	int getInsideClipWallTopX2() const { return insideClipWallTopX2; }
	int getInsideClipWallTopY2() const { return insideClipWallTopY2; }
	int getLocalExtentX1() const { return localExtentX1; }
	int getLocalExtentX2() const { return localExtentX2; }
	int getLocalExtentY1() const { return localExtentY1; }
	int getLocalExtentY2() const { return localExtentY2; }
	// Never null; the door kinds' collision outline is empty.
	OvGUI::ConvexPolygons* getIntersectionPolys() const { return intersectionPolys.get(); }
	OvGUI::ConvexPolygons* getHighlightMouseOverPolys() const { return highlightPolys.get(); }
	OvGUI::ConvexPolygons* getOuterMouseOverPolys() const { return outerPolys.get(); }
	OvGUI::ConvexPolygons* getInnerMouseOverPolys() const { return innerPolys.get(); }
	int getReticleNumIcons() const { return reticleNumIcons; }
	int getReticleWidth() const { return reticleWidth; }
	int getReticleHeight() const { return reticleHeight; }
	int getReticleOffsetX() const { return reticleOffsetX; }
	int getReticleOffsetY() const { return reticleOffsetY; }
	double getReticleRotationalVel() const { return reticleRotationalVel; }
	int getVisualWidth() const { return visualWidth; }
	int getVisualHeight() const { return visualHeight; }
	void getFrontWallColour(float& r, float& g, float& b, float& a) const;
	bool getFlipX() const { return flipX; }
	// One of Kind.
	int getType() const { return type; }

	// The string-table text of the kind's keyword: what a door shows when its own name has
	// no text.
	str getDefaultDisplayName() const;
	// The unit direction a character faces stepping in (y grows downwards).
	OvGUI::Vector2d getEnterFaceDirection() const;

private:
	enum Cell {
		kOutsideFloor,
		kOutsideBlack,
		kInsideWallBottom,
		kInsideWallTop,
		kInsideToOut,
		kClosed,
		kOpen,
		kFrame,
		kStairPostEnd,
		kStairPost,
		kStairStep,
		kStairRailing,
		kStairTopRailVert,
		kStairTopRailHor,
		kMain,
		kNumCells
	};
	static char const* const kCellAttributes[kNumCells];

	// The named cell of the image maps, or none.
	static OvGUI::ImageMapCellPair* readCellPair(OvGUI::XmlElement& xml, str attribute);
	// The four outlines of the kind, every polygon marked shared (all doors of the template
	// place the same polygons).
	void buildPolygons();

	str name;
	OvGUI::ImageMapCellPair* cells[kNumCells] = {}; // not owned: the image maps'
	bool flipX = false;
	int insideWallBottomPosX = 0, insideWallBottomPosY = 0;
	int insideWallTopPosX = 0, insideWallTopPosY = 0;
	int insideToOutPosX = 0, insideToOutPosY = 0;
	int charClipX1 = 0, charClipX2 = 0, charClipY1 = 0, charClipY2 = 0;
	int insideClipWallTopX1 = 0, insideClipWallTopX2 = 0;
	int insideClipWallTopY1 = 0, insideClipWallTopY2 = 0;
	int localExtentX1 = -10, localExtentX2 = 10, localExtentY1 = -10, localExtentY2 = 10;
	int reticleNumIcons = 5;
	int reticleWidth = 0, reticleHeight = 0;
	int reticleOffsetX = 0, reticleOffsetY = 0;
	double reticleRotationalVel = 180.0;
	int visualWidth = 40, visualHeight = 80;
	bool doubleWidth = false;
	float frontWallR = 1.0f, frontWallG = 1.0f, frontWallB = 1.0f, frontWallA = 1.0f;
	int type = kDoorTop;
	std::unique_ptr<OvGUI::ConvexPolygons> intersectionPolys;
	std::unique_ptr<OvGUI::ConvexPolygons> highlightPolys;
	std::unique_ptr<OvGUI::ConvexPolygons> outerPolys;
	std::unique_ptr<OvGUI::ConvexPolygons> innerPolys;
};
