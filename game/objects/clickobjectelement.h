#pragma once

#include <memory>

#include "game/levels/element.h"
#include "game/levels/togglevisel.h"

namespace OvGUI {
class BinaryFile;
class XmlElement;
} // namespace OvGUI

class ClickObjectElementDef;
class GameSession;
class Level;
class TileElement;

// A piece of level furniture that the player clicks to make something happen through the
// story scripts: it shows the tile of its current state (1 or 2) from its kind
// (ClickObjectElementDef), has the kind's mouse-over areas and outline, and names the Lua
// function a click runs, with the object's id, param2 and name. A member of a visibility
// group starts hidden: it is not drawn in the game window, has no outline and cannot be
// highlighted until its group is shown.
//
// Binary record in a layer's block of click objects (the layer reads the kind to find the
// definition, then readBinary the rest):
//   string kind (the definition's name), int x, int y (rounded), int id within level (-1 for
//   none), string name, string activate function, string param2, string visibility group
// XML record: "clickobjectdef" (written, not read), "posx", "posy", "idwithinlevel", "name",
// "activatefunction", "param2", "togglevis". The level files keep click objects in the
// binary file only.
class ClickObjectElement : public Element {
public:
	// The definition is not owned and must not be null; the game window may be.
	ClickObjectElement(ClickObjectElementDef* def, GameSession* game);
	~ClickObjectElement() override;

	OvGUI::Vector2d getPos() override { return pos; }
	// A new position re-files the element in its quadtree; every call re-places the tile.
	void setPos(OvGUI::Vector2d p) override;
	OvGUI::Vector2d getVel() override { return OvGUI::Vector2d(0, 0); }
	double getAngle() override { return 0.0; }
	double getWidth() override { return 30.0; }
	double getHeight() override { return 30.0; }
	// The position truncated toward zero -+ half the kind's extent (integer halves).
	int getExtentX1() override;
	int getExtentX2() override;
	int getExtentY1() override;
	int getExtentY2() override;
	double getBiggerDim() override;
	int getElementType() override { return kElementClickObject; }
	int getIntersectionType() override { return kIntersectStatic; }
	// Hands the pair to a character, vehicle or entity partner, which tests and decides.
	void intersectAndAddToList(Element* other, std::list<IntersectedElements*>& out) override;
	void doReaction(Element*, OvGUI::Vector2d) override {}
	// The kind's outline while shown, none while hidden.
	OvGUI::ConvexPolygons* getIntersectionPolys() override;
	OvGUI::ConvexPolygons* getInnerMouseOverPolys() override;
	OvGUI::ConvexPolygons* getOuterMouseOverPolys() override;
	OvGUI::ConvexPolygons* getHighlightMouseOverPolys() override;
	str getMouseOverText() override;
	double getDiameter() override;
	double getRadius() override { return getDiameter() / 2; }
	bool getDeleteMe() override { return false; }
	// The tile's draw point, or the position without a tile.
	double getDrawPointY() override;
	// Shown, highlightable and allowed by the game window (when there is one).
	bool isHighlightable() override;
	bool isPlayersTarget() override;
	bool isHighlighted() override;
	// Resets when the reset time has passed and the object is out of sight, then advances the
	// tile's animation and places it again.
	void update() override;
	// Nothing in the game window while hidden; else the target reticle when the object is
	// the player's target, the tile (highlighted), and the mouse-over areas, the extent and
	// the drop rectangle while the collision view is on.
	void draw(OvGUI::Window* window) override;
	void setQuadtree(Quadtree* node) override { quadtree = node; }
	Quadtree* getQuadtree() override { return quadtree; }

	// Also announces the id within the level (unless -1) to the level.
	virtual void setLevel(Level* level);
	virtual Level* getLevel() { return level; }
	// The position plus the kind's offsets.
	virtual OvGUI::Vector2d getMarkerArrowPos();
	virtual bool getHighlightableValue() { return highlightable; }
	virtual void setHighlightable(bool on) { highlightable = on; }
	virtual OvGUI::Vector2d getAccessPoint();
	virtual OvGUI::Vector2d getGroundPoint();
	virtual void readXML(OvGUI::XmlElement& xml);
	// From x on; the caller has read the kind.
	virtual void readBinary(OvGUI::BinaryFile& file, int version);
	virtual void writeXML(OvGUI::XmlElement& xml);
	virtual void writeBinary(OvGUI::BinaryFile& file, int version);
	// Tile state 1, highlightable, not resetting.
	virtual void reset();
	// Stops the reset timer; the reset time stays.
	virtual void setNoReset() { resetting = false; }

	// Reads and drops the rest of a record (from x on) whose kind names no definition, so
	// that the next record is read from the right place.
	static void skipBinary(OvGUI::BinaryFile& file, int version);

	ClickObjectElementDef* getClickObjectDef() const { return def; }
	GameSession* getGameWindow() const { return game; }
	str getName() const { return name; }
	str getParam2() const { return param2; }
	// Empty when the object belongs to no visibility group.
	str getToggleVis() const { return toggleVisName; }
	// The object's own function, or the kind's when it names none.
	str getActivateFunctionName() const;
	void setClickObjectID(int id) { clickObjectId = id; }
	int getClickObjectID() const { return clickObjectId; }
	// -1 when none.
	void setIdWithinLevel(int id) { idWithinLevel = id; }
	int getIdWithinLevel() const { return idWithinLevel; }
	// 1 or 2 show the kind's tile of that state; any other state shows none. Setting the
	// current state changes nothing.
	void setTileState(int state);
	int getTileState() const { return tileState; }
	TileElement* getTile() const { return tile.get(); }
	// Resets after the game window's game time passes now + seconds, once the object is out
	// of sight; nothing without a game window.
	void setTimeToReset(double seconds);
	void setResetting(bool on) { resetting = on; }
	bool getResetting() const { return resetting; }
	void setResetAtTime(double t) { resetTime = t; }
	double getResetAtTime() const { return resetTime; }
	void setToggleVisOn(bool on) { shown = on; }
	bool isToggleVisOn() const { return shown; }
	// Shown exactly when the group name is empty.
	void initToggleVisFromToggleVisName();

private:
	void setTilePosToThis();

	int clickObjectId = -1;
	int idWithinLevel = -1;
	GameSession* game; // not owned; may be null
	Level* level = nullptr; // not owned
	ClickObjectElementDef* def; // not owned: the definitions table's
	OvGUI::Vector2d pos{0, 0};
	std::unique_ptr<TileElement> tile;
	int tileState = 0;
	bool highlightable = true;
	bool resetting = false;
	double resetTime = 0.0;
	str name;
	str activateFunctionName;
	str param2;
	str toggleVisName;
	bool shown = true;
	Quadtree* quadtree = nullptr; // not owned
};

// A click object as a member of its visibility group; the object is not owned.
class ClickObjectToggleVisEl : public ToggleVisEl {
public:
	explicit ClickObjectToggleVisEl(ClickObjectElement* object) : object(object) {}
	~ClickObjectToggleVisEl() override = default;

	void setVisible(bool visible) override { object->setToggleVisOn(visible); }
	double getExtentX1() override { return object->getExtentX1(); }
	double getExtentX2() override { return object->getExtentX2(); }
	double getExtentY1() override { return object->getExtentY1(); }
	double getExtentY2() override { return object->getExtentY2(); }

private:
	ClickObjectElement* object; // not owned: its layer's
};
