#pragma once

#include <list>

#include "base/str.h"
#include "toolkit/geometry/placer.h"
#include "toolkit/geometry/vector2d.h"

namespace OvGUI {
class ConvexPolygons;
class Window;
} // namespace OvGUI

class GameSession;
class IntersectedElements;
class Quadtree;

// Type codes of the element kinds (getElementType).
enum ElementType {
	kElementEntity = 0,
	kElementTile = 1, // tiles and super tiles
	kElementCharacter = 2,
	kElementNode = 3, // path nodes
	kElementWorldMapPos = 4,
	kElementLoadPosition = 5,
	kElementAmbientSound = 6,
	kElementPosition = 7,
	kElementPickUp = 8, // items and money
	kElementDoor = 9,
	kElementVehicle = 10,
	kElementScript = 11,
	kElementClickObject = 12,
	kElementRandomEncounterSpot = 13,
	kElementChair = 14,
	kElementHorseBehind = 15,
	kElementWaveMaker = 16,
};

// Intersection types (getIntersectionType): which of its layer's three quadtrees an element
// is filed in, and what it collides with. The collision pass tests moving against moving and
// moving against static, never anything against kIntersectNone.
enum IntersectionType {
	kIntersectNone = 0,
	kIntersectStatic = 1,
	kIntersectMoving = 2,
};

// The abstract base of everything placed in a level. It holds no data: every kind keeps its
// own position, extents, outlines and quadtree link, and answers through these operations.
// The quadtrees file elements by their integer extent box; the element engine updates,
// collides and queries them; the layers draw and store them.
//
// An element places its own polygon outlines (it is their Placer): a polygon set is bound to
// the element before each test and reads its position and angle.
class Element : public OvGUI::Placer {
public:
	Element() = default;
	Element(Element const&) = delete;
	Element& operator=(Element const&) = delete;
	~Element() override;
	// Called with every element as it is destroyed, so that whoever holds one as a plain
	// pointer outside the levels (the tutorial's target) can let it go; null for none.
	using RemovalHook = void (*)(Element*);
	static void setRemovalHook(RemovalHook hook) { sRemovalHook = hook; }

	virtual str getDebugName();
	OvGUI::Vector2d getPos() override = 0;
	// A kind that lives in a quadtree calls putInRightQuad after changing its position.
	virtual void setPos(OvGUI::Vector2d pos) = 0;
	// Inside the quadtrees' square: both coordinates strictly between -32768 and 32768 (a NaN
	// is outside). The one range guard for positions; kinds refuse positions it rejects.
	static bool insideLevelSquare(OvGUI::Vector2d pos);
	virtual bool validPos(OvGUI::Vector2d pos);
	virtual OvGUI::Vector2d getVel() = 0;
	double getAngle() override = 0;
	virtual double getWidth() = 0;
	virtual double getHeight() = 0;
	// True: the layers never draw it (someone else does).
	virtual bool isDrawnElsewhere();
	// True: the element engine never updates it (someone else does).
	virtual bool isUpdatedElsewhere();
	// A kind that accepts being updated by the watch manager stores the flag and returns
	// true; the default refuses.
	virtual bool setInWatchManager(bool inWatchManager);
	virtual void setWatchUpdated(bool watchUpdated);
	virtual bool getWatchUpdated();
	// The extent box in level units, X1 <= X2 and Y1 <= Y2.
	virtual int getExtentX1() = 0;
	virtual int getExtentX2() = 0;
	virtual int getExtentY1() = 0;
	virtual int getExtentY2() = 0;
	virtual int getExtentWidth();
	virtual int getExtentHeight();
	virtual int getExtentBigDim();
	// The centre rounds toward zero: extents -3..0 give -1.
	virtual int getExtentCenterX();
	virtual int getExtentCenterY();
	virtual double getBiggerDim() = 0;
	// One of ElementType.
	virtual int getElementType() = 0;
	// One of IntersectionType.
	virtual int getIntersectionType() = 0;
	// Offered a candidate pair by the collision pass (each pair once, either element as the
	// receiver): decides whether the pair matters, tests it and appends one record (made with
	// new) per element that must react, that element first. Static kinds hand the pair to
	// their moving partner, so the moving element always decides and comes first.
	virtual void intersectAndAddToList(Element* other, std::list<IntersectedElements*>& out) = 0;
	// Reacts to a recorded collision after every pair of the frame was tested.
	virtual void doReaction(Element* other, OvGUI::Vector2d push) = 0;
	// Null when the element has no collision outline.
	OvGUI::ConvexPolygons* getIntersectionPolys() override = 0;
	// The three mouse-over areas; null when the element has none.
	virtual OvGUI::ConvexPolygons* getInnerMouseOverPolys();
	virtual OvGUI::ConvexPolygons* getOuterMouseOverPolys();
	// The outer area unless a kind has a larger one to keep a highlight over.
	virtual OvGUI::ConvexPolygons* getHighlightMouseOverPolys();
	virtual bool showMouseOverText();
	virtual str getMouseOverText();
	// 13 units below the top of the highlight area, or the position without one.
	virtual OvGUI::Vector2d getMouseOverTextPos();
	// True: the collision outline blocks movement but not sight.
	virtual bool hasSeeThroughIntersection();
	// The node the element is filed in. A kind that lives in a quadtree stores the link;
	// the quadtree sets it when filing and clears it (null) when taking the element out.
	virtual void setQuadtree(Quadtree* node);
	virtual Quadtree* getQuadtree();
	// Without a polygon set these test the square of half side getRadius around the
	// position, edges excluded.
	virtual bool pointInHighlightMouseOverArea(OvGUI::Vector2d& pt);
	virtual bool pointInOuterMouseOverArea(OvGUI::Vector2d& pt);
	// False without polygons.
	virtual bool pointInInnerMouseOverArea(OvGUI::Vector2d& pt);
	virtual bool pointInIntersectionArea(OvGUI::Vector2d& pt);
	virtual double getDiameter() = 0;
	// A circle of this radius around getPos holds the whole shape.
	virtual double getRadius() = 0;
	// True hands the element to the delete sweep.
	virtual bool getDeleteMe() = 0;
	// Called by the delete sweep just before the element is destroyed.
	virtual void removeAllReferencesToSelf();
	// The draw-order key of sorted layers.
	virtual double getDrawPointY() = 0;
	virtual bool isHighlightable();
	virtual bool isPlayersTarget();
	virtual bool isHighlighted();
	// True keeps the element updating while the game is frozen.
	virtual bool ignoreFreeze();
	// Once a frame while the element lies in the engine's work rectangle.
	virtual void update() = 0;
	// The window maps level coordinates to the screen.
	virtual void draw(OvGUI::Window* window) = 0;
	// Whether the two collision outlines overlap; adds the push-out vector of every
	// overlapping polygon pair to push (which the caller passes as (0, 0)). Never for an
	// element that asked to be deleted, one without an outline, or two whose bounding
	// circles are apart.
	virtual bool checkIntersection(Element* other, OvGUI::Vector2d& push);

	// Re-files the element when its extent has left its node: takes it out of its tree (its
	// own node first, Quadtree::removeFromTree), prunes the nodes that became empty and files
	// it again from the root. False, and nothing changed, when the tree of the node it links
	// to does not hold it (filing it again would put it in a tree twice).
	bool putInRightQuad();

	// Whether e may vanish or reset unseen: at least 480 units to the side of the camera
	// or 380 above or below, or while the player is coming out of a door. Defined with the
	// session's view (offscreendeletable.cpp), so this header needs no session header.
	static bool offscreenDeletable(GameSession* game, Element* e);

protected:
	// What a static kind does with a pair offered to it: a character, a vehicle or an entity
	// gets the pair back to test and decide (so it comes first in what it files); any other
	// partner, and the element itself, is ignored.
	void handPairToMover(Element* other, std::list<IntersectedElements*>& out);

private:
	static RemovalHook sRemovalHook;
};

// Whether a is drawn before b: b's draw point lies further down. Equal keys are false both
// ways.
bool ElementVisualCmp(Element* a, Element* b);
