#pragma once

#include <map>
#include <memory>
#include <vector>

#include "game/economy/vehicleelement.h"

namespace OvGUI {
class ConvexPolygons;
class Sprite;
} // namespace OvGUI

class CharacterPiece;
class CharacterPieceDef;
class HorseElementBehind;
class Pathfinder;

// The rideable horse, the one kind of vehicle. Its quality fixes its value, prices, speed
// and the pace of its animations:
//
//   quality  key          display key             value  speed   walk-animation factor
//   0        terrible     horsedealer_quality1       15  169.0   1.3
//   1        poor         horsedealer_quality2       60  191.75  1.475
//   2        average      horsedealer_quality3      240  214.5   1.65
//   3        good         horsedealer_quality4      960  237.25  1.825
//   4        excellent    horsedealer_quality5     3840  260.0   2.0
//   other    No Quality   "No Quality" (literal)      0  130.0   1.0
//
// It has an owner (none at a dealer or when free), a dealer pen number (-1 for none), the
// buyable and sellable flags, its colours and optional saddle, bridle and mane, and one
// rider, the driver.
//
// Its body is a stack of character pieces (the body's back and front, the back and front
// legs and the tail, coloured like the body; the mane and tail in the hair colour; the
// bridle, saddle and stirrups in the tack colours), drawn in two halves: the pieces whose
// current frame has a priority up to 549 by the rear-half proxy (HorseElementBehind) at a
// slightly smaller depth key, the others by the horse itself with the rider slotted in at
// the rider priority of the facing. So a character standing at the flank comes between them.
//
// Unridden, it stands, wanders a little now and then, trots clear of fights closer than 100
// and walks where it is sent (at most 10 s on one path). Ridden, it does nothing by itself:
// the rider moves and turns it and plays the riding animations on both.
class HorseElement : public VehicleElement {
public:
	explicit HorseElement(GameSession* game);
	~HorseElement() override;

	// ---- Element ----
	// Unless movement is locked.
	void setPos(OvGUI::Vector2d p) override;
	bool isDrawnElsewhere() override { return hasDriver(); }
	bool isUpdatedElsewhere() override { return hasDriver(); }
	int getExtentX1() override;
	int getExtentX2() override;
	int getExtentY1() override;
	int getExtentY2() override;
	// None while ridden.
	OvGUI::ConvexPolygons* getIntersectionPolys() override;
	OvGUI::ConvexPolygons* getInnerMouseOverPolys() override { return innerPolys.get(); }
	OvGUI::ConvexPolygons* getOuterMouseOverPolys() override { return outerPolys.get(); }
	OvGUI::ConvexPolygons* getHighlightMouseOverPolys() override { return highlightPolys.get(); }
	str getMouseOverText() override;
	bool isHighlightable() override;
	bool ignoreFreeze() override;
	// The front half's key: the ground y plus 5 facing sideways, 13 on the down diagonals,
	// 10 facing up or down, 12 on the up diagonals. A rider takes it as its own.
	double getDrawPointY() override;
	// The timers, the AI step, then the pieces' and shadows' animations.
	void update() override;
	// The front half (with the rider), then the debug outlines.
	void draw(OvGUI::Window* window) override;

	// ---- VehicleElement ----
	int getMaxPassengers() override { return 0; }
	int getNumPassengers() override { return 0; }
	bool getDriverAllowed() override { return true; }
	bool hasDriver() override { return driver != nullptr; }
	CharacterElement* getDriver() override { return driver; }
	bool addDriver(CharacterElement* c) override;
	// When c is the driver it dismounts: true; anyone else: false and nothing happens.
	bool removeDriver(CharacterElement* c) override;
	bool addPassenger(CharacterElement*) override { return false; }
	bool removePassenger(CharacterElement*) override { return false; }
	void messageTileCollision() override;
	void setLevel(Level* l) override;
	void setLevel(Level* l, OvGUI::Vector2d position) override;
	OvGUI::ConvexPolygons* getIntersectionPolysForCharToUse() override
	{
		return intersectionPolys.get();
	}
	double getWalkAnimSpeedMult() override { return walkAnimSpeedMult; }
	double getCharPieceOffsetY() override { return -35.0; }
	double getSpeed() override { return speed; }
	bool isMoving() override { return moving; }
	void goToPoint(int x, int y) override;
	void getAwayFromPoint(int x, int y) override;

	// ---- horse ----
	virtual void setLockMovement(bool l) { lockMovement = l; }
	virtual bool getLockMovement() { return lockMovement; }
	virtual void setOwner(CharacterElement* c) { owner = c; }
	virtual CharacterElement* getOwner() { return owner; }
	virtual void setDealerNum(int n) { dealerNum = n; }
	virtual int getDealerNum() { return dealerNum; }
	virtual void setWalkAreaLimit(bool on, double x1, double y1, double x2, double y2);
	// Also sets the speed and the walk-animation factor from the table above.
	virtual void setQuality(int q);
	virtual int getQuality() { return quality; }
	virtual bool getBuyable() { return buyable; }
	virtual void setBuyable(bool b) { buyable = b; }
	virtual bool getSellable() { return sellable; }
	virtual void setSellable(bool s) { sellable = s; }
	virtual str getQualityString() { return qualityTypeToString(quality); }
	virtual str getQualityDisplayString() { return qualityTypeToDisplayString(quality); }
	virtual int getValue() { return qualityValue(quality); }
	virtual int getBuyPrice();
	virtual int getSellPrice();
	virtual void setBodyColour(float r, float g, float b, float a);
	virtual void setBridleColour(float r, float g, float b, float a);
	virtual void setSaddleColour(float r, float g, float b, float a);
	virtual void setHairColour(float r, float g, float b, float a);
	// The saddle's colour, then the bridle's.
	virtual void setTrappingsColour(float r, float g, float b, float a);
	// Adding or removing the pieces only when the flag changes.
	virtual void setHasSaddle(bool on);
	virtual void setHasBridle(bool on);
	virtual void setHasMane(bool on);
	virtual bool isAnimationVisible();
	// Called instead of update while the game is frozen: the stand when nothing shows.
	virtual void ensureVisibleCharacterPieces();
	virtual void drawHighlightedInfo(OvGUI::Window*) {}

	// ---- pieces ----
	CharacterPiece* addHorsePiece(str name, float r, float g, float b, float a);
	CharacterPiece* addHorsePiece(CharacterPieceDef* def, float r, float g, float b, float a);
	// The first piece of that definition (or name) goes; nothing when there is none.
	void removeHorsePiece(str name);
	void removeHorsePiece(CharacterPieceDef* def);
	// Colours the first piece of the name; an absent piece is skipped.
	void setHorsePieceColour(str name, float r, float g, float b, float a);
	// Plays the type on every piece.
	void playCharAnimType(int type, bool mirror, double speed);
	// The same, then on the driver's pieces (its current type becomes the type).
	void playDriverAndHorseAnimType(int type, bool mirror, double speed);
	std::vector<CharacterPiece*> const& getPieces() const { return pieces; }
	// The name a piece was added under; "" for a piece not of this horse.
	str getPieceName(CharacterPiece const* piece) const;

	// ---- drawing ----
	// Into non-decreasing priority order, when it is not already.
	void sortCharPieces();
	// The pieces of priority up to 549, 35 above the ground point.
	void drawBehindPieces(OvGUI::Window* window);
	// The pieces of priority 550 and up, with the driver drawn before the first piece whose
	// priority reaches the rider priority of the facing (after all of them when none does).
	void drawInfrontPieces(OvGUI::Window* window);
	// The shadow of the facing.
	void drawShadowSprite(OvGUI::Window* window);
	// The target reticle, when the horse or its rider is the player's target.
	void drawReticle(OvGUI::Window* window);
	// 1400 facing sideways or up-diagonally, 1300 down-diagonally or up, 1200 down; 0 else.
	static int getRiderPriority(int facing);
	struct ReticleShape {
		int width, height;
		double tilt;
		OvGUI::Vector2d offset;
		double rotationalVel;
	};
	static ReticleShape getReticleShape(int facing);

	// ---- movement ----
	// Plays the stand of the facing (a last hoof step when a trot ends here).
	void playStandAnimation(double speed);
	// Chooses the facing of dir at most every 0.15 s and plays its trot; hoof steps at 0.34
	// and 0.84 of the cycle and on a turn.
	void playTrotAnimation(OvGUI::Vector2d dir, double speed);
	// A hoof step on the ground under the horse, heard at the player's distance, no closer
	// than minInterval / walk-animation factor after the last.
	void playStepSound(double minInterval);
	// Gives up any walk and draws a new standing time.
	void resetAIVars();
	// Whether the horse's shape fits at p (nothing in no level; always without a shape).
	bool isFreePosition(OvGUI::Vector2d p);
	// Whether no static element lies on the segment to p.
	bool straightToPoint(OvGUI::Vector2d p);
	// Whether a path search reaches p.
	bool walkableEndNode(OvGUI::Vector2d p);
	Pathfinder* getPathfinder() const { return pathfinder.get(); }
	HorseElementBehind* getBehind() const { return behind; }
	// The proxy is going first: the horse lets go of it.
	void forgetBehind(HorseElementBehind* b);
	// A character is going first: as driver or owner it is let go of, without a sound.
	void forgetCharacter(CharacterElement* c);
	double getIdleWait() const { return idleWait; }
	double getIdleTimer() const { return idleTimer; }
	double getMoveTimer() const { return moveTimer; }
	double getStepTimer() const { return stepTimer; }
	double getCombatPeriod() const { return combatPeriod; }
	bool isTrotting() const { return trotting; }

	bool getHasSaddle() const { return hasSaddle; }
	bool getHasBridle() const { return hasBridle; }
	bool getHasMane() const { return hasMane; }
	bool isWalkAreaLimited() const { return walkAreaLimited; }
	void getWalkArea(double& x1, double& y1, double& x2, double& y2) const;
	int getTargetX() const { return targetX; }
	int getTargetY() const { return targetY; }
	// The four floats r, g, b, a of a colour group.
	float const* getBodyColour() const { return bodyColour; }
	float const* getBridleColour() const { return bridleColour; }
	float const* getSaddleColour() const { return saddleColour; }
	float const* getHairColour() const { return hairColour; }

	static str qualityTypeToString(int quality);
	static str qualityTypeToDisplayString(int quality);
	// A key of the table to its quality (exact case); anything else -1.
	static int qualityStringToType(str text);
	static int qualityValue(int quality);
	static int horseQualityToBuyPrice(int honour, int quality);

private:
	// The player character's honour, 1 without one.
	int priceHonour();
	void updateAI();
	void reactToCombat();
	void doAIPathfinder();
	// The animation type of a group (stand or trot, with or without rider) for the facing,
	// and whether it is mirrored; false for a facing outside 0..7.
	bool facingAnim(bool trot, int facing, int& type, bool& mirror);
	void playFacingAnim(bool trot, int facing, double speed);
	CharacterPiece* findPiece(str name) const;

	HorseElementBehind* behind = nullptr; // owned while in no level, else by its level
	CharacterElement* driver = nullptr; // not owned
	CharacterElement* owner = nullptr;  // not owned
	int dealerNum = -1;
	double facingTimer = 1000.0;
	int quality = -1;
	double speed = 100.0;
	bool buyable = true;
	bool sellable = true;
	bool moving = false;
	int targetX = 0;
	int targetY = 0;
	std::unique_ptr<Pathfinder> pathfinder;
	double moveTimer = 0.0;
	double idleTimer = 0.0;
	double idleWait = 0.0;
	double combatTimer = 0.0;
	double combatPeriod = 0.0;
	bool walkAreaLimited = false;
	double walkAreaX1 = 0;
	double walkAreaY1 = 0;
	double walkAreaX2 = 0;
	double walkAreaY2 = 0;
	bool lockMovement = false;
	double walkAnimSpeedMult = 1.0;
	double standAnimSpeed = 1.0;
	bool trotting = false;
	double lastTrotTimePos = 0.0;
	double stepTimer = 0.0;
	bool hasSaddle = false;
	bool hasBridle = false;
	bool hasMane = false;
	float bodyColour[4] = {1, 1, 1, 1};
	float bridleColour[4] = {1, 1, 1, 1};
	float saddleColour[4] = {1, 1, 1, 1};
	float hairColour[4] = {1, 1, 1, 1};
	std::unique_ptr<OvGUI::ConvexPolygons> intersectionPolys;
	std::unique_ptr<OvGUI::ConvexPolygons> highlightPolys;
	std::unique_ptr<OvGUI::ConvexPolygons> outerPolys;
	std::unique_ptr<OvGUI::ConvexPolygons> innerPolys;
	std::vector<CharacterPiece*> pieces; // owned
	// The name each piece was added under, so that pieces whose definition is missing are
	// still told apart.
	std::map<CharacterPiece const*, str> pieceNames;
	std::unique_ptr<OvGUI::Sprite> shadowLeft;
	std::unique_ptr<OvGUI::Sprite> shadowLeftUp;
	std::unique_ptr<OvGUI::Sprite> shadowUp;
};
