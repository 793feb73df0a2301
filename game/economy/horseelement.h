#pragma once

#include <memory>

#include "game/economy/vehicleelement.h"

namespace OvGUI {
class ConvexPolygons;
} // namespace OvGUI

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
class HorseElement : public VehicleElement {
public:
	explicit HorseElement(GameWindow* game);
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
	bool ignoreFreeze() override { return false; }
	void update() override;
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
	virtual void setHasSaddle(bool on) { hasSaddle = on; }
	virtual void setHasBridle(bool on) { hasBridle = on; }
	virtual void setHasMane(bool on) { hasMane = on; }
	virtual bool isAnimationVisible();
	// Called instead of update while the game is frozen.
	virtual void ensureVisibleCharacterPieces();
	// The rider's riding animation type, played on the horse's own layers once the horse
	// has them; until then the horse shows no body.
	virtual void playCharAnimType(int, bool, double) {}
	virtual void drawHighlightedInfo(OvGUI::Window*) {}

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
	double idleWait = 0.0;
	double combatPeriod = 0.0;
	bool walkAreaLimited = false;
	double walkAreaX1 = 0;
	double walkAreaY1 = 0;
	double walkAreaX2 = 0;
	double walkAreaY2 = 0;
	bool lockMovement = false;
	double walkAnimSpeedMult = 1.0;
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
};
