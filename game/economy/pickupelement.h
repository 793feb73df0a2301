#pragma once

#include <memory>
#include <vector>

#include "game/levels/element.h"

namespace OvGUI {
class Sprite;
} // namespace OvGUI

class CharacterElement;
class GameSession;
class Inventory;
class Level;
class ElementMarker;

// Something lying on the ground of a level for the player to pick up: the base of item and
// money pick-ups (element type 8, colliding with nothing). It holds what both share: the
// place, the short hop of a dropped pick-up with its landing sound, a sparkle that flashes
// every few seconds, the target reticle while the player goes for it, vanishing unseen once
// its time is up, and the lists of characters and mission markers that point at it, so that
// none of them is left pointing at it once it is gone.
//
// A pick-up belongs to its level's element engine once placed (PickUpManager places it). It
// leaves when its delete flag is set: picked up, vanished or deleted by a script; the engine
// then calls removeAllReferencesToSelf and deletes it. Pick-ups are not saved.
class PickUpElement : public Element {
public:
	// The hop: an upward speed of 150..250 units per second from a height of 25..35 units,
	// pulled down at 2000 units per second squared, never faster than 1000 either way.
	static constexpr double kFallPull = 2000.0;
	static constexpr double kMaxFallSpeed = 1000.0;
	// A sparkle grows and shrinks in 0.2 s each, turning 200 degrees a second, up to 23
	// units wide; the next one comes 4 to 7 s after it ended.
	static constexpr double kSparkleHalfTime = 0.2;
	static constexpr double kSparkleTurnSpeed = 200.0;
	static constexpr double kSparkleWidth = 23.0;

	// game may be null (no reticle, no landing sound, no vanishing and no clean-up in the
	// session).
	explicit PickUpElement(GameSession* game);
	// Lets go of the characters that target it and, as the engine may delete it without
	// asking (a level going away), of its mission markers, queued requests and name too.
	~PickUpElement() override;

	// ---- Element ----
	OvGUI::Vector2d getPos() override { return pos; }
	// Positions outside the quadtrees' square are refused.
	void setPos(OvGUI::Vector2d p) override;
	OvGUI::Vector2d getVel() override { return OvGUI::Vector2d(0, 0); }
	double getAngle() override { return 0.0; }
	bool isDrawnElsewhere() override { return false; }
	double getBiggerDim() override;
	int getElementType() override { return kElementPickUp; }
	int getIntersectionType() override { return kIntersectNone; }
	void intersectAndAddToList(Element*, std::list<IntersectedElements*>&) override {}
	void doReaction(Element*, OvGUI::Vector2d) override {}
	OvGUI::ConvexPolygons* getIntersectionPolys() override { return nullptr; }
	OvGUI::ConvexPolygons* getOuterMouseOverPolys() override { return nullptr; }
	OvGUI::ConvexPolygons* getHighlightMouseOverPolys() override { return nullptr; }
	double getDiameter() override;
	double getRadius() override { return getDiameter() / 2; }
	bool getDeleteMe() override { return deleteMe; }
	// Characters, mission markers, queued state requests, the game window and the pick-up
	// manager all forget the pick-up.
	void removeAllReferencesToSelf() override;
	bool isHighlightable() override;
	bool isPlayersTarget() override;
	bool isHighlighted() override;
	// Pick-ups keep falling and sparkling while the game is frozen.
	bool ignoreFreeze() override { return true; }
	// Vanishing, the hop and the sparkle, on the frame time.
	void update() override;
	// Nothing once marked for deletion; else the reticle (under the look), the look, the
	// sparkle, and the mouse-over areas in the collision view.
	void draw(OvGUI::Window* window) override;
	void setQuadtree(Quadtree* node) override { quadtree = node; }
	Quadtree* getQuadtree() override { return quadtree; }

	// ---- what the kinds answer ----
	virtual str getDisplayName() = 0;
	// Asks each character that targets the pick-up to drop it, then the game window.
	virtual void removeCharacterReferencesToSelf();
	// 4 to 7 seconds.
	virtual double generateSparklePeriod();
	virtual bool canAutoDelete() = 0;
	virtual int getReticleWidth() = 0;
	virtual int getReticleHeight() = 0;
	virtual double getReticleAngle() = 0;
	virtual int getReticleNumIcons() = 0;
	virtual int getReticleOffsetX() = 0;
	virtual int getReticleOffsetY() = 0;
	virtual int getSparkleOffsetX() = 0;
	virtual int getSparkleOffsetY() = 0;
	// May replace the landing sound's name (preset "dropitem") and volume factor (1.0).
	virtual void getDropSound(str& name, float& volumeFactor) = 0;
	// Where a mission marker's arrow points: 12 units above the position.
	virtual OvGUI::Vector2d getMarkerArrowPos();
	virtual bool willBeDeletedSoon() { return deleteMe; }
	virtual void setDeleteMe() { deleteMe = true; }
	virtual void addToInventory(Inventory* inventory) = 0;
	virtual void playPickUpSound() = 0;
	// The look, fallHeight units above the position.
	virtual void drawSubClass(OvGUI::Window* window) = 0;

	// ---- the rest ----
	void setLevel(Level* l) { level = l; }
	Level* getLevel() const { return level; }
	// Starts the hop (PickUpManager, right after placing).
	void startFall();
	bool isFalling() const { return falling; }
	double getFallVelocity() const { return fallVelocity; }
	double getFallHeight() const { return fallHeight; }
	double getAutoDeleteTime() const { return autoDeleteTime; }
	GameSession* getGameWindow() const { return gameWindow; }

	// A character's walk that targets the pick-up adds itself, and takes itself out (the
	// first entry) when it drops the target; a character may be listed more than once.
	void addReferencedByCharacter(CharacterElement* character);
	void removeReferencedByCharacter(CharacterElement* character);
	std::vector<CharacterElement*> const& getReferencingCharacters() const
	{
		return referencingCharacters;
	}
	// The markers pointing at this pick-up: a marker adds itself when it is pointed here and
	// takes itself out when it is deleted.
	void addMissionMarker(ElementMarker* marker);
	void removeMissionMarker(ElementMarker* marker);
	std::vector<ElementMarker*> const& getMissionMarkers() const { return missionMarkers; }

	// The sparkle's state (see update).
	OvGUI::Sprite* getSparkleSprite() const { return sparkleSprite.get(); }
	bool isSparkleVisible() const { return sparkleVisible; }
	double getSparkleScale() const { return sparkleScale; }
	double getSparkleWidth() const { return sparkleWidth; }
	double getSparkleAngle() const { return sparkleAngle; }
	double getSparklePeriod() const { return sparklePeriod; }

protected:
	// Tells every marker, last first, that this pick-up is going.
	void removeAllMarkers();
	// The position truncated toward zero plus a local extent, saturated to the int range.
	static int truncatedPlus(double position, int local);
	// Toward zero, saturated to the int range; NaN gives 0.
	static int saturated(double v);

	GameSession* gameWindow; // not owned; may be null
	OvGUI::Vector2d pos{0, 0};
	Level* level = nullptr; // not owned
	double autoDeleteTime = 0.0;
	bool deleteMe = false;
	bool falling = false;
	double fallVelocity = 0.0;
	double fallHeight = 0.0;
	std::unique_ptr<OvGUI::Sprite> sparkleSprite;
	double sparkleAngle = 0.0;
	double sparkleWidth = 0.0;
	double sparklePeriod = 0.0;
	double sparkleScale = 0.0;
	bool sparkleVisible = false;
	bool sparkleGrowing = false;
	double sparkleTimer = 0.0;
	std::vector<CharacterElement*> referencingCharacters; // not owned
	std::vector<ElementMarker*> missionMarkers;           // not owned

private:
	void updateFall();
	void updateSparkle();
	void playLandingSound();

	Quadtree* quadtree = nullptr; // not owned
};
