/*
 * Walks a character along a searched route to one goal and, on arrival, queues what follows
 * through StateMessages. A set-up method stores walkKind and the goal; update counts down the
 * timers, may replace the goal with an enemy or a return to the contain zone, and runs the step
 * for the kind. A step searches when pathfinder is null, moves one frame with doPathfinder and
 * tests for arrival, so dropping the path asks for a new search. Characters, pick-ups and vehicles
 * go through setters that register the owner on them, so a departing target can clear the pointer.
 */
#include "game/characters/statewalking.h"

#include <algorithm>
#include <cmath>

#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/characters/pathfinder.h"
#include "game/characters/statefighting.h"
#include "game/characters/statemessages.h"
#include "game/characters/statesitting.h"
#include "game/characters/weapon.h"
#include "game/economy/pickupelement.h"
#include "game/economy/vehicleelement.h"
#include "game/levels/debugoverlays.h"
#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "game/objects/chairelement.h"
#include "game/objects/clickobjectelement.h"
#include "game/objects/doorelement.h"
#include "game/objects/doorlockmanager.h"
#include "game/levels/gamesession.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"

namespace {

// A target this close may be searched for again every frame ...
constexpr double kRepathNear = 30.0;
// ... and the period grows by a second for every this many units beyond, up to kRepathMax.
constexpr double kRepathUnitsPerSecond = 185.0;
constexpr double kRepathMax = 2.0;
// A point is the path's end when both coordinates differ by less than this.
constexpr double kSameEnd = 1.0;

// A fighter this close to its slot point has reached it.
constexpr double kSlotReach = 4.0;
// A rider leaves its vehicle this close to the opponent.
constexpr double kDismountDistance = 160.0;
// A route to a slot is searched anew when its end is this far off the slot on an axis.
constexpr double kSlotEndTolerance = 0.5;
// Arrival distances of the walks to things: a pick-up is taken and a vehicle mounted this
// close even before the path ends; a door is tried from this close to its outer access
// point; a click object is used from the end of its path only this close to its access
// point, and at once from kClickObjectNear; a chair is sat on this close to its position.
constexpr double kPickUpReach = 30.0;
constexpr double kMountReach = 40.0;
constexpr double kDoorReach = 1.0;
constexpr double kClickObjectReach = 20.0;
constexpr double kClickObjectNear = 1.0;
constexpr double kSitReach = 2.0;
// A rider gets off its vehicle closer than these to where the walk leads.
constexpr double kDoorDismountDistance = 120.0;
constexpr double kClickObjectDismountDistance = 100.0;
constexpr double kSitDismountDistance = 100.0;
constexpr double kMountDismountDistance = 100.0;

// The debug names of the fight slots around a character.
[[maybe_unused]] str slotName(int slot)
{
	static char const* const names[] = {"Right", "Right Bottom", "Bottom", "Left Bottom", "Left",
		"Left Top", "Top", "Right Top"};
	return slot >= 0 && slot < 8 ? str(names[slot]) : str("None");
}

double walkingDeltaT() { return OvGUI::Timer::instance()->getDeltaT(); }

} // namespace

StateWalking::StateWalking(CharacterElement* owner) : CharacterState(owner), walkKind(kWalkToPoint)
{
}

StateWalking::~StateWalking()
{
	// Clearing through the setters takes the owner off each target's list, so no target keeps a
	// reference for a walk that has ended.
	setFightCharacter(nullptr);
	setTalkCharacter(nullptr);
	setPickUpTarget(nullptr);
	setVehicleTarget(nullptr);
	pathfinder.reset();
}

void StateWalking::initSelf()
{
	// A zero retargetTime lets the first update look for an enemy at once.
	hesitateTime = 0;
	retargetTime = 0;
}

bool StateWalking::canRunAIScript() { return walkKind == kWalkToPoint; }

void StateWalking::removeAllReferencesFor(CharacterElement* c)
{
	// walkKind stays as it is; the next step finds the null pointer and goes idle, unless
	// retargeting has picked another enemy first.
	if (c == fightCharacter)
		setFightCharacter(nullptr);
	if (c == talkCharacter)
		setTalkCharacter(nullptr);
}

void StateWalking::removeAllReferencesForPickUp(PickUpElement* p)
{
	if (p == pickUpTarget)
		setPickUpTarget(nullptr);
}

void StateWalking::removeAllReferencesForVehicle(VehicleElement* v)
{
	if (v == vehicleTarget)
		setVehicleTarget(nullptr);
}

str StateWalking::getDebugInfo()
{
	str text;
	switch (walkKind) {
	case kWalkToPoint:
		text = str("Walk to point - (") + OvGUI::intToString(static_cast<int>(targetPos.x)) +
		       ", " + OvGUI::intToString(static_cast<int>(targetPos.y)) + ")";
		break;
	case kFightWalk:
		text = str("Walk to fight - target: ") +
		       (fightCharacter ? fightCharacter->getDisplayName() : str("none")) + " slot: " +
		       StateFighting::slotNumToString(slot);
		break;
	case kTalkWalk: text = "Talk walk"; break;
	case kPickUpWalk: text = "Pick up walk"; break;
	case kOpenDoorWalk: text = "Open door walk"; break;
	case kClickObjectWalk: text = "Click object walk"; break;
	case kMountVehicleWalk: text = "Mount vehicle walk"; break;
	case kSitWalk: text = "Sit walk"; break;
	case kContainWalk: text = "Contain walk"; break;
	default: break;
	}
	if (isHesitating())
		text += str("\nHesitate: ") + OvGUI::doubleToString(hesitateTime);
	return text;
}

Element* StateWalking::getGenericTarget()
{
	switch (walkKind) {
	case kFightWalk: return fightCharacter;
	case kTalkWalk: return talkCharacter;
	case kPickUpWalk: return pickUpTarget;
	case kOpenDoorWalk: return door;
	case kClickObjectWalk: return clickObject;
	case kMountVehicleWalk: return vehicleTarget;
	case kSitWalk: return chair;
	default: return nullptr;
	}
}

void StateWalking::messageTileCollision()
{
	if (pathfinder)
		pathfinder->messageTileCollision();
}

void StateWalking::draw(OvGUI::Window* window)
{
	if (pathfinder && DebugOverlays::instance()->getShowPathfinding())
		pathfinder->draw(window);
}

void StateWalking::pathfinderSkipPos(OvGUI::Vector2d pos)
{
	if (pathfinder)
		pathfinder->skipPos(pos, owner->getIntersectionPolys());
}

// Replaces any pause still running rather than adding to it. While it lasts doPathfinder does not
// move the owner, but the steps go on testing distances.
void StateWalking::hesitatePathfinding(double seconds) { hesitateTime = seconds; }

bool StateWalking::isHesitating() { return hesitateTime > 0; }

// ---- set-up ----

void StateWalking::setFightWalk(CharacterElement* opponent)
{
	setTalkCharacter(nullptr);
	walkKind = kFightWalk;
	setFightCharacter(opponent);
	// With no slot and no path, fightWalk chooses its approach afresh from the kind of opponent, a
	// choice it makes when pathfinder is null.
	slot = -1;
	pathfinder.reset();
}

void StateWalking::setTalkWalk(CharacterElement* partner)
{
	setFightCharacter(nullptr);
	walkKind = kTalkWalk;
	// Must come before the search, because getChatAccessPoint reads talkCharacter.
	setTalkCharacter(partner);
	pathfindToPos(getChatAccessPoint());
}

void StateWalking::setPickUpWalk(PickUpElement* pickUp)
{
	walkKind = kPickUpWalk;
	setPickUpTarget(pickUp);
}

void StateWalking::setMountVehicleWalk(VehicleElement* vehicle)
{
	walkKind = kMountVehicleWalk;
	setVehicleTarget(vehicle);
}

void StateWalking::setOpenDoorWalk(DoorElement* d)
{
	walkKind = kOpenDoorWalk;
	door = d;
}

void StateWalking::setClickObjectWalk(ClickObjectElement* object)
{
	walkKind = kClickObjectWalk;
	clickObject = object;
}

void StateWalking::setWalkToPoint(double x, double y)
{
	setFightCharacter(nullptr);
	setTalkCharacter(nullptr);
	walkKind = kWalkToPoint;
	// Kept so that walkToPoint can search again when the search below made no path, as happens
	// while the owner has no level.
	targetPos = OvGUI::Vector2d(x, y);
	pathfindToPos(x, y);
}

void StateWalking::setSitWalk(ChairElement* c)
{
	walkKind = kSitWalk;
	chair = c;
}

void StateWalking::setContainWalk()
{
	walkKind = kContainWalk;
	pathfinder.reset();
}

bool StateWalking::isFightWalk() { return walkKind == kFightWalk; }
CharacterElement* StateWalking::getFightCharacter() { return fightCharacter; }
CharacterElement* StateWalking::getTalkCharacter() { return talkCharacter; }

// ---- references ----

void StateWalking::setFightCharacter(CharacterElement* c)
{
	// Setting the same character again changes nothing. On a change the owner leaves the old
	// character's list before the pointer is overwritten, since afterwards the old one could not
	// be reached.
	if (c == fightCharacter)
		return;
	if (fightCharacter)
		fightCharacter->removeReferencedByStateCharacter(owner);
	fightCharacter = c;
	if (fightCharacter)
		fightCharacter->addReferencedByStateCharacter(owner);
}

void StateWalking::setTalkCharacter(CharacterElement* c)
{
	if (c == talkCharacter)
		return;
	if (talkCharacter)
		talkCharacter->removeReferencedByStateCharacter(owner);
	talkCharacter = c;
	if (talkCharacter)
		talkCharacter->addReferencedByStateCharacter(owner);
}

void StateWalking::setPickUpTarget(PickUpElement* p)
{
	// The pick-up keeps a list of the walks aimed at it, so that it can call them off when it
	// goes.
	if (p == pickUpTarget)
		return;
	if (pickUpTarget)
		pickUpTarget->removeReferencedByCharacter(owner);
	pickUpTarget = p;
	if (pickUpTarget)
		pickUpTarget->addReferencedByCharacter(owner);
}

void StateWalking::setVehicleTarget(VehicleElement* v)
{
	if (v == vehicleTarget)
		return;
	if (vehicleTarget)
		vehicleTarget->removeReferencedByCharacter(owner);
	vehicleTarget = v;
	if (vehicleTarget)
		vehicleTarget->addReferencedByCharacter(owner);
}

// ---- searching and following ----

void StateWalking::pathfindToPos(double x, double y)
{
	// Without a level the old path and timeSincePathfind are left untouched.
	Level* level = owner->getLevel();
	if (!level)
		return;
	pathfinder.reset();
	pathfinder.reset(Pathfinder::create(level->getElementEngine(), owner->isPlayer() ? 0 : 1));
	if (pathfinder)
		pathfinder->findPath(owner->getPos(), OvGUI::Vector2d(x, y), owner->getIntersectionPolys());
	// Restarts the wait that pathfindPeriodMet measures, so searches for a moving target are
	// spaced out.
	timeSincePathfind = 0;
}

void StateWalking::pathfindToPos(OvGUI::Vector2d p) { pathfindToPos(p.x, p.y); }

bool StateWalking::pathfindPeriodMet(OvGUI::Vector2d target)
{
	// A goal 30 units away or nearer gives 0 s, one at 215 gives (215 - 30) / 185 = 1 s, and from
	// 400 on the limit of 2 s holds. Far goals shift little in proportion to the route, so their
	// searches can be rarer.
	double period = ((target - owner->getPos()).getR() - kRepathNear) / kRepathUnitsPerSecond;
	OvGUI::boundDouble(period, 0, kRepathMax);
	return timeSincePathfind >= period;
}

bool StateWalking::doPathfinder()
{
	// False means "not arrived", so a pause or a missing path reads to the callers as still being
	// on the way.
	if (isHesitating() || !pathfinder)
		return false;
	OvGUI::Vector2d const from = owner->getPos();
	// The point being walked to is kept on the owner between frames: it is handed to getNextPos,
	// which may move it on, and stored back even when the end is reached.
	OvGUI::Vector2d next = owner->getNextPathPos();
	bool const atEnd = pathfinder->getNextPos(from, next, owner->getIntersectionPolys());
	owner->setNextPathPos(next);
	if (atEnd)
		return true;

	OvGUI::Vector2d dir = next - from;
	dir.normalize();
	owner->playWalkAnimation(dir);
	double const dt = walkingDeltaT();
	// At speed 100 a 0.1 s frame covers 10 units; with the next point 4 units straight to the
	// right, the limits below cut the step to 4.
	OvGUI::Vector2d to = from + dir * (owner->getWalkSpeed() * dt);
	// Never past the next point, on either axis: a long frame stops exactly on it.
	to.x = next.x > from.x ? std::min(to.x, next.x) : std::max(to.x, next.x);
	to.y = next.y > from.y ? std::min(to.y, next.y) : std::max(to.y, next.y);
	owner->setPos(to);
	// The velocity comes from the position the owner really holds after setPos. getLeadPos of a
	// character following this one reads it. A zero-length frame would divide by zero.
	if (dt > 0)
		owner->setEffectiveVel((owner->getPos() - from) / dt);
	return false;
}

OvGUI::Vector2d StateWalking::getChatAccessPoint()
{
	if (!talkCharacter)
		return OvGUI::Vector2d(0, 0);
	// A sitting partner is talked to from its chair's access point.
	if (StateSitting* sitting = talkCharacter->getStateSitting())
		if (ChairElement* chair = sitting->getChair())
			return chair->getAccessPoint();
	return talkCharacter->getPos();
}

OvGUI::Vector2d StateWalking::getLeadPos(CharacterElement* target)
{
	OvGUI::Vector2d const at = target->getPos();
	// The lead grows with distance: none up to 80 units, (190 - 80) * 10 / 11 = 100 at 190, and
	// the full 200 from 300 on.
	double lead = ((at - owner->getPos()).getR() - 80) * 10 / 11;
	OvGUI::boundDouble(lead, 0, 200);
	OvGUI::Vector2d vel = target->getEffectiveVel();
	// A target that stands has no direction to normalize, so its own position is the goal.
	if (vel.x == 0 && vel.y == 0)
		return at;
	vel.normalize();
	return at + vel * lead;
}

// ---- the frame ----

void StateWalking::queueIdle() { StateMessages::instance()->idle(owner); }

void StateWalking::update()
{
	StateMessages* queue = StateMessages::instance();
	// An owner bound to its spot cannot walk. It attacks its fight target from where it stands, or
	// goes idle, and no timer runs on this path.
	if (owner->getLockRangedStill()) {
		if (fightCharacter)
			queue->undefendedAttack(owner, fightCharacter);
		else
			queue->idle(owner);
		return;
	}
	double const dt = walkingDeltaT();
	if (isHesitating())
		hesitateTime -= dt;
	if (retargetTime >= 0)
		retargetTime -= dt;
	timeSincePathfind += dt;

	// A walk back to the contain zone is exempt from both checks: an enemy cannot draw the owner
	// off it, and the zone test does not restart it every frame.
	if (walkKind != kContainWalk) {
		if (owner->activelyLookForTarget() && owner->hasLiveEnemy() && retargetTime <= 0) {
			CharacterElement* target = nullptr;
			int targetSlot = -1;
			owner->findBestTargetSlot(target, targetSlot);
			// The present opponent is left out because setting it again would throw away the slot
			// and the path. A target standing outside the contain zone is not pursued.
			if (target && targetSlot >= 0 && target != fightCharacter &&
				!owner->isOutsideContainZone(target->getPos()))
				setFightWalk(target);
			// Restarted even when no target was found, so the search runs once per period and not
			// every frame.
			retargetTime = retargetPeriod;
		}
		// Tested after retargeting, so an owner outside its zone turns back even if it has just
		// picked a fight.
		if (owner->isOutsideContainZone(owner->getPos()))
			setContainWalk();
	}

	// Cleared before the step; doPathfinder sets it again when the owner moves, so a frame spent
	// waiting reports no motion.
	owner->setEffectiveVel(OvGUI::Vector2d(0, 0));

	switch (walkKind) {
	case kWalkToPoint: walkToPoint(); break;
	case kFightWalk: fightWalk(); break;
	case kTalkWalk: talkWalk(); break;
	case kPickUpWalk: pickUpWalk(); break;
	case kOpenDoorWalk: openDoorWalk(); break;
	case kClickObjectWalk: clickObjectWalk(); break;
	case kMountVehicleWalk: mountVehicleWalk(); break;
	case kSitWalk: sitWalk(); break;
	case kContainWalk: containWalk(); break;
	default: queueIdle(); break;
	}
}

// ---- the steps ----

void StateWalking::walkToPoint()
{
	if (!pathfinder)
		pathfindToPos(targetPos);
	if (doPathfinder())
		queueIdle();
}

void StateWalking::containWalk()
{
	// The zone may have been switched off during the walk, which leaves nothing to return to.
	if (!owner->getContainZoneOn()) {
		queueIdle();
		return;
	}
	if (!pathfinder)
		pathfindToPos(owner->getContainZoneX(), owner->getContainZoneY());
	// Ends with the path or as soon as the owner is no longer outside the inner zone, whichever
	// comes first. The walk itself was started by a different test, isOutsideContainZone.
	bool const arrived = doPathfinder();
	if (!arrived && owner->isOutsideInnerContainZone(owner->getPos()))
		return;
	queueIdle();
}

void StateWalking::talkWalk()
{
	CharacterElement* partner = talkCharacter;
	if (!partner) {
		queueIdle();
		return;
	}
	if (!pathfinder)
		pathfindToPos(getChatAccessPoint());

	// Keep the path aimed at a partner that moves.
	if (partner->getStateType() == kStateWalking) {
		// A walking partner is headed off ahead of its course, with searches spaced by distance.
		OvGUI::Vector2d const lead = getLeadPos(partner);
		if (pathfindPeriodMet(lead))
			pathfindToPos(lead);
	} else if (pathfinder) {
		// A partner in another state gets a new search when the point has moved a unit or more on
		// an axis: a path ending at (100, 50) is kept for (100.5, 50.5) but not for (101, 50).
		OvGUI::Vector2d const point = getChatAccessPoint();
		OvGUI::Vector2d const end = pathfinder->getEnd();
		if (std::fabs(end.x - point.x) >= kSameEnd || std::fabs(end.y - point.y) >= kSameEnd)
			pathfindToPos(point);
	}

	// Talking distance ends this walk, not the path's end, so the result of doPathfinder is not
	// used.
	double const reach = owner->getTalkDistance(partner);
	if (owner->getDistanceToCharacter(partner) > reach)
		doPathfinder();
	if (partner->getStateType() == kStateIdle && owner->isPlayer())
		partner->setOneFrameFacePlayer();
	// Measured again because the step above may have brought the owner within reach.
	if (owner->getDistanceToCharacter(partner) > reach)
		return;

	owner->setFacingDirection(owner->getDirectionTo(partner->getPos()));
	owner->playStandAnimation();
	int const partnerState = partner->getStateType();
	// A partner that is fighting or sitting is neither turned nor given the standing animation,
	// which would disturb the pose it is in.
	if (partnerState != kStateFighting && partnerState != kStateSitting) {
		partner->setFacingDirection(partner->getDirectionTo(owner->getPos()));
		partner->playStandAnimation();
		if (owner->isPlayer())
			partner->setOneFrameWalkButFacePlayerInstead();
	}
	// Idle is queued before the conversation is activated, so a state requested by the activation
	// comes after it.
	queueIdle();
	owner->talkActivate(partner);
}

void StateWalking::dismountWithin(OvGUI::Vector2d point, double distance)
{
	if (owner->getDrivingVehicle() && distanceTo(point) < distance)
		owner->removeFromVehicle();
}

double StateWalking::distanceTo(OvGUI::Vector2d point)
{
	return OvGUI::distanceBetweenPoints(owner->getPos(), point);
}

void StateWalking::pickUpWalk()
{
	PickUpElement* pickUp = pickUpTarget;
	if (!pickUp) {
		queueIdle();
		return;
	}
	if (!pathfinder)
		pathfindToPos(pickUp->getPos());
	// The end of the path counts at any distance, so a pick-up lying where the route cannot quite
	// lead is still taken; otherwise 30 units is near enough.
	bool const arrived = doPathfinder();
	if (!arrived && distanceTo(pickUp->getPos()) > kPickUpReach)
		return;
	// Taking it clears pickUpTarget through the pick-up's removal of every reference.
	owner->groundToInventory(pickUp);
	queueIdle();
}

void StateWalking::openDoorWalk()
{
	if (!door) {
		queueIdle();
		return;
	}
	OvGUI::Vector2d const goal = door->getAccessPointOut(owner);
	if (!pathfinder)
		pathfindToPos(goal);
	bool const arrived = doPathfinder();
	dismountWithin(goal, kDoorDismountDistance);
	// Distance alone decides here: a route that ends 5 units short does not try the door.
	if (distanceTo(goal) <= kDoorReach) {
		GameSession* game = owner->getGameWindow();
		DoorLockManager* locks = game ? game->getDoorLockManager() : nullptr;
		CharacterManager* characters = game ? game->getCharacterManager() : nullptr;
		// Without the session's lock manager the lock cannot be asked: the player stays out,
		// as a locked door would keep it, and others pass.
		bool const allowed = locks ? locks->attemptToUseDoor(door, owner) : !owner->isPlayer();
		if (!allowed) {
			owner->faceDirection(door->getEnterFaceDirection());
			queueIdle();
		} else {
			// Opening is checked through isOpen afterwards; a door that did not open leaves the
			// character idle in front of it.
			door->openDoor();
			// The walk through the door, queued by the placing, replaces this walk.
			if (door->isOpen() && characters)
				characters->placeCharacterInDoor(owner, door, true);
			else
				queueIdle();
		}
	}
	// A path that ended short of the goal is searched again next frame.
	if (arrived)
		pathfinder.reset();
}

void StateWalking::clickObjectWalk()
{
	if (!clickObject) {
		queueIdle();
		return;
	}
	OvGUI::Vector2d const goal = clickObject->getAccessPoint();
	if (!pathfinder)
		pathfindToPos(goal);
	bool const arrived = doPathfinder();
	double const d = distanceTo(goal);
	dismountWithin(goal, kClickObjectDismountDistance);
	// A path that ends 15 units away uses the object, one that ends 25 away does not. Passing at
	// 10 units with the path unfinished keeps walking, while 0.8 units is close enough at once.
	if ((arrived || d <= kClickObjectNear) && d <= kClickObjectReach) {
		// Without a session no script runs, yet the walk still ends in idle.
		if (GameSession* game = owner->getGameWindow())
			game->activateScriptIntStringString(clickObject->getActivateFunctionName(),
				clickObject->getClickObjectID(), clickObject->getParam2(), clickObject->getName());
		queueIdle();
		owner->faceDirection(clickObject->getGroundPoint() - owner->getPos());
	}
	// Never activated from farther than kClickObjectReach: a path that ends short of it is
	// searched again next frame.
	if (arrived)
		pathfinder.reset();
}

void StateWalking::mountVehicleWalk()
{
	VehicleElement* vehicle = vehicleTarget;
	if (!vehicle) {
		queueIdle();
		return;
	}
	if (!pathfinder)
		pathfindToPos(vehicle->getPos());
	// A rider leaves its present vehicle from within 100 units, well ahead of the 40 at which the
	// new one takes it as driver.
	dismountWithin(vehicle->getPos(), kMountDismountDistance);
	bool const arrived = doPathfinder();
	// The path's end is accepted at any distance, as for pick-ups.
	if (!arrived && distanceTo(vehicle->getPos()) > kMountReach)
		return;
	vehicle->addDriver(owner);
	queueIdle();
}

void StateWalking::sitWalk()
{
	if (!chair) {
		queueIdle();
		return;
	}
	OvGUI::Vector2d const access = chair->getAccessPoint();
	if (!pathfinder)
		pathfindToPos(access);
	dismountWithin(access, kSitDismountDistance);
	bool const arrived = doPathfinder();
	// The route leads to the access point, while the distance is measured to the chair itself;
	// either one is enough. The gap that remains is closed by StateSitting, which places the
	// sitter on the chair.
	if (arrived || distanceTo(chair->getPos()) <= kSitReach)
		StateMessages::instance()->sit(owner, chair);
}

// ---- the fight walk ----

namespace {

bool fences(CharacterElement* c)
{
	Weapon* w = c->getActiveWeapon();
	return w && w->doesFencing();
}

} // namespace

int StateWalking::getFightWalkType()
{
	// Needs a non-null fightCharacter, which fightWalk has checked. The type is worked out anew
	// each frame, so it can change in the middle of a route.
	CharacterElement* opponent = fightCharacter;
	if (StateWalking* walk = opponent->getStateWalking()) {
		// Mutual takes all of it: both walk to fight, each at the other, and both active weapons
		// fence. If one of them holds a pistol that does not fence, the opponent merely counts as
		// moving.
		if (walk->isFightWalk() && walk->getFightCharacter() == owner && fences(owner) &&
			fences(opponent))
			return kFightWalkMutual;
		return kFightWalkMoving;
	}
	if (opponent->getStateType() == kStateFighting)
		return kFightWalkJoining;
	// Covers every remaining state of the opponent, sitting and idle included.
	return kFightWalkStanding;
}

bool StateWalking::undefendedAllowed() { return fightCharacter->allowUndefendedAttackFrom(owner); }

bool StateWalking::takeClosestFreeSlot()
{
	// Overwrites slot even on failure, leaving it negative. A false result means idle is already
	// queued, so callers just return.
	slot = fightCharacter->getClosestFreeSlot(owner);
	if (slot >= 0)
		return true;
	queueIdle();
	return false;
}

bool StateWalking::startWalkTowardsSlot()
{
	if (!takeClosestFreeSlot())
		return false;
	pathfindToPos(fightCharacter->getSlotPos(slot));
	return true;
}

void StateWalking::startWalkTowardsTargetCenter() { pathfindToPos(fightCharacter->getPos()); }

void StateWalking::startLeadTarget() { pathfindToPos(getLeadPos(fightCharacter)); }

void StateWalking::repathIfEndMoved(OvGUI::Vector2d point)
{
	if (!pathfinder) {
		pathfindToPos(point);
		return;
	}
	OvGUI::Vector2d const end = pathfinder->getEnd();
	// Unlike pathfindPeriodMet this looks at position, not time: a slot that has shifted 0.3 units
	// keeps the route, and one that has shifted 0.5 on either axis gets a new search at once.
	if (std::fabs(end.x - point.x) >= kSlotEndTolerance ||
		std::fabs(end.y - point.y) >= kSlotEndTolerance)
		pathfindToPos(point);
}

bool StateWalking::updateWalkTowardsSlotStationary()
{
	// A slot taken by someone else since the last frame is given up here for the closest free one.
	if (slot == -1 || !fightCharacter->isSlotFree(slot, owner))
		if (!takeClosestFreeSlot())
			return false;
	repathIfEndMoved(fightCharacter->getSlotPos(slot));
	return true;
}

void StateWalking::dismountIfCloseEnough()
{
	if (owner->getDrivingVehicle() &&
		owner->getDistanceToCharacter(fightCharacter) <= kDismountDistance)
		owner->removeFromVehicle();
}

void StateWalking::tellOpponentOppositeSlot()
{
	// The slots must face each other: an owner heading for the right side of the opponent has the
	// opponent on its own left. Nothing is sent when the opponent is no longer walking.
	if (StateWalking* walk = fightCharacter->getStateWalking())
		walk->setSlot(StateFighting::oppositeSlot(slot));
}

void StateWalking::fightWalk()
{
	CharacterElement* opponent = fightCharacter;
	if (!opponent || (!owner->getMeleeWeapon() && !owner->getRangedWeapon())) {
		queueIdle();
		return;
	}
	StateMessages* queue = StateMessages::instance();
	// Comes before the type is worked out, because fences looks at the active weapon.
	owner->switchToOptimalWeapon(opponent);
	int const type = getFightWalkType();
	bool const allowed = undefendedAllowed();

	// First route, or a new one after setFightWalk. A slot is claimed where fencing is expected;
	// where an undefended attack is allowed, the opponent itself or the point ahead of it is the
	// goal, and no slot is needed.
	if (!pathfinder) {
		switch (type) {
		case kFightWalkMutual:
			if (!startWalkTowardsSlot())
				return;
			tellOpponentOppositeSlot();
			break;
		case kFightWalkJoining:
			if (!startWalkTowardsSlot())
				return;
			break;
		case kFightWalkMoving:
			if (allowed)
				startLeadTarget();
			else if (!startWalkTowardsSlot())
				return;
			break;
		default:
			if (allowed)
				startWalkTowardsTargetCenter();
			else if (!startWalkTowardsSlot())
				return;
			break;
		}
	}

	// The search could not lead to its goal. A ranged weapon may still be used from here if the
	// position allows it; anyone else gives up instead of walking a useless route.
	if (pathfinder && pathfinder->getCouldntGetToTermNodes()) {
		Weapon* weapon = owner->getActiveWeapon();
		if (weapon && weapon->isRangedWeapon() && allowed &&
			owner->canDoUndefendedFromCurrentPos(opponent))
			queue->undefendedAttack(owner, opponent);
		else
			queueIdle();
		return;
	}

	// Keep the route aimed at the opponent, or at a slot that is still free.
	switch (type) {
	case kFightWalkMutual: {
		dismountIfCloseEnough();
		if (!opponent->isSlotFree(slot, owner) && !takeClosestFreeSlot())
			return;
		// Repeated every frame, since either walker may have had to change slots.
		tellOpponentOppositeSlot();
		OvGUI::Vector2d const slotPos = opponent->getSlotPos(slot);
		// Both characters are moving, so the slot moves too; searching by period avoids a new
		// search every frame.
		if (pathfindPeriodMet(slotPos))
			pathfindToPos(slotPos);
		break;
	}
	case kFightWalkMoving:
		// A rider is not taken off its vehicle here, as it is for the other types, so it stays
		// mounted while the opponent keeps walking.
		if (allowed) {
			OvGUI::Vector2d const lead = getLeadPos(opponent);
			if (pathfindPeriodMet(lead))
				pathfindToPos(lead);
		} else if (!updateWalkTowardsSlotStationary()) {
			return;
		}
		break;
	case kFightWalkJoining:
		dismountIfCloseEnough();
		if (!updateWalkTowardsSlotStationary())
			return;
		break;
	default:
		dismountIfCloseEnough();
		if (allowed)
			repathIfEndMoved(opponent->getPos());
		else if (!updateWalkTowardsSlotStationary())
			return;
		break;
	}

	// Move; the end of the route, or coming within striking distance where a strike
	// without an exchange is possible, is arrival.
	if (!doPathfinder()) {
		// With the route unfinished, closeness counts if the opponent stands or an undefended
		// attack is allowed. Otherwise the owner has to reach the end of its route.
		if (type != kFightWalkStanding && !allowed)
			return;
		if (owner->getDistanceToCharacter(opponent) > owner->getUndefendedAttackDistance())
			return;
	}

	// The sign test comes first so that no position is asked for slot -1.
	auto nearSlot = [&]() {
		return slot >= 0 && OvGUI::distanceBetweenPoints(owner->getPos(),
		                        opponent->getSlotPos(slot)) <= kSlotReach;
	};
	// Two fencers walking at each other go on to the slots below even if an undefended attack
	// would be allowed.
	if (allowed && type != kFightWalkMutual) {
		if (owner->canDoUndefendedFromCurrentPos(opponent))
			queue->undefendedAttack(owner, opponent);
		else
			pathfindToPos(opponent->getPos());
		return;
	}
	switch (type) {
	case kFightWalkMutual:
		if (nearSlot()) {
			// The owner stands in the opponent's slot, so the opponent takes the opposite one
			// around the owner.
			queue->fightEachOther(owner, StateFighting::oppositeSlot(slot), opponent, slot);
			return;
		}
		// The route ended but the slot has moved more than 4 units off: choose again and search at
		// once, without waiting for the period.
		if (!takeClosestFreeSlot())
			return;
		tellOpponentOppositeSlot();
		pathfindToPos(opponent->getSlotPos(slot));
		return;
	case kFightWalkMoving:
		// No fight starts while the opponent walks.
		if ((slot == -1 || !opponent->isSlotFree(slot, owner)) && !takeClosestFreeSlot())
			return;
		// A new route each time the old one ends keeps the owner following until the opponent
		// stops, fights or may be attacked undefended.
		pathfindToPos(opponent->getSlotPos(slot));
		return;
	case kFightWalkJoining:
		if (nearSlot()) {
			// The opponent already has a fight, so this request places just the owner.
			queue->fight(owner, opponent, slot);
			return;
		}
		break;
	default:
		if (nearSlot()) {
			// A standing opponent is drawn into the fight along with the owner.
			queue->fightEachOther(owner, StateFighting::oppositeSlot(slot), opponent, slot);
			return;
		}
		break;
	}
	// Reached when joining a fight or facing a standing opponent, with the owner still more than 4
	// units from its slot or without one. It heads for the closest free slot now, or goes idle if
	// none is left.
	if (takeClosestFreeSlot())
		pathfindToPos(opponent->getSlotPos(slot));
}
