/*
 * Runs one side of a sword fight and keeps it in step with the other side. Slots and targets are
 * raw pointers, so setCombatSlot and setTarget register the owner with whomever they point at and
 * withdraw that when they let go. Changes to a slot are mirrored in the partner's state, and a
 * partner that loses its target this way waits briefly before choosing another. The per-frame
 * update only asks for state changes through the StateMessages queue.
 */
#include "game/characters/statefighting.h"

#include "game/characters/characterelement.h"
#include "game/characters/combatengine.h"
#include "game/characters/statemessages.h"
#include "game/characters/weapon.h"
#include "toolkit/files/utils.h"
#include "toolkit/core/timer.h"

namespace {

double fightingDeltaT() { return OvGUI::Timer::instance()->getDeltaT(); }

} // namespace

StateFighting::StateFighting(CharacterElement* owner) : CharacterState(owner) {}

StateFighting::~StateFighting()
{
	if (CombatEngine* combat = CombatEngine::getInstanceIfAny())
		combat->removeCombatant(owner);
	// The target goes before the slots, so a partner's mirrored release no longer matches it and
	// starts no setTargetGone wait on a state being destroyed.
	setTarget(nullptr);
	for (int i = 0; i < kNumSlots; ++i)
		setCombatSlot(i, nullptr);
}

void StateFighting::initSelf()
{
	CombatEngine::instance()->addCombatant(owner);
	combatMoveTime = 0;
	targetGone = false;
	targetGoneTime = 0;
	faceTarget();
}

int StateFighting::oppositeSlot(int i)
{
	if (i < 0 || i >= kNumSlots)
		return 3;
	// Slot 1 gives 5 and slot 6 gives 10 % 8 = 2, so applying it twice returns the same slot.
	return (i + 4) % kNumSlots;
}

str StateFighting::slotNumToString(int i)
{
	static char const* const names[kNumSlots] = {"Right", "Right Bottom", "Bottom",
		"Left Bottom", "Left", "Left Top", "Top", "Right Top"};
	return i >= 0 && i < kNumSlots ? str(names[i]) : str("None");
}

void StateFighting::setCombatSlot(int i, CharacterElement* c)
{
	if (i < 0 || i >= kNumSlots)
		return;
	int const opposite = oppositeSlot(i);
	if (CharacterElement* previous = combatSlots[i]) {
		previous->removeReferencedByStateCharacter(owner);
		// Cleared before the partner is told, so its mirrored call finds this side already empty
		// and the recursion ends.
		combatSlots[i] = nullptr;
		if (StateFighting* other = previous->getStateFighting()) {
			if (other->getCombatSlot(opposite) == owner)
				other->setCombatSlot(opposite, nullptr);
			if (other->getTarget() == owner)
				other->setTargetGone();
		}
	}
	// Stored first, so the mirrored call sees this side filled and stops.
	combatSlots[i] = c;
	if (!c)
		return;
	c->addReferencedByStateCharacter(owner);
	if (StateFighting* other = c->getStateFighting())
		if (other->getCombatSlot(opposite) != owner)
			other->setCombatSlot(opposite, owner);
}

bool StateFighting::aCombatSlotFilled()
{
	for (CharacterElement* c : combatSlots)
		if (c)
			return true;
	return false;
}

int StateFighting::getCombatSlotForCharacter(CharacterElement* c)
{
	for (int i = 0; i < kNumSlots; ++i)
		if (combatSlots[i] == c)
			return i;
	return -1;
}

CharacterElement* StateFighting::getCombatSlot(int i)
{
	return i >= 0 && i < kNumSlots ? combatSlots[i] : nullptr;
}

bool StateFighting::isInCombatSlot(CharacterElement* c)
{
	// The null test is needed because getCombatSlotForCharacter(nullptr) would return the first
	// empty slot.
	return c && getCombatSlotForCharacter(c) >= 0;
}

void StateFighting::setTarget(CharacterElement* c)
{
	if (target)
		target->removeReferencedByStateCharacter(owner);
	target = c;
	if (target)
		target->addReferencedByStateCharacter(owner);
}

void StateFighting::setTargetGone()
{
	setTarget(nullptr);
	targetGone = true;
	// Counted down in updateFencing: with 0.35 s and updates of 0.1 s, the fourth one picks the
	// new target.
	targetGoneTime = OvGUI::randomDouble(0.3, 0.6);
}

void StateFighting::findNewTarget()
{
	for (CharacterElement* c : combatSlots) {
		if (c) {
			setTarget(c);
			return;
		}
	}
	StateMessages::instance()->idle(owner);
}

void StateFighting::faceTarget()
{
	if (!target)
		return;
	for (int i = 0; i < kNumSlots; ++i)
		if (combatSlots[i] == target)
			owner->setFacingDirection(i);
}

int StateFighting::getNumberOfAttackers()
{
	int n = 0;
	for (CharacterElement* c : combatSlots) {
		if (!c)
			continue;
		StateFighting* other = c->getStateFighting();
		if (other && other->getTarget() == owner)
			++n;
	}
	return n;
}

void StateFighting::removeAllReferencesFor(CharacterElement* c)
{
	if (c == target)
		setTarget(nullptr);
	for (int i = 0; i < kNumSlots; ++i)
		if (combatSlots[i] == c)
			setCombatSlot(i, nullptr);
}

str StateFighting::getDebugInfo()
{
	str text = str("Fighting - target: ") + (target ? target->getDisplayName() : str("none"));
	for (int i = 0; i < kNumSlots; ++i)
		if (combatSlots[i])
			text = text + "\n" + slotNumToString(i) + " Slot: " +
			       combatSlots[i]->getDisplayName();
	return text;
}

Element* StateFighting::getGenericTarget() { return target; }

void StateFighting::update()
{
	Weapon* weapon = owner->getActiveWeapon();
	if (weapon && weapon->doesFencing()) {
		updateFencing();
		return;
	}
	// The change is queued because this object is the state to be replaced and its update is still
	// running.
	StateMessages* queue = StateMessages::instance();
	// A firearm (or no weapon) cannot fence: shoot from here when allowed, else stand down.
	if (weapon && target && target->allowUndefendedAttackFrom(owner) &&
		owner->getDistanceToCharacter(target) <= owner->getUndefendedAttackDistance())
		queue->undefendedAttack(owner, target);
	else
		queue->idle(owner);
}

void StateFighting::updateFencing()
{
	owner->getActiveWeapon()->drawWeapon(true);
	owner->removeFromVehicle();
	double const dt = fightingDeltaT();
	// With 0.05 s left and a step of 0.1 s the time ends at -0.05, and en garde starts on the next
	// update.
	if (combatMoveTime > 0)
		combatMoveTime -= dt;
	else
		owner->playEnGardeAnimation();
	if (targetGone) {
		targetGoneTime -= dt;
		if (targetGoneTime <= 0) {
			findNewTarget();
			targetGone = false;
			targetGoneTime = 0;
		}
	}
	if (owner->isPlayer() || !target)
		return;
	// A non-player fighter whose target fights someone else turns to whoever attacks it.
	StateFighting* targetState = target->getStateFighting();
	if (!targetState || targetState->getTarget() == owner)
		return;
	for (int i = 0; i < kNumSlots; ++i) {
		CharacterElement* y = combatSlots[i];
		if (!y || y == target)
			continue;
		StateFighting* yState = y->getStateFighting();
		if (!yState || yState->getTarget() != owner)
			continue;
		// A target in no slot gives -1, which setCombatSlot ignores. The new target is set second,
		// since emptying the pair can clear the owner's target through setTargetGone.
		setCombatSlot(getCombatSlotForCharacter(target), nullptr);
		setTarget(y);
	}
}
