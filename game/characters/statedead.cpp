/*
 * Ends a character's activity on entry, then keeps it still and counts the time since death; only
 * characters allowed to die for good go on to fade and be marked for deletion.
 */
#include "game/characters/statedead.h"

#include <algorithm>

#include "game/characters/characterelement.h"
#include "game/objects/doorelement.h"
#include "toolkit/core/timer.h"

void StateDead::initSelf()
{
	owner->playDieAnimation();
	timeSinceDie = 0;
	owner->setHitPoints(0);
	owner->releaseStateAndFaceReferences();
	if (owner->getAllowPermanentDeath())
		owner->clearEnemyCharacters();
}

void StateDead::update()
{
	// Someone who dies inside a doorway falls at the door's outer access point.
	if (DoorElement* door = owner->getInDoor())
		owner->setLevel(door->getLevel(), door->getAccessPointOut(owner));
	owner->setEffectiveVel(OvGUI::Vector2d(0, 0));
	double dt = OvGUI::Timer::instance()->getDeltaT();
	timeSinceDie += dt;
	if (!owner->getAllowPermanentDeath())
		return;
	if (timeSinceDie > kLieTime && !fading) {
		fading = true;
		fadeTime = 0;
	}
	if (fading) {
		fadeTime += dt;
		// Falls by half per second: 0.5 s gives 0.75, 2 s gives 0, and the clamp holds it there.
		opacity = float(std::clamp(1.0 - fadeTime * 0.5, 0.0, 1.0));
		if (fadeTime > kFadeTime)
			owner->setDeleteMe();
	}
}
