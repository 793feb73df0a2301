#pragma once

#include <memory>

#include "base/str.h"
#include "toolkit/geometry/vector2d.h"

namespace OvGUI {
class ConvexPolygons;
class XmlElement;
} // namespace OvGUI

class TileElementDef;

// What all click objects of one kind share: the tile pictures of the two states, the Lua
// function a click runs unless the placed object names its own, the mouse-over text, whether
// the state goes into the saved progress, the extent, the target reticle, the access and
// ground points, the marker arrow, the drop rectangle and the three mouse-over areas.
// Read-only once read; click objects keep plain pointers to it.
//
// XML record, an element "clickobjectdef" of "clickobjectdefs.xml" (every attribute optional;
// an absent one keeps the default in brackets):
//   name                                 string, the kind stored in level files [""]
//   activatefunction                     string, default Lua function [""]
//   mouseovertext                        string-table key of the mouse-over text [""]
//   tiledef1, tiledef2                   tile definition names of states 1 and 2 [none]
//   rememberstate                        bool, keep the state in the progress [false]
//   tiledef1offsetx, tiledef1offsety     int, state-1 tile offset [0]
//   tiledef2offsetx, tiledef2offsety     int, state-2 tile offset [0]
//   extentwidth, extentheight            int [tile definition 1's local extent, else 10 x 10]
//   reticlewidth, reticleheight          int [40, 20]
//   reticleangle                         double, degrees [0]
//   reticlerotationalvel                 double, degrees per second [180]
//   reticlenumicons                      int [5]
//   reticleoffsetx, reticleoffsety       int [0]
//   markerarrowx, markerarrowy           double [0]
//   accesspointx, accesspointy           int [0]
//   groundpointx, groundpointy           int [0]
//   dropoffsetx, dropoffsety             int [0]
//   dropwidth, dropheight                int [10, 50]
//   visualwidth, visualheight            int, mouse-over size [tile definition 1's picture
//                                        size, else 40 x 80]
class ClickObjectElementDef {
public:
	ClickObjectElementDef();
	~ClickObjectElementDef();
	ClickObjectElementDef(ClickObjectElementDef const&) = delete;
	ClickObjectElementDef& operator=(ClickObjectElementDef const&) = delete;

	// Fills a fresh definition from one "clickobjectdef" element and builds its mouse-over
	// areas.
	void readXML(OvGUI::XmlElement& xml);

	str getName() const { return name; }
	str getActivateFunctionName() const { return activateFunctionName; }
	str getMouseOverText() const { return mouseOverText; }
	TileElementDef* getTileDef1() const { return tileDef1; }
	TileElementDef* getTileDef2() const { return tileDef2; }
	bool getRememberState() const { return rememberState; }
	int getTileDef1OffsetX() const { return tileDef1OffsetX; }
	int getTileDef1OffsetY() const { return tileDef1OffsetY; }
	int getTileDef2OffsetX() const { return tileDef2OffsetX; }
	int getTileDef2OffsetY() const { return tileDef2OffsetY; }
	int getExtentWidth() const { return extentWidth; }
	int getExtentHeight() const { return extentHeight; }
	int getReticleWidth() const { return reticleWidth; }
	int getReticleHeight() const { return reticleHeight; }
	double getReticleAngle() const { return reticleAngle; }
	double getReticleRotationalVel() const { return reticleRotationalVel; }
	int getReticleNumIcons() const { return reticleNumIcons; }
	int getReticleOffsetX() const { return reticleOffsetX; }
	int getReticleOffsetY() const { return reticleOffsetY; }
	OvGUI::Vector2d getMarkerArrowOffset() const { return markerArrowOffset; }
	OvGUI::Vector2d getAccessPointLocal() const { return accessPointLocal; }
	OvGUI::Vector2d getGroundPointLocal() const { return groundPointLocal; }
	int getDropOffsetX() const { return dropOffsetX; }
	int getDropOffsetY() const { return dropOffsetY; }
	int getDropWidth() const { return dropWidth; }
	int getDropHeight() const { return dropHeight; }
	// Null before reading.
	OvGUI::ConvexPolygons* getHighlightMouseOverPolys() const { return highlightPolys.get(); }
	OvGUI::ConvexPolygons* getOuterMouseOverPolys() const { return outerPolys.get(); }
	OvGUI::ConvexPolygons* getInnerMouseOverPolys() const { return innerPolys.get(); }
	// Tile definition 1's outline, whatever the object's state; null without one.
	OvGUI::ConvexPolygons* getIntersectionPolys() const;

private:
	void buildMouseOverPolys(int visualWidth, int visualHeight);

	str name;
	str activateFunctionName;
	str mouseOverText;
	TileElementDef* tileDef1 = nullptr; // not owned: the tile definitions table's
	TileElementDef* tileDef2 = nullptr;
	bool rememberState = false;
	int tileDef1OffsetX = 0, tileDef1OffsetY = 0;
	int tileDef2OffsetX = 0, tileDef2OffsetY = 0;
	int extentWidth = 10, extentHeight = 10;
	int reticleWidth = 40, reticleHeight = 20;
	double reticleAngle = 0.0;
	double reticleRotationalVel = 180.0;
	int reticleNumIcons = 5;
	int reticleOffsetX = 0, reticleOffsetY = 0;
	OvGUI::Vector2d markerArrowOffset{0, 0};
	OvGUI::Vector2d accessPointLocal{0, 0};
	OvGUI::Vector2d groundPointLocal{0, 0};
	int dropOffsetX = 0, dropOffsetY = 0;
	int dropWidth = 10, dropHeight = 50;
	std::unique_ptr<OvGUI::ConvexPolygons> highlightPolys;
	std::unique_ptr<OvGUI::ConvexPolygons> outerPolys;
	std::unique_ptr<OvGUI::ConvexPolygons> innerPolys;
};
