// The motion side of a character: its position and shapes (its vehicle's while it rides),
// the contain zone, line of sight and free positions, flight from a point, and its part in
// the element engine's collision pass with the reactions to scenery, other characters and
// vehicles.
#include "game/characters/characterelement.h"

#include <cmath>
#include <list>

#include "game/characters/characterstate.h"
#include "game/characters/statewalking.h"
#include "game/economy/vehicleelement.h"
#include "game/levels/elementengine.h"
#include "game/levels/intersectedelements.h"
#include "game/levels/level.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"

namespace {

// A walker keeps the side it chose to slide to for at least this long.
constexpr double kSidestepChoicePeriod = 0.25;
// Two walkers whose headings differ by this much or more cross (and sidestep); closer, they
// walk the same way and one waits; from kHeadOnAngle on they step to the same side of their
// own headings, below it to opposite sides.
constexpr double kCrossingAngle = 45.0;
constexpr double kHeadOnAngle = 90.0;
// Sides at which a walker slides along something standing, and past another walker.
constexpr double kSlideAngle = 90.0;
constexpr double kPassAngle = 65.0;
// A path point this close to a sliding walker that lies inside what it slides along (or
// inside the walker) is skipped.
constexpr double kSkipPointReach = 25.0;
// The point ahead of two walkers that decides which of them waits.
constexpr double kFrontDistance = 100.0;

// v with its angle grown by a degrees, its length kept.
OvGUI::Vector2d turned(OvGUI::Vector2d v, double a)
{
	double angle = v.getTheta() + a;
	OvGUI::set0To360(angle);
	v.setTheta(angle);
	return v;
}

// The size of the angle between two vectors, 0..180.
double angleBetween(OvGUI::Vector2d a, OvGUI::Vector2d b)
{
	return std::fabs(OvGUI::angleDifference(a.getTheta(), b.getTheta()));
}

double deltaT() { return OvGUI::Timer::instance()->getDeltaT(); }

} // namespace

// ---- shapes ----

OvGUI::ConvexPolygons* CharacterElement::getIntersectionPolys()
{
	if (activeState && !activeState->getOwnerHasIntersectionPolys())
		return nullptr;
	if (drivingVehicle)
		return drivingVehicle->getIntersectionPolysForCharToUse();
	return intersectionPolys.get();
}

OvGUI::ConvexPolygons* CharacterElement::getHighlightMouseOverPolys()
{
	return drivingVehicle ? drivingVehicle->getHighlightMouseOverPolys()
	                      : highlightMouseOverPolys.get();
}

OvGUI::ConvexPolygons* CharacterElement::getOuterMouseOverPolys()
{
	return drivingVehicle ? drivingVehicle->getOuterMouseOverPolys() : outerMouseOverPolys.get();
}

OvGUI::ConvexPolygons* CharacterElement::getInnerMouseOverPolys()
{
	return drivingVehicle ? drivingVehicle->getInnerMouseOverPolys() : innerMouseOverPolys.get();
}

// ---- contain zone, sight and free positions ----

void CharacterElement::setContainZone(bool on, double x, double y, double radius)
{
	containZoneOn = on;
	containZoneX = x;
	containZoneY = y;
	containZoneRadius = radius;
}

bool CharacterElement::isOutsideContainZone(OvGUI::Vector2d p) const
{
	return containZoneOn &&
	       OvGUI::distanceBetweenPoints(p.x, p.y, containZoneX, containZoneY) > containZoneRadius;
}

bool CharacterElement::isOutsideInnerContainZone(OvGUI::Vector2d p) const
{
	return containZoneOn && OvGUI::distanceBetweenPoints(p.x, p.y, containZoneX, containZoneY) >
	                            0.7 * containZoneRadius;
}

bool CharacterElement::isFreePosition(OvGUI::Vector2d p)
{
	if (!level)
		return false;
	OvGUI::ConvexPolygons* polys = getIntersectionPolys();
	if (!polys || polys->size() == 0)
		return true;
	return !level->getElementEngine()->intersectsWithAnything(p, this);
}

void CharacterElement::getAwayFromPoint(double x, double y)
{
	OvGUI::Vector2d away = pos - OvGUI::Vector2d(x, y);
	double d = away.getR();
	if (d >= 150)
		return;
	double minR = 150 - d;
	OvGUI::boundDouble(minR, 0, 1000000);
	double maxR = 250 - d;
	OvGUI::boundDouble(maxR, minR + 1, 1000000);
	for (int i = 0; i < 5; ++i) {
		double angle = away.getTheta() + OvGUI::randomDouble(-15, 15);
		OvGUI::set0To360(angle);
		OvGUI::Vector2d step(0, 0);
		step.setPolar(OvGUI::randomDouble(minR, maxR), angle);
		OvGUI::Vector2d target = pos + step;
		if (isFreePosition(target)) {
			pathfindToPos(target.x, target.y);
			return;
		}
	}
}

bool CharacterElement::lineOfSightTo(CharacterElement* other)
{
	if (!level || !other || other->getLevel() != level)
		return false;
	OvGUI::Vector2d p = other->getPos();
	return !level->getElementEngine()->intersectsLineWithStatic(pos.x, pos.y, p.x, p.y, false);
}

bool CharacterElement::isPathfinding() { return getStateType() == kStateWalking; }

// ---- walking ----

bool CharacterElement::isMovingOnPath()
{
	StateWalking* walk = getStateWalking();
	return walk && !walk->isHesitating();
}

void CharacterElement::hesitatePathfinding(double seconds)
{
	if (StateWalking* walk = getStateWalking())
		walk->hesitatePathfinding(seconds);
}

void CharacterElement::pathfinderSkipPos(OvGUI::Vector2d p)
{
	if (StateWalking* walk = getStateWalking())
		walk->pathfinderSkipPos(p);
}

double CharacterElement::getTalkDistance(CharacterElement* other)
{
	double reach = drivingVehicle ? 50 : 25;
	if (other)
		reach += other->getDrivingVehicle() ? 50 : 25;
	return reach;
}

// ---- collisions ----

void CharacterElement::intersectAndAddToList(Element* other,
	std::list<IntersectedElements*>& out)
{
	if (!other)
		return;
	switch (other->getElementType()) {
	case kElementVehicle:
		if (static_cast<VehicleElement*>(other)->getDriver() == this)
			return;
		[[fallthrough]];
	case kElementTile:
	case kElementCharacter:
	case kElementDoor:
	case kElementClickObject:
	case kElementChair: {
		OvGUI::Vector2d push(0, 0);
		if (checkIntersection(other, push))
			out.push_back(new IntersectedElements(this, other, push));
		break;
	}
	default:
		break;
	}
}

void CharacterElement::doReaction(Element* other, OvGUI::Vector2d push)
{
	if (!other)
		return;
	switch (other->getElementType()) {
	case kElementTile:
	case kElementDoor:
	case kElementClickObject:
	case kElementChair:
		setPos(pos + push);
		if (activeState)
			activeState->messageTileCollision();
		break;
	case kElementCharacter: {
		auto* them = static_cast<CharacterElement*>(other);
		bool const we = isMovingOnPath();
		bool const they = them->isMovingOnPath();
		if (we && they) {
			reactBothCharsMove(push, them);
		} else if (we) {
			reactWeMoveOtherElemNot(push, them);
		} else if (they) {
			them->reactWeMoveOtherElemNot(push * -1, this);
		} else {
			setPos(pos + push * 0.5);
			them->setPos(them->getPos() - push * 0.5);
		}
		break;
	}
	case kElementVehicle: {
		auto* vehicle = static_cast<VehicleElement*>(other);
		bool const we = isMovingOnPath();
		bool const itMoves = vehicle->isMoving();
		if (we && !itMoves) {
			reactWeMoveOtherElemNotPushOtherToo(push, vehicle);
		} else if (we) {
			reactWeMoveOtherElemNot(push, vehicle);
		} else if (!itMoves) {
			setPos(pos + push * 0.5);
			vehicle->setPos(vehicle->getPos() - push * 0.5);
		}
		break;
	}
	default:
		break;
	}
}

void CharacterElement::reactWeMoveOtherElemNot(OvGUI::Vector2d push, Element* other)
{
	reactWeMoveOtherElemNotHelper(push, other, false);
}

void CharacterElement::reactWeMoveOtherElemNotPushOtherToo(OvGUI::Vector2d push, Element* other)
{
	reactWeMoveOtherElemNotHelper(push, other, true);
}

void CharacterElement::reactWeMoveOtherElemNotHelper(OvGUI::Vector2d push, Element* other,
	bool pushOtherToo)
{
	OvGUI::Vector2d const plus = turned(effectiveVel, kSlideAngle);
	OvGUI::Vector2d const minus = turned(effectiveVel, -kSlideAngle);
	if (sidestepChoiceTime > kSidestepChoicePeriod) {
		sidestepSide = angleBetween(plus, push) < angleBetween(minus, push);
		sidestepChoiceTime = 0;
	}
	OvGUI::Vector2d const side = sidestepSide ? plus : minus;
	double const dt = deltaT();
	if (pushOtherToo) {
		setPos(pos + side * (0.5 * dt));
		other->setPos(other->getPos() - side * (0.5 * dt));
	} else {
		setPos(pos + side * dt);
	}

	// A path point the walker cannot stand on is passed.
	OvGUI::Vector2d point = nextPathPos;
	if ((point - pos).getR() > kSkipPointReach)
		return;
	OvGUI::ConvexPolygons* theirs = other->getIntersectionPolys();
	OvGUI::ConvexPolygons* ours = getIntersectionPolys();
	if ((theirs && theirs->checkPointIntersection(other, point)) ||
		(ours && ours->checkPointIntersection(this, point)))
		pathfinderSkipPos(point);
}

void CharacterElement::reactBothCharsMove(OvGUI::Vector2d push, CharacterElement* other)
{
	double const a = angleBetween(effectiveVel, other->effectiveVel);
	if (a >= kCrossingAngle) {
		OvGUI::Vector2d const plus = turned(effectiveVel, kPassAngle);
		OvGUI::Vector2d const minus = turned(effectiveVel, -kPassAngle);
		OvGUI::Vector2d const otherPlus = turned(other->effectiveVel, kPassAngle);
		OvGUI::Vector2d const otherMinus = turned(other->effectiveVel, -kPassAngle);
		if (sidestepChoiceTime > kSidestepChoicePeriod &&
			other->sidestepChoiceTime > kSidestepChoicePeriod) {
			sidestepSide = angleBetween(plus, push) < angleBetween(minus, push);
			other->sidestepSide = a >= kHeadOnAngle ? sidestepSide : !sidestepSide;
			sidestepChoiceTime = 0;
			other->sidestepChoiceTime = 0;
		}
		double const dt = deltaT();
		setPos(pos + (sidestepSide ? plus : minus) * dt);
		other->setPos(other->getPos() + (other->sidestepSide ? otherPlus : otherMinus) * (0.5 * dt));
		return;
	}

	// The same way: one of the two waits, the slower, else the one behind.
	CharacterElement* waiter = this;
	double const ours = getWalkSpeed();
	double const theirs = other->getWalkSpeed();
	if (ours != theirs) {
		waiter = ours < theirs ? this : other;
	} else {
		OvGUI::Vector2d dir = (previousEffectiveVel + other->previousEffectiveVel) * 0.5;
		if (dir.x == 0 && dir.y == 0) {
			waiter = OvGUI::randomBool() ? other : this;
		} else {
			dir.normalize();
			OvGUI::Vector2d const front = (pos + other->pos) * 0.5 + dir * kFrontDistance;
			waiter = (other->pos - front).getR() > (pos - front).getR() ? other : this;
		}
	}
	waiter->hesitatePathfinding(StateWalking::kGiveWayTime);
}
