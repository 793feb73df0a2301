#pragma once

#include <memory>

#include "game/characters/characterstate.h"
#include "toolkit/geometry/vector2d.h"

class ChairElement;
class ClickObjectElement;
class DoorElement;
class Pathfinder;

// The state in which a character walks along a path towards a target. Every walk request
// (StateMessages::walkToPoint, fightWalk, talkWalk ...) becomes one of these, set up for its
// kind (a WalkKind). Each frame the state runs the checks all kinds share (the ranged lock,
// a better fight target, the contain zone), then the step of its kind, which asks the path
// searcher for the next point, moves the owner towards it without ever passing it, and on
// arrival queues the next request. A walk has no time limit: it ends only by queuing a
// request (arrival, a target gone, the checks) or when another request replaces it.
//
// The state owns its path searcher and makes a new one for every search; it owns none of
// its targets, but registers itself with the characters (and vehicles) it points at, so that
// one leaving play can make it let go.
class StateWalking : public CharacterState {
public:
	// How a fight walk approaches its opponent.
	enum FightWalkType {
		kFightWalkMutual = 0,   // both walk to fight each other and both fence
		kFightWalkMoving = 1,   // the opponent walks
		kFightWalkJoining = 2,  // the opponent fights already
		kFightWalkStanding = 3, // the opponent stands in any other state
	};

	// Seconds between looks for a better fight target.
	static constexpr double kRetargetPeriod = 2.0;
	// Seconds a walker waits when it gives way to another (collision reactions).
	static constexpr double kGiveWayTime = 0.25;

	explicit StateWalking(CharacterElement* owner);
	// Lets go of the registered targets, then deletes the path searcher.
	~StateWalking() override;

	void initSelf() override;
	// Only a walk to a point lets the AI script run.
	bool canRunAIScript() override;
	void removeAllReferencesFor(CharacterElement* c) override;
	void removeAllReferencesForPickUp(PickUpElement* p) override;
	void removeAllReferencesForVehicle(VehicleElement* v) override;
	str getDebugInfo() override;
	int getStateNum() override { return kStateWalking; }
	Element* getGenericTarget() override;
	// Passed on to the path searcher (repeated tile collisions on a route that could not be
	// tied to the path nodes end the walk).
	void messageTileCollision() override;
	// The frame: the shared checks, then the step of the walk's kind.
	void update() override;
	// The route, while the show-pathfinding cheat is on.
	void draw(OvGUI::Window* window) override;

	// The walker cannot stand at pos (it lies in what it slides along).
	virtual void pathfinderSkipPos(OvGUI::Vector2d pos);
	// The walker stands still for that many seconds of frame time, then goes on along the
	// same path.
	virtual void hesitatePathfinding(double seconds);
	virtual bool isHesitating();

	// Set-up: exactly one, before init. A walk to a point and a talk walk search at once;
	// the other kinds search in their first step.
	virtual void setFightWalk(CharacterElement* opponent);
	virtual void setTalkWalk(CharacterElement* partner);
	virtual void setPickUpWalk(PickUpElement* pickUp);
	virtual void setMountVehicleWalk(VehicleElement* vehicle);
	virtual void setOpenDoorWalk(DoorElement* door);
	virtual void setClickObjectWalk(ClickObjectElement* object);
	virtual void setWalkToPoint(double x, double y);
	virtual void setSitWalk(ChairElement* chair);
	virtual void setContainWalk();

	virtual bool isFightWalk();
	virtual CharacterElement* getFightCharacter();
	virtual CharacterElement* getTalkCharacter();

	// Each registers the state with the new target and lets go of the old one.
	void setFightCharacter(CharacterElement* c);
	void setTalkCharacter(CharacterElement* c);
	void setPickUpTarget(PickUpElement* p);
	void setVehicleTarget(VehicleElement* v);
	// A new search from the owner's position to the point (nothing while the owner stands
	// in no level): the old searcher goes, a new one of the owner's quality plans the route.
	void pathfindToPos(double x, double y);
	void pathfindToPos(OvGUI::Vector2d p);
	// Whether a moving target may be searched for again: within 30 every frame, from 400 on
	// at most every 2 s, linearly between.
	bool pathfindPeriodMet(OvGUI::Vector2d target);
	// Moves the owner one frame along the route; true once the searcher reports the end
	// reached (the owner is not moved in that frame).
	bool doPathfinder();

	// The point the walker heads for to talk: the partner's position ((0, 0) without one).
	OvGUI::Vector2d getChatAccessPoint();
	// Where a moving target will be: farther ahead along its movement the farther away it
	// is (up to 200), straight at it within 80.
	OvGUI::Vector2d getLeadPos(CharacterElement* target);

	int getWalkKind() const { return walkKind; }
	OvGUI::Vector2d getTargetPos() const { return targetPos; }
	Pathfinder* getPathfinder() const { return pathfinder.get(); }
	double getHesitateTime() const { return hesitateTime; }
	double getRetargetTime() const { return retargetTime; }
	double getTimeSincePathfind() const { return timeSincePathfind; }
	int getSlot() const { return slot; }
	void setSlot(int s) { slot = s; }

private:
	// The steps of the kinds, one per frame after the shared checks.
	void walkToPoint();
	void fightWalk();
	void talkWalk();
	void pickUpWalk();
	void openDoorWalk();
	void clickObjectWalk();
	void mountVehicleWalk();
	void sitWalk();
	void containWalk();
	void queueIdle();
	// A rider leaves its vehicle when closer than distance to point.
	void dismountWithin(OvGUI::Vector2d point, double distance);
	double distanceTo(OvGUI::Vector2d point);

	// How the fight walk approaches its opponent (FightWalkType).
	int getFightWalkType();
	// Whether the opponent lets the owner strike it without a sword exchange.
	bool undefendedAllowed();
	// Heads for the opponent's closest free slot; false (idle queued) when there is none.
	bool startWalkTowardsSlot();
	void startWalkTowardsTargetCenter();
	void startLeadTarget();
	// Keeps the walk aimed at a free slot of a standing opponent; false (idle queued) when
	// no slot is left.
	bool updateWalkTowardsSlotStationary();
	// A rider leaves its vehicle within 160 of the opponent.
	void dismountIfCloseEnough();
	// Takes the closest free slot around the opponent; false (idle queued) when none.
	bool takeClosestFreeSlot();
	// Searches anew when the route's end and the point differ by 0.5 or more on an axis.
	void repathIfEndMoved(OvGUI::Vector2d point);
	// The opponent's walk (when it walks) heads for the slot opposite to ours.
	void tellOpponentOppositeSlot();

	int walkKind;
	OvGUI::Vector2d targetPos{0, 0};
	CharacterElement* fightCharacter = nullptr; // not owned; registered
	int slot = -1;
	CharacterElement* talkCharacter = nullptr; // not owned; registered
	PickUpElement* pickUpTarget = nullptr;     // not owned
	DoorElement* door = nullptr;               // not owned
	ClickObjectElement* clickObject = nullptr; // not owned
	VehicleElement* vehicleTarget = nullptr;   // not owned; registered
	ChairElement* chair = nullptr;             // not owned
	double timeSincePathfind = 10000.0;
	double hesitateTime = 0;
	std::unique_ptr<Pathfinder> pathfinder;
	double retargetTime = kRetargetPeriod;
	double retargetPeriod = kRetargetPeriod;
};
