#pragma once

#include <vector>

#include "game/levels/element.h"

namespace OvGUI {
class ImageMapCellPair;
class XmlElement;
} // namespace OvGUI

class CharacterElement;
class DoorType;
class GameSession;
class Level;
class TileElementDef;

// A door, the head or foot of a stair, or a boat's door: the level element that joins two
// places. It stands on a shared template (DoorType) whose kind decides its size, outlines and
// drawing, and leads either to another door, named in its record and linked once every level
// is loaded, or to a level and a position. Doors and boats are closed or open; stairs and
// boats are open from the start. Stairs collide (static), the other kinds do not.
//
// XML record, an element "door" of a layer of the level file; the layer reads "doortype"
// itself to pick the template, readXML the rest (absent attributes keep the kind's defaults):
//   doortype                                 the template's name (written first)
//   name                                     the door's unique name in the session
//   destinationdoorname, destinationlevelname
//   destinationposx, destinationposy         ints, in the destination level
//   permanentlylocked                        "true" / "false"
//   fadetocolour, fadefromcolour             white | black | blue; other text keeps the
//                                            kind's colour, the writer gives "" for a colour
//                                            that is none of these
//   wallname                                 stairs only: the tile drawn as the wall beside
//                                            them ("none" for no wall); written only when set
//   closedr, closedg, closedb, closeda       floats, tint of the closed leaf
//   framer, frameg, frameb, framea           floats, tint of the frame
//   posx, posy                               ints, the position rounded to the nearest int
//   dispname                                 the string-table key of the shown name, as read
// Doors have no binary record.
//
// The template must not be null (the layer skips records whose template is unknown).
class DoorElement : public Element {
public:
	DoorElement(DoorType* type, GameSession* game);
	~DoorElement() override;

	// The named colours of the fade attributes.
	static constexpr float kBlueR = 0.1f, kBlueG = 0.2f, kBlueB = 0.3f, kBlueA = 1.0f;
	// The wall of a stair whose record names none.
	static char const* const kDefaultWallName;

	str getDebugName() override { return name; }
	OvGUI::Vector2d getPos() override { return pos; }
	void setPos(OvGUI::Vector2d p) override { pos = p; }
	OvGUI::Vector2d getVel() override { return OvGUI::Vector2d(0, 0); }
	double getAngle() override { return 0; }
	// 80 wide for stairs, else 60; 200 high at the foot of a stair, 40 at its head, else 80.
	double getWidth() override;
	double getHeight() override;
	bool isDrawnElsewhere() override { return false; }
	// The position truncated toward zero plus the template's local extents.
	int getExtentX1() override;
	int getExtentX2() override;
	int getExtentY1() override;
	int getExtentY2() override;
	double getBiggerDim() override;
	int getElementType() override { return kElementDoor; }
	// Static for stairs, none for the other kinds.
	int getIntersectionType() override;
	// Tests nothing itself: hands a character, vehicle or entity partner the test against the
	// door's outline.
	void intersectAndAddToList(Element* other, std::list<IntersectedElements*>& out) override;
	void doReaction(Element*, OvGUI::Vector2d) override {}
	// The template's outlines.
	OvGUI::ConvexPolygons* getIntersectionPolys() override;
	OvGUI::ConvexPolygons* getInnerMouseOverPolys() override;
	OvGUI::ConvexPolygons* getOuterMouseOverPolys() override;
	OvGUI::ConvexPolygons* getHighlightMouseOverPolys() override;
	str getMouseOverText() override { return displayName; }
	void setQuadtree(Quadtree* node) override { quadtree = node; }
	Quadtree* getQuadtree() override { return quadtree; }
	// sqrt(width² + height²), and half of it.
	double getDiameter() override;
	double getRadius() override;
	// A door is never removed during play.
	bool getDeleteMe() override { return false; }
	// The position's y, 70 further down at the foot of a stair, 23 at its head.
	double getDrawPointY() override;
	// As the game window allows; never without one.
	bool isHighlightable() override;
	bool isPlayersTarget() override;
	bool isHighlighted() override;
	// Doors keep working while the game is frozen.
	bool ignoreFreeze() override { return true; }
	// While characters are in the doorway the door stays open, and it updates each of them
	// (unless the watch manager does, or the game is frozen for it).
	void update() override;
	// The reticle when the door is the player's target, the door's pictures by kind with the
	// characters inside drawn between them (clipped into the doorway where the kind has one),
	// the collision overlay while that cheat is on, and a red mark on a door whose name
	// another door has. Every clip rectangle pushed is popped again before it returns.
	void draw(OvGUI::Window* window) override;

	// The reticle drawn round the door when it is the player's target, from the template.
	virtual int getReticleWidth();
	virtual int getReticleHeight();
	virtual double getReticleAngle() { return 0; }
	virtual int getReticleNumIcons();
	virtual double getReticleRotationalVel();
	virtual int getReticleOffsetX();
	virtual int getReticleOffsetY();
	// One cell of the template centred on the door, moved by the offset in screen pixels,
	// tinted (halved when darkened), mirrored left to right when asked; with glow a
	// highlighted door draws it once more, additively at alpha 0.3. Nothing for a null cell.
	virtual void drawDoorPair(OvGUI::ImageMapCellPair* cell, OvGUI::Window* window, bool glow,
		bool darken, float r, float g, float b, float a, int offsetX, int offsetY, bool mirror);
	// Pushes the level rectangle, in screen pixels clamped to the screen and narrowed to the
	// clip already in force, on the renderer's clip stack.
	virtual void pushClippingRectangleSprite(OvGUI::Window* window, double x1, double y1,
		double x2, double y2);
	// The characters inside, back to front by draw-point y (ties in the order they entered);
	// those at 100000000 or further down are not drawn.
	virtual void drawCharactersSorted(OvGUI::Window* window);
	// The seven posts, rails and end posts of a stair railing at (x, y) from the door.
	virtual void drawRailing(OvGUI::Window* window, int x, int y);
	// -1 for a mirrored template, else 1.
	virtual double getFlipMult();
	virtual int getFlipMultInt();
	// Every field back to the defaults of the template's kind.
	virtual void init(DoorType* type, GameSession* game);
	virtual void setName(str n) { name = n; }
	virtual str getName() { return name; }
	// The text shown with the mouse over the door, looked up when the record is read.
	virtual str getDisplayName() { return displayName; }
	virtual void setDestinationDoorName(str n) { destinationDoorName = n; }
	virtual str getDestinationDoorName() { return destinationDoorName; }
	virtual void setDestinationLevelName(str n) { destinationLevelName = n; }
	virtual str getDestinationLevelName() { return destinationLevelName; }
	// The level of the linked destination door, else the destination level; null when
	// neither is set. Both are linked once every level is loaded.
	virtual Level* getFunctionalDestinationLevel();
	// Appends every door of the level that leads to target, in the level's list order.
	static void getDoorsToLevel(Level* from, Level* target, std::vector<DoorElement*>& out);
	virtual void setDestinationPosX(int x) { destinationX = x; }
	virtual void setDestinationPosY(int y) { destinationY = y; }
	virtual int getDestinationPosX() { return destinationX; }
	virtual int getDestinationPosY() { return destinationY; }
	virtual void setPermanentlyLocked(bool locked) { permanentlyLocked = locked; }
	virtual bool isPermanentlyLocked() { return permanentlyLocked; }
	// The template's direction.
	virtual OvGUI::Vector2d getEnterFaceDirection();
	// Where mission markers point: 42 above the door; at the foot of a stair 25 to the side
	// (away from the mirror) and 27 above.
	virtual OvGUI::Vector2d getMarkerArrowPos();
	// The position plus the template's reticle offset.
	virtual OvGUI::Vector2d getReticlePos();
	virtual bool willBeDeletedSoon() { return false; }
	virtual void setDeleteMe() {}
	// From "name" on; the layer has read "doortype". Then looks up the shown name.
	virtual void readXML(OvGUI::XmlElement& xml);
	// Every attribute, "doortype" first.
	virtual void writeXML(OvGUI::XmlElement& xml);

	void setLevel(Level* l) { level = l; }
	// The level the door stands in (and a character inside it counts as being in).
	Level* getLevel() { return level; }
	DoorType* getDoorType() { return type; }
	// Another door registered under the same name, or null.
	void setDuplicateName(DoorElement* other) { duplicate = other; }
	DoorElement* getDuplicate() { return duplicate; }
	// The links made once every level is loaded (null: none).
	void setDestinationDoor(DoorElement* door) { destinationDoor = door; }
	DoorElement* getDestinationDoor() { return destinationDoor; }
	void setDestinationLevel(Level* l) { destinationLevel = l; }
	Level* getDestinationLevel() { return destinationLevel; }
	// Where a character stands before it goes in and ends when it comes out. The character
	// is not looked at.
	OvGUI::Vector2d getAccessPointOut(CharacterElement* character);
	// The point inside the doorway where a character ends going in and starts coming out;
	// the player goes less deep than the others (a null character counts as not the player).
	OvGUI::Vector2d getAccessPointIn(CharacterElement* character);
	// The outer access point of the linked destination door, else the destination position.
	OvGUI::Vector2d getFunctionalDestinationPos();
	// Working fields of the choice of doors along a path between levels: the cheapest walk
	// that reaches this door and the door it came through before; 0 and null outside it.
	void setPathCost(double c) { pathCost = c; }
	double getPathCost() const { return pathCost; }
	void setPathPrevDoor(DoorElement* d) { pathPrevDoor = d; }
	DoorElement* getPathPrevDoor() const { return pathPrevDoor; }
	// The "dispname" key exactly as read.
	str getDisplayNameKey() { return displayNameKey; }
	str getWallName() { return wallName; }
	// Null for no wall, "none" or an unknown tile name.
	TileElementDef* getWallTile() { return wallTile; }
	// Acts for stairs only: an empty name becomes the default wall; the tile is looked up.
	void setWallName(str n);
	float getFadeToR() { return fadeTo[0]; }
	float getFadeToG() { return fadeTo[1]; }
	float getFadeToB() { return fadeTo[2]; }
	float getFadeToA() { return fadeTo[3]; }
	float getFadeFromR() { return fadeFrom[0]; }
	float getFadeFromG() { return fadeFrom[1]; }
	float getFadeFromB() { return fadeFrom[2]; }
	float getFadeFromA() { return fadeFrom[3]; }
	void getClosedColour(float& r, float& g, float& b, float& a);
	void getFrameColour(float& r, float& g, float& b, float& a);
	double getCloserClock() { return closerClock; }
	bool isOpen() { return state == kOpen; }

	// The characters inside the doorway, which the door draws (clipped) and holds: it deletes
	// those still inside when it goes. Adding one already listed changes nothing; removing
	// one not listed does nothing.
	void addDrawCharacter(CharacterElement* c);
	void removeDrawCharacter(CharacterElement* c);
	std::vector<CharacterElement*> const& getDrawCharacters() const { return drawCharacters; }

	// ---- passing through ----
	// Doors open (once, with the "opendoor" sound where the camera hears it, and handed to
	// the door manager's closer); an open door only restarts its closer clock. Stairs and
	// boats are always open.
	void openDoor();
	// Doors only: an open door with an empty doorway closes, with the "closedoor" sound where
	// the camera hears it.
	void closeDoor();
	// Once a frame while the door is in the door manager's open list: its clock runs, and one
	// second after it was last opened or kept open an empty door closes. True once it is
	// closed (the manager then drops it).
	virtual bool updateDoorCloser();
	// Once every level is loaded: links the destination door and level by their names; a
	// name that finds nothing leaves the link as it was.
	virtual void initAfterAllDoorsAndLevelsReady();
	// A character that went in and reached the inner access point comes out of the linked
	// destination door, else stands at the destination position of the destination level;
	// a door that leads nowhere sends it back out of this door. Nothing without a game window.
	virtual void putCharacterAtDestination(CharacterElement* character);
	// A character that came out and reached the outer access point stands there (truncated to
	// whole units) in the door's level. Nothing without a game window or a level.
	virtual void putCharacterAtSource(CharacterElement* character);

	// "white", "black" and "blue" set the four components; any other text leaves them.
	static void stringToColour(str text, float& r, float& g, float& b, float& a);
	// The name of a colour within 0.01 of a named one on every component, else "".
	static str colourToString(float r, float g, float b, float a);

private:
	enum State { kClosed = 0, kOpen = 1 };

	bool isStairs();
	// The inside wall pieces of a front-wall door at their offsets, twice side by side for a
	// double-width template.
	void drawInsideWallBottom(OvGUI::Window* window);
	void drawInsideWallTop(OvGUI::Window* window);
	// One inside wall piece at (x, y) from the door, repeated for a double-width template.
	void drawInsideWall(OvGUI::Window* window, OvGUI::ImageMapCellPair* cell, int x, int y);
	// The characters inside, sorted, clipped to the template's character clip rectangle.
	void drawCharactersClipped(OvGUI::Window* window);
	void popClippingRectangle();
	void lookUpDisplayName();

	double pathCost = 0;
	DoorElement* pathPrevDoor = nullptr; // not owned

	GameSession* game = nullptr; // not owned: the session
	DoorType* type = nullptr;   // not owned: the template table's
	OvGUI::Vector2d pos{0, 0};
	Level* level = nullptr;            // not owned
	DoorElement* duplicate = nullptr;  // not owned
	str name;
	str displayName;
	str displayNameKey;
	str destinationDoorName;
	str destinationLevelName;
	Level* destinationLevel = nullptr;       // not owned
	int destinationX = 0, destinationY = 0;
	DoorElement* destinationDoor = nullptr;  // not owned
	bool permanentlyLocked = false;
	str wallName;
	TileElementDef* wallTile = nullptr; // not owned: the tile definitions'
	float fadeTo[4] = {0, 0, 0, 1};
	float fadeFrom[4] = {1, 1, 1, 1};
	float closedColour[4] = {1, 1, 1, 1};
	float frameColour[4] = {1, 1, 1, 1};
	double closerClock = 0;
	int state = kClosed;
	Quadtree* quadtree = nullptr; // not owned
	std::vector<CharacterElement*> drawCharacters; // owned while inside
};
