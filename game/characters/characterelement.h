#pragma once

#include <memory>
#include <vector>

#include "base/str.h"
#include "game/levels/element.h"
#include "toolkit/core/listener.h"
#include "toolkit/geometry/vector2d.h"

namespace OvGUI {
class ConvexPolygons;
class Sprite;
class Window;
class XmlElement;
} // namespace OvGUI

class CharacterChangeTrackers;
class CharacterGoals;
class CharacterPiece;
class CharacterPieceDef;
class CharacterManager;
class CharacterState;
class ClickObjectElement;
class DoorElement;
class GameSession;
class HorseElement;
class Level;
class StoryMission;
class ElementMarker;
class PickUpElement;
class StateDead;
class StateIdle;
class StateSitting;
class StateWalking;
class StateFighting;
class StateUndefendedAttack;
class StateWalkThroughDoor;
class TScript;
class VehicleElement;
class ItemType;
class StatsCalculator;
class Weapon;

// Every person of the game: the player's hero, companions, townsfolk, soldiers and enemies
// are all this one class, told apart by the player flag, their name (the key of their
// scripts) and their state. A character stands in one level at a time (filed in layer 6 of
// the level's element engine, which then owns it), passes through doors (the door holds it
// meanwhile), or stands nowhere (the character manager owns it then).
//
// Its behaviour is a state machine: exactly one CharacterState is active, and every change
// goes through the global request queue (StateMessages). Back references are kept in pairs:
// a state of another character that points at this one is listed here, so that whoever
// removes this character can make those states let go first.
//
// Main thread only.
class CharacterElement : public Element, public OvGUI::Listener {
public:
	// Stats of a new character (melee, defence, honour, ranged).
	static constexpr int kDefaultMeleeAttack = 4;
	static constexpr int kDefaultDefence = 4;
	static constexpr int kDefaultHonour = 2;
	static constexpr int kDefaultRangedAttack = 4;
	static constexpr int kDefaultHitPoints = 100;
	static constexpr double kDefaultWalkSpeed = 70.0;
	static constexpr double kDefaultRangedAttackDist = 250.0;
	// The layer of a level's element engine that characters stand in.
	static constexpr int kCharacterLayer = 6;
	// Danger distance of an enemy without a ranged weapon; with one, its ranged attack
	// distance plus kRangedDangerMargin.
	static constexpr double kDangerDistance = 300.0;
	static constexpr double kRangedDangerMargin = 50.0;
	// A fighter with both weapons prefers its loaded firearm beyond this distance.
	static constexpr double kSwitchWeaponDistance = 130.0;
	// getDistanceToCharacter between characters that do not share a level.
	static constexpr double kFarAway = 10000000.0;

	// The last order given (getLastOrder), whether or not its walk has started: its kind (a
	// WalkKind, -1 before any), its point and the identity of its target (compared only,
	// never followed).
	struct Order {
		int kind = -1;
		double x = 0;
		double y = 0;
		void const* target = nullptr;
	};

	// Idle, in no level, 100 of 100 hit points, facing down, walking at 70. window is where
	// its pictures draw (may be null outside a session).
	explicit CharacterElement(OvGUI::Window* window);
	// Deletes the state, trackers, weapons and outlines, and lets go of every pair of back
	// references. The owner calls removeAllReferencesToSelf (or the variant without the
	// manager) first: the destructor unregisters from no manager.
	~CharacterElement() override;

	// ---- Element ----
	str getDebugName() override { return name; }
	OvGUI::Vector2d getPos() override { return pos; }
	// A new position is re-filed in the level's quadtree and moves a ridden vehicle along;
	// the same position, or one outside the level square (validPos), changes nothing.
	void setPos(OvGUI::Vector2d p) override;
	// Always (0, 0): the movement a character made is its effective velocity.
	OvGUI::Vector2d getVel() override { return OvGUI::Vector2d(0, 0); }
	double getAngle() override { return 0; }
	double getWidth() override { return 100; }
	double getHeight() override { return 100; }
	bool isDrawnElsewhere() override { return false; }
	bool isUpdatedElsewhere() override { return inWatchManager; }
	bool setInWatchManager(bool b) override
	{
		inWatchManager = b;
		return true;
	}
	void setWatchUpdated(bool b) override { watchUpdated = b; }
	bool getWatchUpdated() override { return watchUpdated; }
	// x - 62, x + 62, y - 100, y + 57, truncated toward zero.
	int getExtentX1() override;
	int getExtentX2() override;
	int getExtentY1() override;
	int getExtentY2() override;
	double getBiggerDim() override { return 100; }
	int getElementType() override { return kElementCharacter; }
	int getIntersectionType() override { return kIntersectMoving; }
	// Records a pair with a tile, character, door, click object or chair that intersects,
	// and one with a vehicle unless this character drives it; the character always reacts
	// (characterelement_motion.cpp).
	void intersectAndAddToList(Element* other, std::list<IntersectedElements*>& out) override;
	// Pushed out of scenery (and the walk told of it); between characters and against
	// vehicles the walkers sidestep, give way or push apart by the rules of the reactions
	// below.
	void doReaction(Element* other, OvGUI::Vector2d push) override;
	// None while the active state takes no part in collisions; the vehicle's shape for a
	// rider while riding; else the character's own.
	OvGUI::ConvexPolygons* getIntersectionPolys() override;
	// The vehicle's areas while riding, else the character's own.
	OvGUI::ConvexPolygons* getInnerMouseOverPolys() override;
	OvGUI::ConvexPolygons* getOuterMouseOverPolys() override;
	OvGUI::ConvexPolygons* getHighlightMouseOverPolys() override;
	// False while the bubble manager shows a bubble of this character.
	bool showMouseOverText() override;
	str getMouseOverText() override { return getDisplayName(); }
	void setQuadtree(Quadtree* node) override { quadtree = node; }
	Quadtree* getQuadtree() override { return quadtree; }
	double getDiameter() override { return diameter; }
	double getRadius() override { return getDiameter() / 2; }
	bool getDeleteMe() override { return deleteMe; }
	// removeAllReferencesToSelfExceptCharacterManager, then the character manager forgets it.
	void removeAllReferencesToSelf() override;
	// Dead: 50 above its feet (behind those standing near); else its feet.
	double getDrawPointY() override;
	// Never the player nor the dead; otherwise as the session's freeze allows
	// (GameWindow::freezeAllowHighlightCharacter).
	bool isHighlightable() override;
	bool isPlayersTarget() override;
	bool isHighlighted() override;
	bool ignoreFreeze() override { return ignoreFreezeCount > 0; }
	// One frame: clocks, goals, flight from fights, facing and chat controllers, low-health
	// grace, death test, weapons, the queued state requests around the active state's
	// update, the AI coroutine, the body and the ridden vehicle.
	void update() override;
	// A rider is drawn by its horse (between the horse's own layers); otherwise
	// drawCharacter.
	void draw(OvGUI::Window* w) override;

	// ---- session ----
	virtual void setGameWindow(GameSession* g) { gameWindow = g; }
	virtual GameSession* getGameWindow() { return gameWindow; }
	// The roster that files the character (CharacterManager::addCharacter sets it), told
	// when the character leaves the world; the game window's manager is the same one.
	void setCharacterManager(CharacterManager* m) { characterManager = m; }
	CharacterManager* getCharacterManager() const { return characterManager; }
	OvGUI::Window* getWindow() const { return window; }

	// ---- level and door ----
	// Leaves any door; in its own level only moves (setPos); otherwise leaves its quadtree
	// cell and, with a level, is filed in layer 6 of the level's engine at pos (at its old
	// position when pos lies outside the level square).
	void setLevel(Level* level, OvGUI::Vector2d pos);
	// Leaves its level (and quadtree cell) or other door, then stands in the door at pos.
	void setInDoor(DoorElement* door, OvGUI::Vector2d pos);
	// Null while inside a door or unplaced.
	Level* getLevel() const { return level; }
	DoorElement* getInDoor() const { return inDoor; }
	// getLevel(), or the level of the door it is in, else null.
	Level* getFunctionalLevel() const;
	// Where the camera centres: 25 above the feet while riding, 5 above otherwise.
	virtual OvGUI::Vector2d getCameraFollowPos();
	OvGUI::Vector2d getEffectiveVel() const { return effectiveVel; }
	// Also keeps previousEffectiveVel (a component above 0.001 in magnitude).
	void setEffectiveVel(OvGUI::Vector2d v);

	// ---- names ----
	str getName() const { return name; }
	void setName(str n) { name = n; }
	void setDisplayName(str n);
	void setOverrideDisplayName(bool on, str n);
	// The override when on, else the display name when set, else the "woman" or "man" text
	// of the string table.
	str getDisplayName();
	bool isPlayer() const { return player; }
	void setPlayer(bool p) { player = p; }
	virtual void setWoman(bool w) { woman = w; }
	virtual bool isWoman() { return woman; }

	// ---- movement ----
	// The ridden vehicle's speed while riding, else walkSpeed.
	virtual double getWalkSpeed();
	// Also sets the walk animation rate, (s - 60) / 96 + 1.
	virtual void setWalkSpeed(double s);
	double getWalkAnimSpeed() const { return walkAnimSpeed; }
	static double getDefaultWalkSpeed() { return kDefaultWalkSpeed; }
	static double getDefaultRangedAttackDist() { return kDefaultRangedAttackDist; }
	// The horse or vehicle it rides or owns.
	virtual VehicleElement* getDrivingVehicle() { return drivingVehicle; }
	virtual HorseElement* getOwnedHorse() { return ownedHorse; }
	// Stores the vehicle; with one, the character moves to it and takes its facing.
	void setDrivingVehicle(VehicleElement* v);
	// A ridden vehicle drops this driver.
	void removeFromVehicle();
	// The previous horse loses its owner, the new one (if any) is owned by this character.
	virtual void setOwnedHorse(HorseElement* h);
	// Movement actually made in the last frame; previousEffectiveVel keeps the last one with
	// a component above 0.001 in magnitude.
	OvGUI::Vector2d getPreviousEffectiveVel() const { return previousEffectiveVel; }
	OvGUI::Vector2d getNextPathPos() const { return nextPathPos; }
	void setNextPathPos(OvGUI::Vector2d p) { nextPathPos = p; }
	bool getHasBreadcrumbToPos() const { return hasBreadcrumbToPos; }
	// The point set, else getPos().
	OvGUI::Vector2d getBreadcrumbToPos();
	void setBreadcrumbToPos(OvGUI::Vector2d p);
	// Circle the character must stay in.
	void setContainZone(bool on, double x, double y, double radius);
	bool getContainZoneOn() const { return containZoneOn; }
	double getContainZoneX() const { return containZoneX; }
	double getContainZoneY() const { return containZoneY; }
	double getContainZoneRadius() const { return containZoneRadius; }
	// The zone is on and p lies farther than the radius (inner: 0.7 x the radius) from its
	// centre.
	bool isOutsideContainZone(OvGUI::Vector2d p) const;
	bool isOutsideInnerContainZone(OvGUI::Vector2d p) const;
	// False in no level; true without a collision shape; else whether the character placed
	// at p would touch nothing of its level.
	virtual bool isFreePosition(OvGUI::Vector2d p);
	// Walks to a free spot 150 to 250 from (x, y), within 15 degrees of straight away from
	// it; nothing from 150 or more away or when 5 tries find no free spot.
	virtual void getAwayFromPoint(double x, double y);
	// False in no level or not in other's level; else the line between them crosses no
	// static obstacle (see-through ones not counting).
	bool lineOfSightTo(CharacterElement* other);
	// The active state is the walking state.
	bool isPathfinding();
	// Forwarded to the walking state; nothing in any other state.
	void hesitatePathfinding(double seconds);
	void pathfinderSkipPos(OvGUI::Vector2d p);
	// Walking, and not waiting to give way.
	bool isMovingOnPath();
	// Distance at which a talk walk stops: 25 for each of the two on foot, 50 for each
	// riding (other may be null: this character's share alone).
	double getTalkDistance(CharacterElement* other);
	// Sidestepping a standing element (pushOtherToo: both give way by half) and two walkers
	// meeting; push separates this character from the other.
	void reactWeMoveOtherElemNot(OvGUI::Vector2d push, Element* other);
	void reactWeMoveOtherElemNotPushOtherToo(OvGUI::Vector2d push, Element* other);
	void reactWeMoveOtherElemNotHelper(OvGUI::Vector2d push, Element* other, bool pushOtherToo);
	void reactBothCharsMove(OvGUI::Vector2d push, CharacterElement* other);
	bool getSidestepSide() const { return sidestepSide; }
	double getSidestepChoiceTime() const { return sidestepChoiceTime; }

	// ---- facing (eight directions clockwise from the right, -1 none) ----
	int getFacingDirection() const { return facingDirection; }
	// Stores it and passes it to a ridden vehicle.
	void setFacingDirection(int d);
	// The sector of v's angle; the zero vector gives 0.
	static int getDirectionFromVector(OvGUI::Vector2d v);
	// The same sectors for an angle in degrees (any value).
	static int getFacingForAngle(double degrees);
	// 0 within 0.1 of the position, else the direction of p from the position.
	int getDirectionTo(OvGUI::Vector2d p);
	void faceDirection(OvGUI::Vector2d v);
	// Faces c when c's functional level is this character's level.
	void faceCharacter(CharacterElement* c);
	void setMissionFaceCharacter(StoryMission* m, CharacterElement* c);
	void setMissionFaceDirection(StoryMission* m, OvGUI::Vector2d v);
	void setMissionFaceNone(StoryMission* m);
	void setBaseFaceCharacter(CharacterElement* c);
	void setBaseFaceDirection(OvGUI::Vector2d v);
	void setBaseFaceNone();
	CharacterElement* getMissionFaceCharacter() const { return missionFaceCharacter; }
	int getMissionFaceDirection() const { return missionFaceDirection; }
	CharacterElement* getBaseFaceCharacter() const { return baseFaceCharacter; }
	int getBaseFaceDirection() const { return baseFaceDirection; }
	// Clears the mission and base facing that point at c.
	void removeAllFaceReferencesFor(CharacterElement* c);
	// Removes the first entry that is c.
	void removeReferencedByFaceCharacter(CharacterElement* c);
	std::vector<CharacterElement*> const& getReferencedByFaceCharacters() const
	{
		return referencedByFaceCharacters;
	}
	// Face the player this frame (at once too, when there is a player).
	void setOneFrameFacePlayer();
	// Face the player and stand this frame instead of walking.
	void setOneFrameWalkButFacePlayerInstead();
	// Every frame: drops a mission facing whose mission ended; while idle, faces by the
	// player, the chat partner, the mission facing and the base facing, in that order.
	virtual void updateFacingController();

	// ---- chat ----
	void setMissionChatString(StoryMission* m, str text);
	void setMissionChatFunction(StoryMission* m, str fn);
	void setMissionChatNone(StoryMission* m);
	void setBaseChatString(str text);
	void setBaseChatFunction(str fn);
	void setBaseChatNone();
	// The mission's, else the base one, else "".
	str getChatString();
	str getChatFunction();
	bool getHasChatString();
	bool getHasChatFunction();
	// Every frame: drops a mission chat whose mission ended.
	virtual void updateMissionChatController();
	// This character has walked up to talk to other: marks a waiting talk of the pair as
	// occurred and, when the bubbles allow the pair to chat, starts other's chat.
	void talkActivate(CharacterElement* other);
	// Starts this character's chat with the partner when no chat script runs.
	void runChatScript(CharacterElement* partner);

	// ---- health and death ----
	int getHitPoints() const { return hitPoints; }
	int getMaxHitPoints() const { return maxHitPoints; }
	void setHitPoints(int hp) { hitPoints = hp; }
	void setMaxHitPoints(int hp) { maxHitPoints = hp; }
	// Damage from an attacker (null: a script). Nothing in no level (in a door included);
	// slow damage takes a share of the current hit points and never kills; the player's
	// low-health grace keeps it at 1 or more for 4 s unless forced. A kill: setDead, the
	// death cry, experience when the player killed; a hit with an attacker: the hurt cry.
	void takeDamage(CharacterElement* attacker, int amount, bool force);
	// Hit points -1, a die request, the markers go; a dying enemy drops its loot once
	// "missiontarbes6" is complete; the bubbles let go; a ridden vehicle drops it.
	void setDead();
	bool needHealth() const { return hitPoints < maxHitPoints; }
	// Up to the maximum; the surplus comes off the virtual damage (not below 0).
	void giveHealth(int amount);
	// Hit points = maximum x r, rounded; no virtual damage.
	void setHitPointsRatioFull(double r);
	// Hit points over maximum, 0..1.
	float getHitPointsRatioFull() const;
	void setSlowDamage(bool b) { slowDamage = b; }
	bool getSlowDamage() const { return slowDamage; }
	void setHasLootDrop(bool b) { hasLootDrop = b; }
	bool getHasLootDrop() const { return hasLootDrop; }
	void setAvoidFight(bool b) { avoidFight = b; }
	bool getAvoidFight() const { return avoidFight; }
	void setIgnoreAll(bool b) { ignoreAll = b; }
	bool getIgnoreAll() const { return ignoreAll; }
	bool getLowHealthGraceActive() const { return lowHealthGraceActive; }
	bool getLowHealthGraceUsed() const { return lowHealthGraceUsed; }
	double getLowHealthGraceTime() const { return lowHealthGraceTime; }
	bool getHitWhileRidingIdle() const { return hitWhileRidingIdle; }
	double getHitWhileRidingIdleTime() const { return hitWhileRidingIdleTime; }
	// Combat damage not yet turned into hit points.
	void addVirtualDamage(double amount) { virtualDamage += amount; }
	double getVirtualDamage() const { return virtualDamage; }
	// virtualDamage >= 20, or above the hit points without slow damage or the grace.
	bool isVirtualDamageOverThreshhold() const;
	// takeDamage of the virtual damage rounded up, then none left.
	void takeVirtualDamage(CharacterElement* attacker);
	// Seconds between flight checks of a character that avoids fights: 0.5..1.5.
	virtual double calcPeriodReactToCombat();

	// ---- stats ----
	// Marks the stats as calculated. The player's come from its equipment; another
	// character runs its calculator, or with persistent stats loads its record (or runs the
	// calculator and saves one).
	void calcStats();
	// The current stats, calculated first if they never were.
	int getMeleeAttack();
	int getDefence();
	int getHonour();
	int getRangedAttack();
	void setMeleeAttack(int v) { meleeAttack = v; }
	void setDefence(int v) { defence = v; }
	void setHonour(int v) { honour = v; }
	void setRangedAttack(int v) { rangedAttack = v; }
	int getBaseMeleeAttack() const { return baseMeleeAttack; }
	int getBaseDefence() const { return baseDefence; }
	int getBaseHonour() const { return baseHonour; }
	int getBaseRangedAttack() const { return baseRangedAttack; }
	void setBaseMeleeAttack(int v) { baseMeleeAttack = v; }
	void setBaseDefence(int v) { baseDefence = v; }
	void setBaseHonour(int v) { baseHonour = v; }
	void setBaseRangedAttack(int v) { baseRangedAttack = v; }
	bool getStatsEverCalculated() const { return statsEverCalculated; }
	// Deletes the old calculator, keeps the new one.
	void setStatsCalculator(StatsCalculator* c);
	StatsCalculator* getStatsCalculator() const { return statsCalculator.get(); }
	void setStatsAlwaysRecalc(bool b) { statsAlwaysRecalc = b; }
	bool getStatsAlwaysRecalc() const { return statsAlwaysRecalc; }
	void setStatsNeverRecalc(bool b) { statsNeverRecalc = b; }
	bool getStatsNeverRecalc() const { return statsNeverRecalc; }
	void setHasPersistentStats(bool b) { hasPersistentStats = b; }
	bool getHasPersistentStats() const { return hasPersistentStats; }
	// The base stats plus what the items add; walk speed 108, or 135 with "boot_tennis".
	void calcEquippedStats(std::vector<ItemType*> const& items, int& melee, int& defence,
		int& honour, int& ranged, double& walkSpeed);
	// calcEquippedStats into the current stats; for the player also the new combat level
	// and the walk speed.
	void setCalcEquippedStats(std::vector<ItemType*> const& items);
	void setSkinColour(float r, float g, float b, float a);
	void getSkinColour(float& r, float& g, float& b, float& a) const;
	void setAllowPermanentDeath(bool b) { allowPermanentDeath = b; }
	void setShadowAlpha(float a) { shadowAlpha = a; }
	float getShadowAlpha() const { return shadowAlpha; }
	OvGUI::Sprite* getShadowSprite() const { return shadowSprite.get(); }
	bool getAllowPermanentDeath() const { return allowPermanentDeath; }
	void setDeleteMe() { deleteMe = true; }

	// ---- weapons ----
	// Which of the two weapons is the active one (a plain store of the flag).
	virtual void setUsingMeleeWeapon(bool b) { usingMeleeWeapon = b; }
	virtual bool isUsingMeleeWeapon() { return usingMeleeWeapon; }
	virtual Weapon* getMeleeWeapon() { return meleeWeapon.get(); }
	virtual Weapon* getRangedWeapon() { return rangedWeapon.get(); }
	// The melee weapon while using melee, else the ranged one; either may be null.
	Weapon* getActiveWeapon();
	// Takes the weapon as the melee (ranged) weapon, removing the one before, then: when the
	// active kind has no weapon and the other kind has one, the other becomes active.
	void takeMeleeWeapon(Weapon* w);
	void takeRangedWeapon(Weapon* w);
	// Removes the weapon in the slot, then puts there a new weapon of the named item type
	// with its layer. A name no item type has is refused with a debug line and leaves the
	// slot empty: a weapon without an item type has no kind and no layers.
	virtual void setWeapon(std::unique_ptr<Weapon>& slot, str itemTypeName);
	// Takes the weapon's layer off and deletes it; nothing for an empty slot.
	virtual void removeWeapon(std::unique_ptr<Weapon>& slot);
	// setWeapon on the melee (ranged) slot, then the active-kind rule of takeMeleeWeapon.
	virtual void setMeleeWeapon(str itemTypeName);
	virtual void setRangedWeapon(str itemTypeName);
	// Removes the weapon; when it was the active kind and the other kind has one, that one
	// becomes active.
	virtual void removeMeleeWeapon();
	virtual void removeRangedWeapon();
	// Chooses the weapon against the opponent: locked to the ranged one while
	// lockRangedStill; otherwise (not for the player, and only with both weapons and an
	// opponent) melee gives way to a loaded firearm beyond 130 and the firearm to melee
	// when unloaded or nearer than 130. True when the active kind changed.
	virtual bool switchToOptimalWeapon(CharacterElement* opponent);
	// Draws or puts away the melee weapon when it is the one in use.
	virtual void drawMeleeWeapon(bool draw);
	void setRangedAttackDist(double d) { rangedAttackDist = d; }
	double getRangedAttackDist() const { return rangedAttackDist; }
	void setLockRangedStill(bool b) { lockRangedStill = b; }
	// The character shoots with its ranged weapon only from where it stands.
	bool getLockRangedStill() const { return lockRangedStill; }
	void setHasShoes(bool b) { hasShoes = b; }
	bool getHasShoes() const { return hasShoes; }
	// Last body animation asked for (0 none, 1 walk, 2 stand, 3 sit, 4 die, 5 en garde, 6, 7
	// aim) and the seconds since the body last switched to standing.
	int getAnimMode() const { return animMode; }
	double getTimeInAnimMode() const { return timeInAnimMode; }

	// ---- body layers (characterelement_draw.cpp) ----
	// A new layer in the character's window with the definition (may be null) and colour,
	// appended to the list; it plays nothing until the caller makes it.
	CharacterPiece* addCharacterPiece(CharacterPieceDef* def, float r, float g, float b, float a);
	CharacterPiece* addCharacterPiece(str name, float r, float g, float b, float a);
	// Deletes the first layer of that definition; nothing when there is none.
	void removeCharacterPiece(CharacterPieceDef* def);
	void removeCharacterPiece(str name);
	// Some layer has the definition of that name (a name of no definition: some layer has
	// none).
	bool hasCharacterPiece(str name);
	// Adds the layer in step with the body when it is missing (an existing one keeps its
	// colour), or removes it.
	void setHasCharacterPiece(str name, bool has, float r, float g, float b, float a);
	void clearCharacterPieces();
	virtual void updateCharacterPieces();
	// Reads every layer's definition name and colour; shows nothing.
	void outputCharacterPieces();
	std::vector<CharacterPiece*> const& getCharacterPieces() const { return characterPieces; }
	// The skin layers the equipment leaves bare: no arms under a shirt, no legs under pants
	// with boots.
	virtual void getNudeLayerNeeds(std::vector<ItemType*>& items, bool& needArms, bool& needLegs);
	virtual void updateCharacterNudeLayer(std::vector<ItemType*>& items);
	// Dressed previews: new layers (the caller's) standing left, mirrored, in the order the
	// priorities give.
	virtual void getCharacterPiecesIfEquip(OvGUI::Window* w, std::vector<ItemType*>& items,
		std::vector<CharacterPiece*>& out);
	virtual void drawStandDown(OvGUI::Window* w, std::vector<ItemType*>& items, int x, int y);
	virtual void drawCharacterPieces(std::vector<CharacterPiece*>& layers, int x, int y);
	// Shadow, target reticle, the layers in priority order, debug outlines, the state's own
	// drawing.
	virtual void drawCharacter(OvGUI::Window* w);
	// In the active level and overlapping the view (edges count); all on screen: strictly
	// inside it.
	virtual bool isOnScreen();
	virtual bool isAllOnScreen();
	// Hurt, or an enemy 600 or nearer.
	bool healthBarNeedsToBeShown();
	// Fixed points in level coordinates: the mouth (speech bubbles, hearts), the marker
	// arrow, and the rectangle bubbles keep clear of.
	OvGUI::Vector2d getMouthPosOffset();
	OvGUI::Vector2d getMouthPos();
	virtual OvGUI::Vector2d getMarkerArrowPos();
	virtual void getNoBubbleRect(double& x1, double& y1, double& x2, double& y2);

	// ---- body animation (characterelement_anim.cpp) ----
	// Plays the type on every layer.
	void playCharAnimType(int type, bool flipX, double speedMult);
	// The same, and on the ridden horse.
	void playDriverAndVehicleAnimType(int type, bool flipX, double speedMult);
	// A layer just added falls into step with the body's current animation.
	void matchCurrentAnimation(CharacterPiece* piece);
	// Some layer shows an animation.
	bool isAnimationVisible();
	virtual void playStandAnimation();
	// The facing of an angle in degrees (0..360, counter-clockwise from the right, so 90 is
	// up): 0 right, 1 down-right ... 7 up-right; each sector of 45 degrees includes its upper
	// bound.
	static int facingOfAngle(double angle);
	// Called every frame while moving: picks the facing and walk of the direction (at most
	// every 0.15 s), and asks for footsteps at the animation's footfalls.
	void playWalkAnimation(OvGUI::Vector2d direction, double speedMult);
	void playWalkAnimation(OvGUI::Vector2d direction);
	// Sits facing left or right (0 or 4); other facings keep the body's animation.
	void playSitAnimation(int facing);
	virtual void playDieAnimation();
	void playAimRifleAnimation();
	void playAimPistolAnimation();
	void playEnGardeAnimation();
	int getCurrentAnimType() const { return currentAnimType; }
	bool getWasWalking() const { return wasWalking; }

	// ---- particles and footsteps (characterelement_particles.cpp) ----
	// A grey puff with sparks at the body (raised: at a rider rather than its horse).
	void hitParticles(bool raised);
	// Six drops flung from the head.
	void sweatParticles();
	// One heart rising from the mouth, above the interface.
	void heartParticles();
	// 0 silent, 1 soft, 2 hard, 3 firm, 4 wood.
	int getTileSoundType();
	// One footstep when minInterval (shortened by a faster walk) has passed since the last.
	void playStepSound(double minInterval);
	double getStepSoundTime() const { return stepSoundTime; }

	// ---- enemies ----
	// Appends c unless listed already or the character itself.
	void addEnemyCharacter(CharacterElement* c);
	// Removes every occurrence of c.
	void removeEnemyCharacter(CharacterElement* c);
	// Listed and not dead.
	bool isEnemy(CharacterElement* c);
	bool hasLiveEnemy();
	int getNumLiveEnemies();
	// A live enemy at dist or less.
	bool closestEnemyCloserThan(double dist);
	// A live enemy E within E's danger distance: its ranged attack distance + 50 when it
	// carries a ranged weapon, else 300.
	bool closestEnemyCloserThanDanger();
	// Between the positions when both stand in the same level, else kFarAway.
	double getDistanceToCharacter(CharacterElement* other);
	// Empties the enemy list from the back, removing this character from each enemy's list.
	void clearEnemyCharacters();
	// A non-player character that does not ignore everything.
	bool activelyLookForTarget() const { return !player && !ignoreAll; }
	// An opponent with a free fight slot around it for this character, nearest first (while
	// fighting: the first occupant of its own slots); null and -1 when none.
	void findBestTargetSlot(CharacterElement*& target, int& slot);
	// Fight slot i around this character: pos + (100, 0), (65, 38), (0, 55), (-65, 38),
	// (-100, 0), (-65, -38), (0, -55), (65, -38); any other number gives slot 7's.
	OvGUI::Vector2d getSlotPos(int slot);
	// The nearest slot around this character that the seeker could take, or -1.
	int getClosestFreeSlot(CharacterElement* seeker);
	// Whether the seeker may still head for slot i around this character.
	bool isSlotFree(int slot, CharacterElement* seeker);
	// The fighting (2) or undefended-attack (4) state is active.
	bool isFighting();
	// The facing used in an exchange: while fighting, the slot its target stands in (a
	// ridden vehicle turns with it); else the current facing.
	int getFacingSlot();
	// The active weapon exists and is ranged.
	bool needLineOfSightForUndefended();
	// Within the undefended-attack distance and, for a ranged weapon, in sight.
	bool canDoUndefendedFromCurrentPos(CharacterElement* c);
	// Asked of a victim: whether the attacker may strike it without a sword exchange. Two
	// fencers fence, unless the victim lets that attacker strike (ignoreAttacker).
	bool allowUndefendedAttackFrom(CharacterElement* attacker);
	// Whether the player lets that attacker strike without fencing back; false for others.
	bool ignoreAttacker(CharacterElement* attacker);
	// A new initiative value 0..989 (the hero draws more often the more attackers he has).
	int generateRandAttackValue();
	// With a ranged active weapon its rangedAttackDist, with another weapon 70, without 150.
	double getUndefendedAttackDistance();
	bool withinUndefendedAttackDistance(CharacterElement* c);
	void addFightClickedOn() { ++fightClickedOn; }
	int getFightClickedOn() const { return fightClickedOn; }
	void setRandAttackValue(int v) { randAttackValue = v; }
	int getRandAttackValue() const { return randAttackValue; }
	// A 0.5 s pause after an undefended attack.
	void resetAfterUndefendedAttackDelay();
	bool getAfterUndefendedAttackDelay() const { return afterUndefendedAttackDelay; }
	std::vector<CharacterElement*> const& getEnemyCharacters() const { return enemyCharacters; }

	// ---- states ----
	// The active state's number.
	int getStateType();
	// The active state when it has that number, else null.
	StateIdle* getStateIdle();
	StateSitting* getStateSitting();
	StateWalking* getStateWalking();
	StateFighting* getStateFighting();
	StateUndefendedAttack* getStateUndefendedAttack();
	StateDead* getStateDead();
	StateWalkThroughDoor* getStateWalkThroughDoor();
	bool isDead();
	CharacterState* getActiveState() const { return activeState; }
	// Finishes and deletes the active state (a transition then sets the new one).
	void eraseActiveStateBeforeTransitionToOther();
	void setActiveState(CharacterState* s) { activeState = s; }
	// The active state's target, null without a state.
	virtual Element* getGenericTarget();
	// While walking through a door, that state's fade colour; otherwise all 0.
	void getFadeColour(float& r, float& g, float& b, float& a);
	// While the game is frozen: starts the standing animation when no layer shows one.
	virtual void ensureVisibleCharacterPieces();
	// The element engine's frozen-game hook (ElementEngine::setFrozenPiecesHook, installed by
	// the session): a character or a horse gets ensureVisibleCharacterPieces.
	static void keepPiecesVisible(Element* e);

	// ---- back references ----
	void addReferencedByStateCharacter(CharacterElement* c);
	// Removes the first entry that is c.
	void removeReferencedByStateCharacter(CharacterElement* c);
	// Asks the active state to drop every pointer to c.
	void removeAllStateReferencesFor(CharacterElement* c);
	// The states, then the mission and base facings (of others) that point at this character
	// let go, last listed first.
	void releaseStateAndFaceReferences();
	void addMissionMarker(ElementMarker* m);
	void removeMissionMarker(ElementMarker* m);
	// Empties the marker list from the back, telling each marker to forget this character.
	void removeAllMarkers();
	std::vector<ElementMarker*> const& getMissionMarkers() const { return missionMarkers; }
	// The active state's removeAllReferencesForPickUp / ForVehicle.
	void removeAllReferencesForPickUp(PickUpElement* p);
	void removeAllReferencesForVehicle(VehicleElement* v);
	std::vector<CharacterElement*> const& getReferencedByStateCharacters() const
	{
		return referencedByStateCharacters;
	}
	// Before the character leaves the world: the states and facings of others, its enemies,
	// its ridden vehicle and owned horse, the markers, queued requests, the combat engine,
	// its trackers, and with a game window the session, the camera, the bubbles and the
	// watch manager let go of it.
	void removeAllReferencesToSelfExceptCharacterManager();
	// Before the character manager moves it to another level or door: other states and the
	// combat engine let go of it, and its bubbles go.
	void changeLevelRemoveReferencesToSelf();

	// ---- orders ----
	// Each order does nothing for a dead character or one in no level (one in a door
	// included); otherwise it queues its walk request and is kept as the last order.
	// Walk to a point.
	void playerPathfindToPos(int x, int y);
	void pathfindToPos(double x, double y);
	void playerSetClickObjectTarget(ClickObjectElement* o);
	void setClickObjectTarget(ClickObjectElement* o);
	void playerSetDoorTarget(DoorElement* d);
	void setDoorTarget(DoorElement* d);
	// Fight: inside a fight, a click on a slot occupant makes it the target and tells the
	// combat engine (the answer to a concentration lapse); an undefended attack already
	// under way on c goes on while c is within reach; otherwise a fight walk.
	void playerSetFightTarget(CharacterElement* c);
	void playerSetMountVehicleTarget(VehicleElement* v);
	void setMountVehicleTarget(VehicleElement* v);
	void playerSetPickUp(PickUpElement* p);
	void setPickUp(PickUpElement* p);
	void playerSetTalkTarget(CharacterElement* c);
	Order const& getLastOrder() const { return lastOrder; }
	// The character this character's goals belong to (never null).
	CharacterGoals* getCharacterGoals() const { return characterGoals.get(); }
	bool hasGoal();
	// Puts a pick-up from the ground into the player's main inventory and off the ground;
	// carried out once the pick-ups and the inventory exist.
	void groundToInventory(PickUpElement* p);

	// ---- scripts ----
	// Calls the global "init_" + name with the name (a missing function is logged).
	virtual void runInitScript();
	// Starts "runAI_" + name with the name on a new thread of the session's script manager;
	// nothing without an AI script.
	void restartAI();
	// Ends the AI thread and clears the goals; the next update starts it afresh.
	void resetAI();
	// The frame's AI step: while the state allows it and the AI is on, starts the thread
	// when there is none, or resumes it once while it is suspended in a yield. A thread that
	// a script asked to end while it ran (disabled, reset, or its character deleted) goes
	// after its resume returns.
	void updateAIScript();
	// True while this character's AI thread is being resumed.
	bool isRunningAI() const { return aiResuming; }
	virtual void setHasAIScript(bool b) { hasAIScript = b; }
	virtual bool getHasAIScript() { return hasAIScript; }
	virtual void setHasChatScript(bool b) { hasChatScript = b; }
	virtual bool getHasChatScript() { return hasChatScript; }
	virtual void setDisabledAI(bool d);
	bool getDisabledAI() const { return disabledAI; }
	TScript* getAIThread() const { return aiThread.get(); }
	// Counts up (true) or down (false); the character ignores the freeze while above 0.
	virtual void setIgnoreFreeze(bool b);

	// ---- change trackers ----
	// Replaces the trackers by those the character's entry element describes.
	virtual void readCharacterChangeTrackersXml(OvGUI::XmlElement& e);
	void runCharacterChangeTrackers();
	CharacterChangeTrackers* getCharacterChangeTrackers() const
	{
		return characterChangeTrackers.get();
	}

	// ---- removal while running (added with the frame update) ----
	// True while this character's update() runs (the AI resume inside it included; see also
	// isRunningAI). Whoever removes a character then only marks it (setDeleteMe): a marked
	// character's update does nothing, and the element engine's sweep of its level takes it
	// out of play and deletes it before a later pass. Deleting it at once would pull its
	// state and AI thread out from under their own update and resume.
	bool isInOwnUpdate() const;

private:
	// Deletes the AI thread, or, while it is being resumed, marks it to go after the resume.
	void dropAIThread();
	// The hurt and death cries at the camera's distance.
	void playCry(char const* effect, float factor);
	void dropLoot();
	void leaveQuadtree();
	void takeWeapon(std::unique_ptr<Weapon>& slot, Weapon* w);
	// When the active kind has no weapon and the other kind has one, the other becomes active.
	void applyActiveWeaponRule();
	bool acceptsOrders();
	void keepOrder(int kind, double x, double y, void const* target);
	// The character's level, or its door's level while it is in a door.
	bool inActiveLevel();
	// The sector table of the walk: facing, type and mirror for an angle.
	void chooseWalkAnimation(OvGUI::Vector2d direction, double speedMult);
	// Plays group + the drawn direction of the facing, mirrored for the right-hand facings.
	void playFacingGroup(int group, int facing, double speedMult, bool withVehicle);

	OvGUI::Window* window;            // not owned
	GameSession* gameWindow = nullptr; // not owned
	CharacterManager* characterManager = nullptr; // not owned
	Level* level = nullptr;           // not owned
	DoorElement* inDoor = nullptr;    // not owned
	Quadtree* quadtree = nullptr;     // not owned
	OvGUI::Vector2d pos{0, 0};
	OvGUI::Vector2d effectiveVel{0, 0};
	OvGUI::Vector2d previousEffectiveVel{0, 0};
	OvGUI::Vector2d nextPathPos{0, 0};
	bool player = false;
	double walkSpeed = kDefaultWalkSpeed;
	double walkAnimSpeed = (kDefaultWalkSpeed - 60) / 96 + 1;
	bool hasBreadcrumbToPos = false;
	OvGUI::Vector2d breadcrumbToPos{0, 0};
	int animMode = 0;
	double timeInAnimMode = 10000.0;
	double rangedAttackDist = kDefaultRangedAttackDist;
	bool lockRangedStill = false;
	bool hasShoes = true;
	bool afterUndefendedAttackDelay = false;
	double afterUndefendedAttackTime = 0;
	double stepSoundTime = 0;
	bool inWatchManager = false;
	bool watchUpdated = false;
	bool hasAIScript = true;
	bool hasChatScript = true;
	bool woman = false;
	int ignoreFreezeCount = 0;
	int fightClickedOn = 0;
	HorseElement* ownedHorse = nullptr;      // not owned
	VehicleElement* drivingVehicle = nullptr; // not owned
	std::unique_ptr<Weapon> meleeWeapon;
	std::unique_ptr<Weapon> rangedWeapon;
	bool usingMeleeWeapon = true;
	bool deleteMe = false;
	double diameter = 141.42135623730951;
	double walkAnimChoiceTime = 1000.0;
	int currentAnimType = -1;
	bool walkAnimChosenRiding = false;
	bool wasWalking = false;
	bool wasWalkingRiding = false;
	double lastWalkAnimTimePos = 0;
	std::vector<CharacterPiece*> characterPieces; // owned; drawn first to last
	CharacterState* activeState = nullptr; // owned; replaced only by transitions
	std::unique_ptr<CharacterGoals> characterGoals;
	float skinColour[4] = {1, 1, 1, 1};
	bool slowDamage = false;
	bool allowPermanentDeath = true;
	bool hasLootDrop = true;
	bool containZoneOn = false;
	double containZoneX = 0;
	double containZoneY = 0;
	double containZoneRadius = 0;
	int lowHealthThreshold = 10;
	bool lowHealthGraceActive = false;
	bool lowHealthGraceUsed = false;
	double lowHealthGraceTime = 0;
	std::unique_ptr<CharacterChangeTrackers> characterChangeTrackers;
	bool ignoreAll = false;
	std::unique_ptr<OvGUI::Sprite> shadowSprite;
	str name;
	str displayName;
	bool hasDisplayName = false;
	bool overrideDisplayNameOn = false;
	str overrideDisplayName;
	std::unique_ptr<TScript> aiThread;
	bool aiResuming = false;       // the AI thread is inside its resume
	bool aiThreadDropPending = false; // delete the thread once its resume returns
	bool disabledAI = false;
	std::unique_ptr<OvGUI::ConvexPolygons> intersectionPolys;
	std::unique_ptr<OvGUI::ConvexPolygons> highlightMouseOverPolys;
	std::unique_ptr<OvGUI::ConvexPolygons> outerMouseOverPolys;
	std::unique_ptr<OvGUI::ConvexPolygons> innerMouseOverPolys;
	double intersectionMaxY = 0;
	int facingDirection = 2;
	StoryMission* missionFaceMission = nullptr;           // not owned
	int missionFaceDirection = -1;
	CharacterElement* missionFaceCharacter = nullptr; // not owned
	int baseFaceDirection = -1;
	CharacterElement* baseFaceCharacter = nullptr;    // not owned
	bool oneFrameFacePlayer = false;
	bool oneFrameWalkButFacePlayerInstead = false;
	StoryMission* missionChatMission = nullptr; // not owned
	bool missionChatStringOn = false;
	str missionChatString;
	bool missionChatFunctionOn = false;
	str missionChatFunction;
	bool baseChatStringOn = false;
	str baseChatString;
	bool baseChatFunctionOn = false;
	str baseChatFunction;
	float shadowAlpha = 0.65f;
	double sidestepChoiceTime = 1000.0;
	bool sidestepSide = false;
	int maxHitPoints = kDefaultHitPoints;
	int hitPoints = kDefaultHitPoints;
	int baseMeleeAttack = kDefaultMeleeAttack;
	int baseDefence = kDefaultDefence;
	int baseHonour = kDefaultHonour;
	int baseRangedAttack = kDefaultRangedAttack;
	int meleeAttack = kDefaultMeleeAttack;
	int defence = kDefaultDefence;
	int honour = kDefaultHonour;
	int rangedAttack = kDefaultRangedAttack;
	double virtualDamage = 0;
	bool statsEverCalculated = false;
	bool statsAlwaysRecalc = false;
	bool statsNeverRecalc = false;
	bool hasPersistentStats = false;
	std::unique_ptr<StatsCalculator> statsCalculator;
	int randAttackValue = 0;
	bool avoidFight = false;
	double reactToCombatTime = 0;
	double reactToCombatPeriod = 0; // drawn in 0..0.5 by the constructor
	std::vector<CharacterElement*> enemyCharacters;             // not owned
	std::vector<CharacterElement*> referencedByStateCharacters; // not owned
	std::vector<CharacterElement*> referencedByFaceCharacters;  // not owned
	std::vector<ElementMarker*> missionMarkers;                 // not owned
	bool hitWhileRidingIdle = false;
	double hitWhileRidingIdleTime = 0;
	Order lastOrder;
};
