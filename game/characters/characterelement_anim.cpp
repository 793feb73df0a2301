#include "game/characters/characterelement.h"

#include "game/characters/characterpiece.h"
#include "game/characters/characterpieceanimtypes.h"
#include "game/economy/horseelement.h"
#include "game/economy/vehicleelement.h"
#include "toolkit/pictures/animation.h"
#include "toolkit/files/utils.h"

namespace {

using Types = CharacterPieceAnimTypes;

// A walk that starts this soon after the body switched to standing keeps standing: one-frame
// stops and starts do not flicker.
constexpr double kMinStandBeforeWalk = 0.1;
// The walk's direction is chosen again at most this often, so that a jittery path does not
// flip between two facings.
constexpr double kWalkChoicePeriod = 0.15;
// Footfalls within the walk animation's second, on foot and riding.
constexpr double kFootfalls[2] = {0.126, 0.626};
constexpr double kHoofFalls[2] = {0.34, 0.84};
// Least seconds between steps: a footfall or a stop, and a turn.
constexpr double kStepInterval = 0.2;
constexpr double kTurnStepInterval = 0.4;

// The drawn direction and mirror of each facing (0 right, clockwise): the right-hand facings
// mirror the left-hand ones.
struct FacingAnim {
	int direction;
	bool flipped;
};
constexpr FacingAnim kFacingAnims[8] = {
	{Types::kLeft, true},      // 0 right
	{Types::kLeftDown, true},  // 1 down-right
	{Types::kDown, false},     // 2 down
	{Types::kLeftDown, false}, // 3 down-left
	{Types::kLeft, false},     // 4 left
	{Types::kLeftUp, false},   // 5 up-left
	{Types::kUp, false},       // 6 up
	{Types::kLeftUp, true},    // 7 up-right
};


} // namespace

int CharacterElement::facingOfAngle(double angle)
{
	if (angle <= 22.5 || angle > 337.5)
		return 0;
	if (angle <= 67.5)
		return 7;
	if (angle <= 112.5)
		return 6;
	if (angle <= 157.5)
		return 5;
	if (angle <= 202.5)
		return 4;
	if (angle <= 247.5)
		return 3;
	if (angle <= 292.5)
		return 2;
	return 1;
}

void CharacterElement::playCharAnimType(int type, bool flipX, double speedMult)
{
	currentAnimType = type;
	for (CharacterPiece* p : characterPieces)
		p->play(type, flipX, speedMult);
}

void CharacterElement::playDriverAndVehicleAnimType(int type, bool flipX, double speedMult)
{
	playCharAnimType(type, flipX, speedMult);
	if (auto* horse = dynamic_cast<HorseElement*>(drivingVehicle))
		horse->playCharAnimType(type, flipX, speedMult);
}

void CharacterElement::matchCurrentAnimation(CharacterPiece* piece)
{
	if (!piece || currentAnimType < 0)
		return;
	for (CharacterPiece* other : characterPieces) {
		if (!other || other == piece)
			continue;
		if (piece->matchAnimationWith(other, currentAnimType))
			return;
	}
}

bool CharacterElement::isAnimationVisible()
{
	for (CharacterPiece* p : characterPieces) {
		if (p->isAnimationVisible())
			return true;
	}
	return false;
}

void CharacterElement::ensureVisibleCharacterPieces()
{
	if (!isAnimationVisible())
		playStandAnimation();
}

void CharacterElement::playFacingGroup(int group, int facing, double speedMult, bool withVehicle)
{
	if (facing < 0 || facing > 7)
		return;
	FacingAnim const& f = kFacingAnims[facing];
	if (withVehicle)
		playDriverAndVehicleAnimType(group + f.direction, f.flipped, speedMult);
	else
		playCharAnimType(group + f.direction, f.flipped, speedMult);
}

void CharacterElement::playStandAnimation()
{
	// Only the switch into standing restarts the clock of the stand.
	if (animMode != 2)
		timeInAnimMode = 0;
	animMode = 2;
	bool const riding = drivingVehicle != nullptr;
	playFacingGroup(riding ? Types::kHorseRiderStand : Types::kStand, facingDirection, 1.0, riding);
	// The last step of a walk that ends here (not for one that ended by mounting).
	if (wasWalking && !(riding && !wasWalkingRiding))
		playStepSound(kStepInterval);
	wasWalking = false;
	wasWalkingRiding = false;
}

void CharacterElement::playWalkAnimation(OvGUI::Vector2d direction)
{
	playWalkAnimation(direction, walkAnimSpeed);
}

void CharacterElement::chooseWalkAnimation(OvGUI::Vector2d direction, double speedMult)
{
	double angle = direction.getTheta();
	OvGUI::set0To360(angle);
	int const facing = facingOfAngle(angle);
	facingDirection = facing;
	if (drivingVehicle) {
		drivingVehicle->setFacingDirection(facing);
		playFacingGroup(Types::kHorseRiderTrot, facing, drivingVehicle->getWalkAnimSpeedMult(),
			true);
	} else {
		playFacingGroup(Types::kWalk, facing, speedMult, false);
	}
	walkAnimChoiceTime = 0;
	walkAnimChosenRiding = drivingVehicle != nullptr;
}

void CharacterElement::playWalkAnimation(OvGUI::Vector2d direction, double speedMult)
{
	animMode = 1;
	if (timeInAnimMode < kMinStandBeforeWalk)
		return;
	int const facingBefore = facingDirection;
	bool const riding = drivingVehicle != nullptr;
	if (walkAnimChoiceTime > kWalkChoicePeriod || !isAnimationVisible()
	    || walkAnimChosenRiding != riding)
		chooseWalkAnimation(direction, speedMult);

	// Footfalls: a mark passed since the last request sounds a step. When the animation
	// wraps round, the time drops and no mark is passed.
	for (CharacterPiece* p : characterPieces) {
		OvGUI::Animation* a = p->getAnimation();
		if (!a)
			continue;
		double const t = a->getTimePosition();
		double const* marks = riding ? kHoofFalls : kFootfalls;
		for (int i = 0; i < 2; ++i) {
			if (lastWalkAnimTimePos < marks[i] && marks[i] <= t) {
				playStepSound(kStepInterval);
				break;
			}
		}
		lastWalkAnimTimePos = t;
		break;
	}

	if (wasWalking && facingDirection != facingBefore)
		playStepSound(kTurnStepInterval);
	wasWalking = true;
	wasWalkingRiding = riding;
}

void CharacterElement::playSitAnimation(int facing)
{
	animMode = 3;
	if (facing == 0 || facing == 4)
		playDriverAndVehicleAnimType(Types::kSitLeft, facing == 0, 1.0);
	wasWalking = false;
	wasWalkingRiding = false;
}

void CharacterElement::playDieAnimation()
{
	animMode = 4;
	int type = -1;
	bool flipped = false;
	switch (facingDirection) {
	case 0:
		type = OvGUI::randomBool() ? Types::kDieLeftDown : Types::kDieLeftUp;
		flipped = true;
		break;
	case 1:
		type = Types::kDieLeftDown;
		flipped = true;
		break;
	case 2:
		type = Types::kDieLeftDown;
		flipped = OvGUI::randomBool();
		break;
	case 3:
		type = Types::kDieLeftDown;
		break;
	case 4:
		type = OvGUI::randomBool() ? Types::kDieLeftDown : Types::kDieLeftUp;
		break;
	case 5:
		type = Types::kDieLeftUp;
		break;
	case 6:
		type = Types::kDieLeftUp;
		flipped = OvGUI::randomBool();
		break;
	case 7:
		type = Types::kDieLeftUp;
		flipped = true;
		break;
	default:
		break;
	}
	if (type >= 0)
		playCharAnimType(type, flipped, 1.0);
	wasWalking = false;
	wasWalkingRiding = false;
}

// Aim and guard face the fight slot of the character's target while it fights, otherwise
// its own facing.
void CharacterElement::playAimRifleAnimation()
{
	animMode = 7;
	playFacingGroup(Types::kFightAimRifle, getFacingSlot(), 1.0, false);
	wasWalking = false;
	wasWalkingRiding = false;
}

void CharacterElement::playAimPistolAnimation()
{
	animMode = 6;
	playFacingGroup(Types::kFightAimPistol, getFacingSlot(), 1.0, false);
	wasWalking = false;
	wasWalkingRiding = false;
}

void CharacterElement::playEnGardeAnimation()
{
	animMode = 5;
	playFacingGroup(Types::kFightEnGarde, getFacingSlot(), 1.0, false);
	wasWalking = false;
	wasWalkingRiding = false;
}
