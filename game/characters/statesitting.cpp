#include "game/characters/statesitting.h"

#include "game/characters/characterelement.h"
#include "game/characters/statemessages.h"
#include "game/objects/chairelement.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"

void StateSitting::initSelf()
{
	lookForTargetTime = 0;
	if (!chair)
		return;
	owner->setPos(chair->getPos() + OvGUI::Vector2d(0, kInitialOffsetY));
	owner->playSitAnimation(chair->getSitDirection());
}

void StateSitting::finishTransitionToOther()
{
	if (!chair || owner->getLevel() != chair->getLevel())
		return;
	OvGUI::Vector2d const access = chair->getAccessPoint();
	// A sitter a script has carried away from the chair stands up where it is.
	if (OvGUI::distanceBetweenPoints(owner->getPos(), access) < kStandUpReach)
		owner->setPos(access);
}

void StateSitting::update()
{
	owner->setEffectiveVel(OvGUI::Vector2d(0, 0));
	owner->removeFromVehicle();
	if (chair) {
		owner->setPos(chair->getSitPosition());
		owner->playSitAnimation(chair->getSitDirection());
	}
	if (lookForTargetTime >= 0)
		lookForTargetTime -= OvGUI::Timer::instance()->getDeltaT();

	// Only the armed get up to fight; the unarmed stay seated whatever happens.
	if (owner->activelyLookForTarget() && owner->hasLiveEnemy() &&
		(owner->getMeleeWeapon() || owner->getRangedWeapon()) && lookForTargetTime <= 0) {
		CharacterElement* target = nullptr;
		int slot = -1;
		owner->findBestTargetSlot(target, slot);
		if (target && slot >= 0)
			StateMessages::instance()->fightWalk(owner, target);
		lookForTargetTime = lookForTargetPeriod;
	}
}
