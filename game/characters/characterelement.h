#pragma once

#include <memory>
#include <vector>

#include "base/str.h"
#include "game/levels/element.h"
#include "toolkit/listener.h"
#include "toolkit/vector2d.h"

namespace OvGUI {
class ConvexPolygons;
class Window;
class XmlElement;
} // namespace OvGUI

class CharacterChangeTrackers;
class CharacterManager;
class CharacterState;
class ClickObjectElement;
class DoorElement;
class GameWindow;
class HorseElement;
class Level;
class MissionMarker;
class PickUpElement;
class StateDead;
class StateIdle;
class StateWalkThroughDoor;
class TScript;
class VehicleElement;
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
	// getDistanceToCharacter between characters that do not share a level.
	static constexpr double kFarAway = 10000000.0;

	// The last player order given (getLastOrder), kept until the walking state carries
	// orders out: its kind (a WalkKind, -1 before any), its point and the identity of its
	// target (compared only, never followed).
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
	// A new position is re-filed in the level's quadtree; the same position, or one outside
	// the level square (validPos), changes nothing.
	void setPos(OvGUI::Vector2d p) override;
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
	// Collisions with the level come with the character's movement.
	void intersectAndAddToList(Element*, std::list<IntersectedElements*>&) override {}
	void doReaction(Element*, OvGUI::Vector2d) override {}
	OvGUI::ConvexPolygons* getIntersectionPolys() override { return intersectionPolys.get(); }
	OvGUI::ConvexPolygons* getInnerMouseOverPolys() override { return innerMouseOverPolys.get(); }
	OvGUI::ConvexPolygons* getOuterMouseOverPolys() override { return outerMouseOverPolys.get(); }
	OvGUI::ConvexPolygons* getHighlightMouseOverPolys() override
	{
		return highlightMouseOverPolys.get();
	}
	// The bubble manager's test (no mouse-over text while a bubble of this character shows)
	// joins with the bubbles.
	bool showMouseOverText() override { return true; }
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
	// Never the player nor the dead; the session's freeze may refuse others once it asks.
	bool isHighlightable() override;
	bool ignoreFreeze() override { return ignoreFreezeCount > 0; }
	// The frame: the queued state requests before and after the active state's update. The
	// health, AI, facing, weapon and animation steps join with those parts.
	void update() override;
	// The body layers and the shadow come with the character pieces.
	void draw(OvGUI::Window*) override {}

	// ---- session ----
	virtual void setGameWindow(GameWindow* g) { gameWindow = g; }
	virtual GameWindow* getGameWindow() { return gameWindow; }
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
	void setEffectiveVel(OvGUI::Vector2d v) { effectiveVel = v; }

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
	// The ridden vehicle's speed while riding (joins with the vehicles), else walkSpeed.
	virtual double getWalkSpeed() { return walkSpeed; }
	// Also sets the walk animation rate, (s - 60) / 96 + 1.
	virtual void setWalkSpeed(double s);
	double getWalkAnimSpeed() const { return walkAnimSpeed; }
	int getFacingDirection() const { return facingDirection; }
	void setFacingDirection(int d) { facingDirection = d; }
	// The horse or vehicle it rides or owns; none until the vehicles arrive.
	virtual VehicleElement* getDrivingVehicle() { return drivingVehicle; }
	virtual HorseElement* getOwnedHorse() { return ownedHorse; }

	// ---- health and stats ----
	int getHitPoints() const { return hitPoints; }
	int getMaxHitPoints() const { return maxHitPoints; }
	void setHitPoints(int hp) { hitPoints = hp; }
	void setMaxHitPoints(int hp) { maxHitPoints = hp; }
	// Marks the stats as calculated. For characters other than the player the stats
	// calculator and the persistent record take part once they exist.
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
	void setSkinColour(float r, float g, float b, float a);
	void getSkinColour(float& r, float& g, float& b, float& a) const;
	void setAllowPermanentDeath(bool b) { allowPermanentDeath = b; }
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
	// Takes the weapon as the melee (ranged) weapon, deleting the one before, then: when the
	// active kind has no weapon and the other kind has one, the other becomes active. What
	// setMeleeWeapon(name) and setRangedWeapon(name) do once the item types make weapons.
	void takeMeleeWeapon(Weapon* w);
	void takeRangedWeapon(Weapon* w);
	// Deletes the weapon; when it was the active kind and the other kind has one, that one
	// becomes active.
	virtual void removeMeleeWeapon();
	virtual void removeRangedWeapon();
	void setRangedAttackDist(double d) { rangedAttackDist = d; }
	double getRangedAttackDist() const { return rangedAttackDist; }
	void setLockRangedStill(bool b) { lockRangedStill = b; }
	// The character shoots with its ranged weapon only from where it stands.
	bool getLockRangedStill() const { return lockRangedStill; }

	// ---- enemies ----
	// Appends c unless listed already.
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
	std::vector<CharacterElement*> const& getEnemyCharacters() const { return enemyCharacters; }

	// ---- states ----
	// The active state's number.
	int getStateType();
	// The active state when it has that number, else null.
	StateIdle* getStateIdle();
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
	// While the game is frozen: starts the standing animation when none shows. The body
	// pieces it looks at come with the character pieces.
	virtual void ensureVisibleCharacterPieces() {}
	// The element engine's frozen-game hook (ElementEngine::setFrozenPiecesHook, installed by
	// the session): a character gets ensureVisibleCharacterPieces.
	static void keepPiecesVisible(Element* e);

	// ---- back references ----
	void addReferencedByStateCharacter(CharacterElement* c);
	// Removes the first entry that is c.
	void removeReferencedByStateCharacter(CharacterElement* c);
	// Asks the active state to drop every pointer to c.
	void removeAllStateReferencesFor(CharacterElement* c);
	// The states (of others) that point at this character let go, last listed first. The
	// facing references join with the facing controllers.
	void releaseStateAndFaceReferences();
	void addMissionMarker(MissionMarker* m);
	void removeMissionMarker(MissionMarker* m);
	std::vector<CharacterElement*> const& getReferencedByStateCharacters() const
	{
		return referencedByStateCharacters;
	}
	// Before the character leaves the world: states, enemies, queued requests, the combat
	// engine and its trackers let go of it. The session's own references, the camera's, the
	// bubbles', the markers' and the watch manager's join with those parts.
	void removeAllReferencesToSelfExceptCharacterManager();
	// Before the character manager moves it to another level or door: other states, the
	// combat engine (and the bubbles, with them) let go of it.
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
	// Fight: a fight walk. Switching target inside a running fight (and telling the combat
	// engine of the click) joins with the fighting state.
	void playerSetFightTarget(CharacterElement* c);
	void playerSetMountVehicleTarget(VehicleElement* v);
	void setMountVehicleTarget(VehicleElement* v);
	void playerSetPickUp(PickUpElement* p);
	void setPickUp(PickUpElement* p);
	void playerSetTalkTarget(CharacterElement* c);
	Order const& getLastOrder() const { return lastOrder; }
	// Puts a pick-up from the ground into the player's main inventory and off the ground;
	// carried out once the pick-ups and the inventory exist.
	void groundToInventory(PickUpElement* p);

	// ---- scripts ----
	// Calls the global "init_" + name with the name (a missing function is logged).
	virtual void runInitScript();
	// Starts "runAI_" + name with the name on a new thread of the session's script manager;
	// nothing without an AI script.
	void restartAI();
	// Ends the AI thread; the next update starts it afresh.
	void resetAI();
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

private:
	void leaveQuadtree();
	void setWeapon(std::unique_ptr<Weapon>& slot, Weapon* w);
	bool acceptsOrders();
	void keepOrder(int kind, double x, double y, void const* target);

	OvGUI::Window* window;            // not owned
	GameWindow* gameWindow = nullptr; // not owned
	CharacterManager* characterManager = nullptr; // not owned
	Level* level = nullptr;           // not owned
	DoorElement* inDoor = nullptr;    // not owned
	Quadtree* quadtree = nullptr;     // not owned
	OvGUI::Vector2d pos{0, 0};
	OvGUI::Vector2d effectiveVel{0, 0};
	bool player = false;
	double walkSpeed = kDefaultWalkSpeed;
	double walkAnimSpeed = (kDefaultWalkSpeed - 60) / 96 + 1;
	double rangedAttackDist = kDefaultRangedAttackDist;
	bool lockRangedStill = false;
	bool inWatchManager = false;
	bool watchUpdated = false;
	bool hasAIScript = true;
	bool hasChatScript = true;
	bool woman = false;
	int ignoreFreezeCount = 0;
	HorseElement* ownedHorse = nullptr;      // not owned
	VehicleElement* drivingVehicle = nullptr; // not owned
	std::unique_ptr<Weapon> meleeWeapon;
	std::unique_ptr<Weapon> rangedWeapon;
	bool usingMeleeWeapon = true;
	bool deleteMe = false;
	double diameter = 141.42135623730951;
	CharacterState* activeState = nullptr; // owned; replaced only by transitions
	float skinColour[4] = {1, 1, 1, 1};
	bool allowPermanentDeath = true;
	std::unique_ptr<CharacterChangeTrackers> characterChangeTrackers;
	str name;
	str displayName;
	bool hasDisplayName = false;
	bool overrideDisplayNameOn = false;
	str overrideDisplayName;
	std::unique_ptr<TScript> aiThread;
	bool disabledAI = false;
	std::unique_ptr<OvGUI::ConvexPolygons> intersectionPolys;
	std::unique_ptr<OvGUI::ConvexPolygons> highlightMouseOverPolys;
	std::unique_ptr<OvGUI::ConvexPolygons> outerMouseOverPolys;
	std::unique_ptr<OvGUI::ConvexPolygons> innerMouseOverPolys;
	double intersectionMaxY = 0;
	int facingDirection = 2;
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
	bool statsEverCalculated = false;
	std::vector<CharacterElement*> enemyCharacters;             // not owned
	std::vector<CharacterElement*> referencedByStateCharacters; // not owned
	std::vector<MissionMarker*> missionMarkers;                 // not owned
	Order lastOrder;
};
