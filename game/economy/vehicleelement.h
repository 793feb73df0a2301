#pragma once

#include <list>

#include "game/levels/element.h"

class CharacterElement;
class GameSession;
class ElementMarker;
class Level;

// The base of every level element a character can ride (in this game only horses): a
// position in one level (layer 6 of its element engine), a facing direction, a unique name
// and a display name, the characters whose orders point at it, and its part in the collision
// pass. Riding itself is the subclass's. A vehicle never asks to be deleted: its level, or
// the vehicle manager while it is in no level, deletes it.
class VehicleElement : public Element {
public:
	// The layer of its level that a vehicle lives in.
	static constexpr int kLayer = 6;

	explicit VehicleElement(GameSession* game);
	~VehicleElement() override;

	// ---- Element ----
	OvGUI::Vector2d getPos() override { return pos; }
	// An unchanged position does nothing; otherwise the element is re-filed.
	void setPos(OvGUI::Vector2d p) override;
	OvGUI::Vector2d getVel() override { return OvGUI::Vector2d(0, 0); }
	double getAngle() override { return 0; }
	double getWidth() override { return 30.0; }
	double getHeight() override { return 80.0; }
	bool isDrawnElsewhere() override { return false; }
	double getBiggerDim() override;
	int getElementType() override { return kElementVehicle; }
	int getIntersectionType() override { return kIntersectMoving; }
	// Tiles, click objects, chairs and vehicles are tested here; a character other than the
	// driver decides by its own rules.
	void intersectAndAddToList(Element* other, std::list<IntersectedElements*>& out) override;
	// Pushed out of scenery by the whole vector; two vehicles give way by half each.
	void doReaction(Element* other, OvGUI::Vector2d push) override;
	OvGUI::ConvexPolygons* getIntersectionPolys() override { return nullptr; }
	OvGUI::ConvexPolygons* getOuterMouseOverPolys() override { return nullptr; }
	void setQuadtree(Quadtree* node) override { quadtree = node; }
	Quadtree* getQuadtree() override { return quadtree; }
	double getDiameter() override { return diameter; }
	double getRadius() override { return diameter / 2; }
	bool getDeleteMe() override { return false; }
	double getDrawPointY() override { return pos.y; }
	bool isHighlightable() override;
	bool isPlayersTarget() override;
	bool isHighlighted() override;
	void update() override {}

	// ---- vehicle ----
	virtual void removeCharacterReferencesToSelf();
	virtual str getDisplayName() { return displayName; }
	virtual int getReticleWidth() { return 30; }
	virtual int getReticleHeight() { return 15; }
	virtual double getReticleAngle() { return 0.0; }
	virtual int getReticleNumIcons() { return 5; }
	virtual int getReticleOffsetX() { return 0; }
	virtual int getReticleOffsetY() { return 0; }
	virtual void setName(str n) { name = n; }
	virtual str getName() { return name; }
	virtual int getMaxPassengers() = 0;
	virtual int getNumPassengers() = 0;
	virtual bool getDriverAllowed() = 0;
	virtual bool hasDriver() = 0;
	virtual CharacterElement* getDriver() = 0;
	virtual bool addDriver(CharacterElement* c) = 0;
	virtual bool removeDriver(CharacterElement* c) = 0;
	virtual bool addPassenger(CharacterElement* c) = 0;
	virtual bool removePassenger(CharacterElement* c) = 0;
	virtual void messageTileCollision() = 0;
	virtual void setLevel(Level* l) { level = l; }
	// Into a level at a position (a plain move within its own level); a null level leaves
	// it in none.
	virtual void setLevel(Level* l, OvGUI::Vector2d position);
	virtual OvGUI::Vector2d getMarkerArrowPos() { return pos + OvGUI::Vector2d(0, -72); }
	virtual void setFacingDirection(int d) { facingDirection = d; }
	virtual void faceDirection(OvGUI::Vector2d v);
	virtual int getFacingDirection() { return facingDirection; }
	virtual OvGUI::ConvexPolygons* getIntersectionPolysForCharToUse() { return nullptr; }
	virtual bool willBeDeletedSoon() { return false; }
	virtual void setDeleteMe() {}
	virtual void addReferencedByCharacter(CharacterElement* c);
	virtual void removeReferencedByCharacter(CharacterElement* c);
	virtual double getWalkAnimSpeedMult() = 0;
	virtual double getCharPieceOffsetY() = 0;
	virtual double getSpeed() = 0;
	virtual bool isMoving() = 0;
	virtual void goToPoint(int x, int y) = 0;
	virtual void getAwayFromPoint(int x, int y) = 0;
	// The display name in font 0, (1, 1, 1, 0.8), centred 20 pixels above the position.
	virtual void drawDisplayName(OvGUI::Window* window);

	Level* getLevel() const { return level; }
	GameSession* getGameWindow() const { return game; }
	size_t getNumReferencingCharacters() const { return referencingCharacters.size(); }
	// The markers pointing at this vehicle: a marker adds itself when it is pointed here and
	// takes itself out when it is deleted; a vehicle that goes tells them first, so no marker
	// is left holding it.
	void addMissionMarker(ElementMarker* marker);
	void removeMissionMarker(ElementMarker* marker);
	std::list<ElementMarker*> const& getMissionMarkers() const { return missionMarkers; }

protected:
	GameSession* game;          // not owned
	Level* level = nullptr;    // not owned
	Quadtree* quadtree = nullptr; // not owned
	OvGUI::Vector2d pos{0, 0};
	int facingDirection = 4;
	str name;
	str displayName = "Vehicle";
	std::list<CharacterElement*> referencingCharacters; // not owned
	std::list<ElementMarker*> missionMarkers;           // not owned
	double diameter;
};
