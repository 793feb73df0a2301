#include "game/characters/statewalkthroughdoor.h"

#include <algorithm>
#include <cmath>

#include "game/characters/characterelement.h"
#include "game/characters/statemessages.h"
#include "game/objects/doorelement.h"
#include "game/objects/doortype.h"
#include "toolkit/core/timer.h"

namespace {

// On stairs the walker turns from the level way onto the slope this far (in x) from the
// door's position: at the head of a stair and at its foot.
constexpr double kStairsTopTurn = 40.0;
constexpr double kStairsBottomTurn = 60.0;
// The fade of a door covers the last this many units of y before the inner access point ...
constexpr double kDoorFadeLength = 30.0;
// ... that of a stair the last this many of x, for the player and for other characters.
constexpr double kStairsFadePlayer = 40.0;
constexpr double kStairsFadeOther = 20.0;
// Facing down, for the stand at a boat's door.
constexpr int kFaceDown = 2;

constexpr double kPi = 3.14159265358979323846;

// The direction of a heading in degrees, counter-clockwise from +x on the y-down screen.
OvGUI::Vector2d heading(double degrees)
{
	double const r = degrees * kPi / 180.0;
	return OvGUI::Vector2d(std::cos(r), -std::sin(r));
}

bool hidesOthers(int kind)
{
	return kind == DoorType::kStairsBottom || kind == DoorType::kBoatBottom;
}

} // namespace

void StateWalkThroughDoor::initSelf()
{
	DoorElement* door = owner->getInDoor();
	if (!goingIn && door && !owner->isPlayer() && hidesOthers(door->getDoorType()->getType()))
		charOpacity = 0;
}

void StateWalkThroughDoor::update()
{
	DoorElement* door = owner->getInDoor();
	if (!door) {
		StateMessages::instance()->idle(owner);
		return;
	}
	double const dt = OvGUI::Timer::instance()->getDeltaT();
	double const speed = owner->getWalkSpeed();
	int const kind = door->getDoorType()->getType();
	bool const flip = door->getDoorType()->getFlipX();
	double const doorX = door->getPos().x;
	OvGUI::Vector2d const at = owner->getPos();

	// The way across the doorway, and the facing of the walk.
	OvGUI::Vector2d v(0, 0);
	OvGUI::Vector2d facing(0, 0);
	switch (kind) {
	case DoorType::kDoorTop:
		v = OvGUI::Vector2d(0, goingIn ? -speed : speed);
		facing = v;
		break;
	case DoorType::kDoorBottom:
		v = OvGUI::Vector2d(0, goingIn ? speed : -speed);
		facing = v;
		break;
	case DoorType::kStairsTop:
		if (!flip) {
			bool const level = at.x > doorX + kStairsTopTurn;
			v = heading(goingIn ? (level ? 180 : 225) : (level ? 0 : 45)) * speed;
			facing = OvGUI::Vector2d(goingIn ? -1 : 1, 0);
		} else {
			bool const level = at.x < doorX - kStairsTopTurn;
			v = heading(goingIn ? (level ? 0 : 315) : (level ? 180 : 135)) * speed;
			facing = OvGUI::Vector2d(goingIn ? 1 : -1, 0);
		}
		break;
	case DoorType::kStairsBottom:
		if (!flip) {
			bool const level = at.x < doorX - kStairsBottomTurn;
			v = heading(goingIn ? (level ? 0 : 45) : (level ? 180 : 225)) * speed;
			facing = OvGUI::Vector2d(goingIn ? 1 : -1, 0);
		} else {
			bool const level = at.x > doorX + kStairsBottomTurn;
			v = heading(goingIn ? (level ? 180 : 135) : (level ? 0 : 315)) * speed;
			facing = OvGUI::Vector2d(goingIn ? -1 : 1, 0);
		}
		break;
	default: // a boat: the character stands while the passage time runs
		break;
	}
	if (kind == DoorType::kBoatBottom) {
		owner->setFacingDirection(kFaceDown);
		owner->playStandAnimation();
	} else {
		owner->playWalkAnimation(facing);
	}

	owner->setPos(at + v * dt);
	double const x = owner->getPos().x;
	double const y = owner->getPos().y;
	OvGUI::Vector2d const in = door->getAccessPointIn(owner);
	OvGUI::Vector2d const target = goingIn ? in : door->getAccessPointOut(owner);

	// How far the passage has gone: 0 where the doorway begins to hide the character, 1 at
	// the inner access point, in both directions.
	double const d = owner->isPlayer() ? kStairsFadePlayer : kStairsFadeOther;
	double f = 0;
	switch (kind) {
	case DoorType::kDoorTop: f = (in.y + kDoorFadeLength - y) / kDoorFadeLength; break;
	case DoorType::kDoorBottom: f = (y - (in.y - kDoorFadeLength)) / kDoorFadeLength; break;
	case DoorType::kStairsTop: f = flip ? (x - (in.x - d)) / d : (in.x + d - x) / d; break;
	case DoorType::kStairsBottom: f = flip ? (in.x + d - x) / d : (x - (in.x - d)) / d; break;
	default:
		passageTime += dt;
		f = std::clamp(goingIn ? passageTime : 1.0 - passageTime, 0.0, 1.0);
		break;
	}

	if (f <= 0) {
		fadeColour[3] = 0;
	} else if (goingIn) {
		fadeColour[0] = door->getFadeToR();
		fadeColour[1] = door->getFadeToG();
		fadeColour[2] = door->getFadeToB();
		fadeColour[3] = std::clamp(float(f) * door->getFadeToA(), 0.0f, 1.0f);
	} else {
		fadeColour[0] = door->getFadeFromR();
		fadeColour[1] = door->getFadeFromG();
		fadeColour[2] = door->getFadeFromB();
		fadeColour[3] = std::clamp(float(f) * door->getFadeFromA(), 0.0f, 1.0f);
	}
	f = std::clamp(f, 0.0, 1.0);
	// The player stays opaque: the screen fade covers it.
	if (!owner->isPlayer() && hidesOthers(kind))
		charOpacity = float(1.0 - f);

	bool finished = false;
	switch (kind) {
	case DoorType::kDoorTop: finished = goingIn ? y < target.y : y > target.y; break;
	case DoorType::kDoorBottom: finished = goingIn ? y > target.y : y < target.y; break;
	case DoorType::kStairsTop:
		// Going in leftwards (rightwards when mirrored), coming out the other way.
		finished = (goingIn != flip) ? x < target.x : x > target.x;
		break;
	case DoorType::kStairsBottom: finished = (goingIn != flip) ? x > target.x : x < target.x; break;
	default: finished = passageTime >= kBoatPassageTime; break;
	}
	if (!finished)
		return;
	owner->setPos(OvGUI::Vector2d(x, target.y));
	// The placing queues what comes next: a walk out of the destination door, or idle.
	if (goingIn)
		door->putCharacterAtDestination(owner);
	else
		door->putCharacterAtSource(owner);
}

void StateWalkThroughDoor::getFadeColour(float& r, float& g, float& b, float& a)
{
	r = fadeColour[0];
	g = fadeColour[1];
	b = fadeColour[2];
	a = fadeColour[3];
}

void StateWalkThroughDoor::setWalkThroughDoor(bool in)
{
	goingIn = in;
	DoorElement* door = owner->getInDoor();
	if (!in && door) {
		fadeColour[0] = door->getFadeFromR();
		fadeColour[1] = door->getFadeFromG();
		fadeColour[2] = door->getFadeFromB();
		fadeColour[3] = door->getFadeFromA();
	}
}
