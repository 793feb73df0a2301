#pragma once

#include <memory>

#include "base/str.h"
#include "toolkit/geometry/vector2d.h"

namespace OvGUI {
class ConvexPolygons;
class ImageMapCellPair;
class Window;
class XmlElement;
} // namespace OvGUI

// The look of an item lying in a level: one image-map cell drawn turned and tinted, the size
// and offsets of the target reticle and of the sparkle that mark it, and three mouse-over
// rectangles with the extent box that follows from them. Several item types may share one
// look. Everything is relative to the item's position, its centre.
//
// Attributes of a "grounditemtype" element (absent or empty ones keep the defaults):
//   name; groundangle (degrees) and grounddrawpointy (added to the item's y for depth
//   sorting); r, g, b, a (the cell's colour); reticlewidth, reticleheight, reticleoffsetx,
//   reticleoffsety, reticlenumicons; sparkleoffsetx, sparkleoffsety; groundcellname (the
//   cell, which gives the ground size); visualwidth, visualheight (default the ground size
//   + 28), visualoffsetx, visualoffsety (default 0): the box of the mouse-over areas.
class GroundItemType {
public:
	GroundItemType();
	~GroundItemType();
	GroundItemType(GroundItemType const&) = delete;
	GroundItemType& operator=(GroundItemType const&) = delete;

	void readXML(OvGUI::XmlElement& xml);

	str getName() const { return name; }
	int getGroundWidth() const { return groundWidth; }
	int getGroundHeight() const { return groundHeight; }
	float getGroundAngle() const { return groundAngle; }
	double getGroundDrawPointY() const { return groundDrawPointY; }
	int getReticleWidth() const { return reticleWidth; }
	int getReticleHeight() const { return reticleHeight; }
	int getReticleNumIcons() const { return reticleNumIcons; }
	int getReticleOffsetX() const { return reticleOffsetX; }
	int getReticleOffsetY() const { return reticleOffsetY; }
	int getSparkleOffsetX() const { return sparkleOffsetX; }
	int getSparkleOffsetY() const { return sparkleOffsetY; }
	int getLocalExtentX1() const { return localExtentX1; }
	int getLocalExtentX2() const { return localExtentX2; }
	int getLocalExtentY1() const { return localExtentY1; }
	int getLocalExtentY2() const { return localExtentY2; }
	// Null until read.
	OvGUI::ConvexPolygons* getGroundHighlightMouseOverPolys() const { return highlightPolys.get(); }
	OvGUI::ConvexPolygons* getGroundOuterMouseOverPolys() const { return outerPolys.get(); }
	OvGUI::ConvexPolygons* getGroundInnerMouseOverPolys() const { return innerPolys.get(); }
	// Null when the cell name named no cell.
	OvGUI::ImageMapCellPair* getCell() const { return cell; }

	// The cell centred on the level position, turned by the ground angle; highlighted, once
	// more additively at alpha 0.3. Nothing without a cell.
	void drawOnGround(OvGUI::Window* window, OvGUI::Vector2d position, bool highlighted);

private:
	str name;
	int groundWidth = 0;
	int groundHeight = 0;
	float groundAngle = 0.0f;
	double groundDrawPointY = 0.0;
	float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
	int reticleWidth = 20;
	int reticleHeight = 10;
	int reticleOffsetX = 0;
	int reticleOffsetY = 0;
	int reticleNumIcons = 5;
	int sparkleOffsetX = -2;
	int sparkleOffsetY = -2;
	int localExtentX1 = -10;
	int localExtentX2 = 10;
	int localExtentY1 = -10;
	int localExtentY2 = 10;
	std::unique_ptr<OvGUI::ConvexPolygons> highlightPolys;
	std::unique_ptr<OvGUI::ConvexPolygons> outerPolys;
	std::unique_ptr<OvGUI::ConvexPolygons> innerPolys;
	OvGUI::ImageMapCellPair* cell = nullptr; // not owned: the image maps'
};
