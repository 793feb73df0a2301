/*
 * Keeps an idle character standing while it looks for a fight at intervals. Its update only queues
 * requests, so the character stays in this state until the queue is processed.
 */
#include "game/characters/stateidle.h"

#include "game/characters/characterelement.h"
#include "game/characters/statemessages.h"
#include "toolkit/core/timer.h"

void StateIdle::update()
{
	owner->playStandAnimation();
	owner->setEffectiveVel(OvGUI::Vector2d(0, 0));
	double dt = OvGUI::Timer::instance()->getDeltaT();
	idleTime += dt;
	if (lookTimer >= 0)
		lookTimer -= dt;

	bool fightWalkQueued = false;
	// The timer restarts only inside this branch, so a character that gains a weapon or an enemy
	// after it ran out looks at once.
	if (owner->activelyLookForTarget() && owner->hasLiveEnemy() &&
		(owner->getMeleeWeapon() || owner->getRangedWeapon()) && lookTimer <= 0) {
		CharacterElement* target = nullptr;
		int slot = -1;
		owner->findBestTargetSlot(target, slot);
		if (target && slot >= 0 && !owner->isOutsideContainZone(target->getPos())) {
			if (owner->getLockRangedStill()) {
				owner->setUsingMeleeWeapon(false);
				if (owner->getDistanceToCharacter(target) <= owner->getUndefendedAttackDistance())
					StateMessages::instance()->undefendedAttack(owner, target);
			} else {
				StateMessages::instance()->fightWalk(owner, target);
				fightWalkQueued = true;
			}
		}
		// Whether or not anyone was found, the next look waits a whole period.
		lookTimer = lookPeriod;
	}

	// Skipped after a fight walk, because the later request would replace that walk.
	if (!fightWalkQueued && owner->getContainZoneOn() && idleTime > kContainWalkDelay &&
		owner->isOutsideInnerContainZone(owner->getPos()))
		StateMessages::instance()->containWalk(owner);
}
