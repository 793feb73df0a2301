/*
 * Strikes a target that may be attacked undefended, timed by attackTime, the time left of the
 * current lunge or aim. Each update checks that the owner still has a weapon, a target and leave
 * to attack this way; once the countdown and the pause after it are over, it strikes again or
 * walks after the target. Follow-up states are queued through StateMessages. The target changes
 * through setTarget, which keeps the owner registered on it.
 */
#include "game/characters/stateundefendedattack.h"

#include "game/characters/characterelement.h"
#include "game/characters/combatengine.h"
#include "game/characters/statemessages.h"
#include "game/characters/weapon.h"
#include "toolkit/core/timer.h"

StateUndefendedAttack::~StateUndefendedAttack() { setTarget(nullptr); }

void StateUndefendedAttack::initSelf()
{
	attackTime = 0;
	hasAttacked = false;
}

void StateUndefendedAttack::removeAllReferencesFor(CharacterElement* c)
{
	if (c && c == target)
		setTarget(nullptr);
}

str StateUndefendedAttack::getDebugInfo()
{
	return str("UndefendedAttack - target: ") + (target ? target->getDisplayName() : str("none"));
}

Element* StateUndefendedAttack::getGenericTarget() { return target; }

void StateUndefendedAttack::setTarget(CharacterElement* t)
{
	if (target)
		target->removeReferencedByStateCharacter(owner);
	target = t;
	if (target)
		target->addReferencedByStateCharacter(owner);
}

void StateUndefendedAttack::update()
{
	StateMessages* queue = StateMessages::instance();
	Weapon* const weapon = owner->getActiveWeapon();
	double const dt = OvGUI::Timer::instance()->getDeltaT();

	owner->setEffectiveVel(OvGUI::Vector2d(0, 0));
	if (!owner->getMeleeWeapon() && !owner->getRangedWeapon()) {
		queue->idle(owner);
		return;
	}
	if (!weapon)
		return;
	weapon->drawWeapon(true);
	owner->removeFromVehicle();

	if (!target) {
		attackTime -= dt;
		if (attackTime <= 0)
			queue->idle(owner);
		return;
	}

	// Weapons are swapped between attacks, not in the middle of a lunge or aim.
	if (attackTime <= 0)
		owner->switchToOptimalWeapon(target);
	double const prev = attackTime;
	attackTime -= dt;

	if (!target->allowUndefendedAttackFrom(owner)) {
		turnIntoFight();
		return;
	}

	// With 0.2 s frames an aim runs 1.0, 0.8, 0.6, 0.4 and fires on the third; shotPending keeps
	// it to one shot.
	if (weapon->isRangedWeapon() && shotPending && attackTime < kShotAt) {
		weapon->shootAt(target);
		shotPending = false;
	}
	if (attackTime > 0)
		return;
	// True just on the frame the lunge runs out, so the pause starts once: 0.1 left and a 0.15 s
	// frame give -0.05, and the next frame finds prev already negative.
	if (prev > 0 && weapon->isMeleeWeapon())
		owner->resetAfterUndefendedAttackDelay();
	if (owner->getAfterUndefendedAttackDelay()) {
		owner->faceCharacter(target);
		owner->playEnGardeAnimation();
		return;
	}
	// The first strike skips the reach test; later ones need it.
	if (!hasAttacked || owner->canDoUndefendedFromCurrentPos(target)) {
		attack(weapon);
		hasAttacked = true;
		return;
	}
	// The target has moved out of reach: close in again, unless bound to this spot.
	if (owner->getLockRangedStill())
		return;
	queue->fightWalk(owner, target);
}

void StateUndefendedAttack::turnIntoFight()
{
	if (attackTime > 0)
		return;
	owner->resetAfterUndefendedAttackDelay();
	if (owner->getLockRangedStill())
		return;
	StateMessages* queue = StateMessages::instance();
	if (target->getClosestFreeSlot(owner) == -1) {
		queue->idle(owner);
		return;
	}
	queue->fightWalk(owner, target);
	// A target already fighting someone else stays in its fight; the owner comes to it.
	if (target->getStateType() != kStateFighting)
		queue->fightWalk(target, owner);
}

void StateUndefendedAttack::attack(Weapon* weapon)
{
	if (weapon->isMeleeWeapon()) {
		attackTime = CombatEngine::instance()->undefendedLungeHit(owner, target);
		// A lunge without an animation takes no time; the pause after it still comes
		// first, or the blows would land every frame.
		if (attackTime <= 0)
			owner->resetAfterUndefendedAttackDelay();
		return;
	}
	if (!weapon->isRangedWeapon())
		return;
	owner->faceCharacter(target);
	if (weapon->isPistol())
		owner->playAimPistolAnimation();
	else if (weapon->isRifle())
		owner->playAimRifleAnimation();
	// Unloaded, attackTime stays at or below zero, so the next update picks a weapon and tries
	// again.
	if (weapon->isLoaded()) {
		shotPending = true;
		attackTime = kAimTime;
	}
}
