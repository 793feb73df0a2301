#pragma once

#include <memory>

#include "base/str.h"
#include "toolkit/geometry/vector2d.h"

namespace OvGUI {
class Animation;
class AnimationDef;
class ConvexPolygons;
class ImageMap;
class ImageMapCellPair;
class Window;
class XmlElement;
} // namespace OvGUI

// One kind of tile: its picture (a named cell, or an animation), tint, flips, rotation, size
// override, the draw point for depth sorting, the collision outline, the footstep sound type
// and the part of the tile that carries it. Read once from "tiledefs.xml" into
// TileElementDefs and shared by every tile, super tile and grid cell of that kind.
//
// One "tiledef" element, every attribute optional:
//   name            the key in the table
//   cellname        the picture, a cell of the image maps
//   animationdef    the picture as a named animation (the cell wins when both are given)
//   opaque, flipx, flipy, seethrough     booleans
//   angle           degrees; r, g, b, a  tint (1 each)
//   width, height   size override (-1: the cell's size)
//   drawpointy      offset of the sorting y; absent: the bottom of the outline
//   tilesoundtype   none | soft | hard | firm | wood
//   soundtypeinter  which part carries the sound (see kSoundAreaNames); absent: taken
//                   from the name
//   children "convexpolygons": the collision outline, each appending
// A definition without a usable picture is dropped.
class TileElementDef {
public:
	TileElementDef();
	~TileElementDef();
	TileElementDef(TileElementDef const&) = delete;
	TileElementDef& operator=(TileElementDef const&) = delete;

	// Footstep sounds, by value.
	enum SoundType { kSoundNone = 0, kSoundSoft, kSoundHard, kSoundFirm, kSoundWood };

	str getName() const { return name; }
	int getSoundType() const { return tileSoundType; }
	int getSoundAreaCode() const { return soundAreaCode; }
	// 1 (static) with an outline, else 0.
	int getIntersectionType() const;
	OvGUI::ConvexPolygons* getIntersectionPolys() const { return polys.get(); }
	bool hasSeeThroughIntersection() const { return seeThrough; }
	bool isOpaque() const { return opaque; }
	double getDiameter() const { return diameter; }
	double getRadius() const { return diameter / 2.0; }
	double getBiggerDim();
	// The override, else the current cell's size.
	int getWidth();
	int getHeight();
	float getAngle() const { return angle; }
	bool getFlipX() const { return flipX; }
	bool getFlipY() const { return flipY; }
	void getColour(float& r, float& g, float& b, float& a) const;

	int getLocalExtentX1() const { return extentX1; }
	int getLocalExtentX2() const { return extentX2; }
	int getLocalExtentY1() const { return extentY1; }
	int getLocalExtentY2() const { return extentY2; }

	bool getSoundTypeInter1() const { return area1On; }
	bool getSoundTypeInter2() const { return area2On; }
	double getSoundTypeInter1LocalExtentX1() const { return area1[0]; }
	double getSoundTypeInter1LocalExtentX2() const { return area1[1]; }
	double getSoundTypeInter1LocalExtentY1() const { return area1[2]; }
	double getSoundTypeInter1LocalExtentY2() const { return area1[3]; }
	double getSoundTypeInter2LocalExtentX1() const { return area2[0]; }
	double getSoundTypeInter2LocalExtentX2() const { return area2[1]; }
	double getSoundTypeInter2LocalExtentY1() const { return area2[2]; }
	double getSoundTypeInter2LocalExtentY2() const { return area2[3]; }

	double getDrawPointY() const { return drawPointY; }
	bool isDrawPointGiven() const { return drawPointGiven; }

	OvGUI::ImageMapCellPair* getCell() const { return cell; }
	OvGUI::Animation* getAnimation() const { return animation.get(); }
	// Replaces the animation by a new one of def (none for null), no listener, speed 1.
	void setAnimationDef(OvGUI::AnimationDef* def);
	void update();

	// The image map to draw with its current cell set, and the flips to draw with.
	OvGUI::ImageMap* getAndSetCurrentImageMap(bool& outFlipX, bool& outFlipY);
	// The picture centred on pos in w's sprite space, in the given colour.
	void draw(OvGUI::Vector2d pos, OvGUI::Window* w, float r, float g, float b, float a);
	void draw(OvGUI::Vector2d pos, OvGUI::Window* w);
	// Each flip inverted when its argument is true.
	void draw(OvGUI::Vector2d pos, OvGUI::Window* w, bool invertFlipX, bool invertFlipY);
	// The screen rectangle (x2, y2 exclusive) that draw(pos, w) covers when it is not turned;
	// false when it is turned or draws nothing.
	bool getDrawnRect(OvGUI::Vector2d pos, OvGUI::Window* w, int& x1, int& y1, int& x2, int& y2);
	// Whether draw(pos, w) paints every pixel of the rectangle opaquely, so that nothing
	// drawn there before it shows.
	bool hidesRect(OvGUI::Vector2d pos, OvGUI::Window* w, int x1, int y1, int x2, int y2);
	void drawHighlight(OvGUI::Vector2d pos, OvGUI::Window* w);
	// Debug overlay: the sound rectangles in translucent yellow.
	void drawSoundTileInter(OvGUI::Vector2d pos, OvGUI::Window* w);

	void calcVars();
	void calcExtents();
	// True when the definition has a picture.
	bool readXML(OvGUI::XmlElement& xml);

	// The sound area code of a text; -1 for a text not in the table.
	static int soundTypeInterStringToInt(str text);
	// The code a name without "soundtypeinter" gets.
	static int soundTypeInterFromName(str name);

private:
	str name;
	OvGUI::ImageMapCellPair* cell = nullptr; // not owned: the image maps'
	std::unique_ptr<OvGUI::Animation> animation;
	bool opaque = false;
	double drawPointY = 0.0;
	bool drawPointGiven = false;
	float angle = 0.0f;
	float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
	bool flipX = false, flipY = false;
	int width = -1, height = -1;
	int extentX1 = -10, extentX2 = 10, extentY1 = -10, extentY2 = 10;
	int tileSoundType = kSoundNone;
	int soundAreaCode = 0;
	bool area1On = false, area2On = false;
	double area1[4] = {-10, 10, -10, 10}; // x1, x2, y1, y2
	double area2[4] = {-10, 10, -10, 10};
	double diameter = 10.0;
	bool angleIsZero = true;
	std::unique_ptr<OvGUI::ConvexPolygons> polys;
	bool seeThrough = false;
};
