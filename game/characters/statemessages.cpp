/*
 * Defers changes of character state: StateMessages wraps a request in an object, and
 * processMessages later runs the objects in the order they came. Deferral lets a state ask for its
 * own replacement from inside its update. Each process() erases the old active state, starts the
 * new one and only then makes it active. Apart from revive, the dead check is made at that moment
 * and not when the request is queued. The requests hold raw pointers, so those naming a character
 * or pick-up have to be removed before it is deleted.
 */
#include "game/characters/statemessages.h"

#include "game/characters/characterelement.h"
#include "game/characters/statedead.h"
#include "game/characters/statefighting.h"
#include "game/characters/stateidle.h"
#include "game/characters/statesitting.h"
#include "game/characters/stateundefendedattack.h"
#include "game/characters/statewalking.h"
#include "game/characters/statewalkthroughdoor.h"

#include "base/debug.h"

std::unique_ptr<StateMessages> StateMessages::sInstance;

namespace {

// Replaces c's active state by s, started.
void transition(CharacterElement* c, CharacterState* s)
{
	c->eraseActiveStateBeforeTransitionToOther();
	s->init();
	c->setActiveState(s);
}

} // namespace

void StateMessageIdle::process()
{
	if (!character->isDead())
		transition(character, new StateIdle(character));
}

void StateMessageDead::process()
{
	// A second request for the same death does nothing, so the animation and the lying time do not
	// restart.
	if (!character->isDead())
		transition(character, new StateDead(character));
}

void StateMessageRevive::process()
{
	// No dead check, since the subject is normally dead; a living character simply becomes idle.
	transition(character, new StateIdle(character));
}

void StateMessageFight::process()
{
	if (attacker->isDead())
		return;
	// The old state goes first: a StateFighting destroyed after the new one had started would take
	// the attacker out of the combat engine again.
	attacker->eraseActiveStateBeforeTransitionToOther();
	if (opponent)
		attacker->setPos(opponent->getSlotPos(slot));
	StateFighting* opponentState = opponent ? opponent->getStateFighting() : nullptr;
	if (!opponentState) {
		// The opponent stopped fighting on the way: the attacker stays at the slot, idle.
		auto* idle = new StateIdle(attacker);
		idle->init();
		attacker->setActiveState(idle);
		return;
	}
	auto* fighting = new StateFighting(attacker);
	// With slot 2 the attacker stands at the opponent's slot 2 and holds the opponent in its own
	// slot 6. Slot and target are set before init, because the start-up turns the attacker to the
	// slot its target is in.
	fighting->setCombatSlot(StateFighting::oppositeSlot(slot), opponent);
	fighting->setTarget(opponent);
	opponentState->setCombatSlot(slot, attacker);
	fighting->init();
	attacker->setActiveState(fighting);
}

void StateMessageFightEachOther::process()
{
	if (first->isDead() || second->isDead())
		return;
	// Both old states are gone before either new one is linked, so clearing an old slot cannot
	// undo the new pairing.
	first->eraseActiveStateBeforeTransitionToOther();
	second->eraseActiveStateBeforeTransitionToOther();
	first->setPos(second->getSlotPos(secondSlot));
	auto* firstState = new StateFighting(first);
	auto* secondState = new StateFighting(second);
	// The caller chooses both numbers; they match the pairing of setCombatSlot when they are
	// opposite, such as 0 and 4.
	firstState->setCombatSlot(firstSlot, second);
	firstState->setTarget(second);
	secondState->setCombatSlot(secondSlot, first);
	secondState->setTarget(first);
	firstState->init();
	secondState->init();
	first->setActiveState(firstState);
	second->setActiveState(secondState);
}

void StateMessageSitting::process()
{
	if (character->isDead())
		return;
	character->eraseActiveStateBeforeTransitionToOther();
	auto* s = new StateSitting(character);
	s->setChair(chair);
	s->init();
	character->setActiveState(s);
}

void StateMessageUndefendedAttack::process()
{
	if (attacker->isDead())
		return;
	attacker->eraseActiveStateBeforeTransitionToOther();
	auto* s = new StateUndefendedAttack(attacker);
	s->setTarget(target);
	s->init();
	attacker->setActiveState(s);
}

void StateMessageWalk::process()
{
	if (character->isDead())
		return;
	character->eraseActiveStateBeforeTransitionToOther();
	auto* s = new StateWalking(character);
	// The kind decides which argument is read, and pointers that were not set stay null. A message
	// left at its initial values walks to the point 0, 0.
	switch (kind) {
	case kFightWalk: s->setFightWalk(targetCharacter); break;
	case kTalkWalk: s->setTalkWalk(targetCharacter); break;
	case kPickUpWalk: s->setPickUpWalk(pickUp); break;
	case kOpenDoorWalk: s->setOpenDoorWalk(door); break;
	case kClickObjectWalk: s->setClickObjectWalk(clickObject); break;
	case kMountVehicleWalk: s->setMountVehicleWalk(vehicle); break;
	case kSitWalk: s->setSitWalk(chair); break;
	case kContainWalk: s->setContainWalk(); break;
	default: s->setWalkToPoint(x, y); break;
	}
	s->init();
	character->setActiveState(s);
}

void StateMessageWalk::setWalkToPoint(double px, double py)
{
	kind = kWalkToPoint;
	x = px;
	y = py;
}

void StateMessageWalk::setFightWalk(CharacterElement* target)
{
	kind = kFightWalk;
	targetCharacter = target;
}

void StateMessageWalk::setTalkWalk(CharacterElement* other)
{
	kind = kTalkWalk;
	targetCharacter = other;
}

void StateMessageWalk::setPickUpWalk(PickUpElement* p)
{
	kind = kPickUpWalk;
	pickUp = p;
}

void StateMessageWalk::setOpenDoorWalk(DoorElement* d)
{
	kind = kOpenDoorWalk;
	door = d;
}

void StateMessageWalk::setClickObjectWalk(ClickObjectElement* o)
{
	kind = kClickObjectWalk;
	clickObject = o;
}

void StateMessageWalk::setMountVehicleWalk(VehicleElement* v)
{
	kind = kMountVehicleWalk;
	vehicle = v;
}

void StateMessageWalk::setSitWalk(ChairElement* c)
{
	kind = kSitWalk;
	chair = c;
}

void StateMessageWalk::setContainWalk() { kind = kContainWalk; }

void StateMessageWalkThroughDoor::process()
{
	if (character->isDead())
		return;
	character->eraseActiveStateBeforeTransitionToOther();
	auto* s = new StateWalkThroughDoor(character);
	s->setWalkThroughDoor(goingIn);
	s->init();
	character->setActiveState(s);
}

StateMessages* StateMessages::instance()
{
	// After deleteInstance the next call builds an empty queue whose refusal message can be told
	// again.
	if (!sInstance)
		sInstance.reset(new StateMessages());
	return sInstance.get();
}

void StateMessages::deleteInstance() { sInstance.reset(); }

StateMessages::~StateMessages()
{
	while (!messages.empty())
		messages.pop_back();
}

void StateMessages::add(StateMessage* m)
{
	// Owned from the first line, so a request that is refused is freed on return. With 10000
	// waiting, the next one is dropped and the queue stays as it was.
	std::unique_ptr<StateMessage> request(m);
	if (messages.size() >= kMaxRequests) {
		if (!refusalTold) {
			refusalTold = true;
			WriteDbgError("StateMessages: %zu state requests wait for the characters' update, "
				"the most the queue keeps; further requests are dropped (told once a session)",
				kMaxRequests);
		}
		return;
	}
	messages.push_back(std::move(request));
}

template <class Setup>
void StateMessages::addWalk(CharacterElement* c, Setup setup)
{
	auto* m = new StateMessageWalk(c);
	// Setup has to run before add, which may delete the message at once when the queue is full.
	setup(*m);
	add(m);
}

// For one living character the later request wins: a walk followed by idle ends idle.
void StateMessages::idle(CharacterElement* c) { add(new StateMessageIdle(c)); }
void StateMessages::revive(CharacterElement* c) { add(new StateMessageRevive(c)); }
void StateMessages::die(CharacterElement* c) { add(new StateMessageDead(c)); }

void StateMessages::fight(CharacterElement* attacker, CharacterElement* opponent, int slot)
{
	add(new StateMessageFight(attacker, opponent, slot));
}

void StateMessages::fightEachOther(CharacterElement* first, int firstSlot,
	CharacterElement* second, int secondSlot)
{
	// The message takes both characters first and then both slots, unlike this method's own order.
	add(new StateMessageFightEachOther(first, second, firstSlot, secondSlot));
}

void StateMessages::undefendedAttack(CharacterElement* attacker, CharacterElement* target)
{
	add(new StateMessageUndefendedAttack(attacker, target));
}

void StateMessages::sit(CharacterElement* c, ChairElement* chair)
{
	add(new StateMessageSitting(c, chair));
}

void StateMessages::walkThroughDoor(CharacterElement* c, bool goingIn)
{
	add(new StateMessageWalkThroughDoor(c, goingIn));
}

void StateMessages::walkToPoint(CharacterElement* c, double x, double y)
{
	addWalk(c, [&](StateMessageWalk& m) { m.setWalkToPoint(x, y); });
}

void StateMessages::fightWalk(CharacterElement* c, CharacterElement* target)
{
	// A walk to a fight with itself would never arrive.
	if (c && c == target)
		return;
	addWalk(c, [&](StateMessageWalk& m) { m.setFightWalk(target); });
}

void StateMessages::talkWalk(CharacterElement* c, CharacterElement* other)
{
	addWalk(c, [&](StateMessageWalk& m) { m.setTalkWalk(other); });
}

void StateMessages::pickUpWalk(CharacterElement* c, PickUpElement* pickUp)
{
	addWalk(c, [&](StateMessageWalk& m) { m.setPickUpWalk(pickUp); });
}

void StateMessages::openDoorWalk(CharacterElement* c, DoorElement* door)
{
	addWalk(c, [&](StateMessageWalk& m) { m.setOpenDoorWalk(door); });
}

void StateMessages::clickObjectWalk(CharacterElement* c, ClickObjectElement* object)
{
	addWalk(c, [&](StateMessageWalk& m) { m.setClickObjectWalk(object); });
}

void StateMessages::mountVehicleWalk(CharacterElement* c, VehicleElement* vehicle)
{
	addWalk(c, [&](StateMessageWalk& m) { m.setMountVehicleWalk(vehicle); });
}

void StateMessages::sitWalk(CharacterElement* c, ChairElement* chair)
{
	addWalk(c, [&](StateMessageWalk& m) { m.setSitWalk(chair); });
}

void StateMessages::containWalk(CharacterElement* c)
{
	addWalk(c, [](StateMessageWalk& m) { m.setContainWalk(); });
}

void StateMessages::processMessages()
{
	while (!messages.empty()) {
		// Taken off the list before it runs, so removeAllReferencesForCharacter called meanwhile
		// cannot destroy the request being processed, and new requests can be appended freely.
		std::unique_ptr<StateMessage> m = std::move(messages.front());
		messages.pop_front();
		m->process();
	}
}

void StateMessages::removeAllReferencesForCharacter(CharacterElement* c)
{
	// Pass a real character: null would match each walk that has no target character.
	messages.remove_if([c](std::unique_ptr<StateMessage> const& m) {
		return m->containsCharacter(c);
	});
}

void StateMessages::removeAllReferencesForPickUp(PickUpElement* p)
{
	// Only walks can match, as the other requests answer false. Null would match each walk without
	// a pick-up.
	messages.remove_if([p](std::unique_ptr<StateMessage> const& m) {
		return m->containsPickUpElement(p);
	});
}
