#pragma once

#include "base/str.h"

namespace OvGUI {
class Window;
}

class CharacterElement;
class Element;
class PickUpElement;
class VehicleElement;

// Numbers of the character states (getStateNum). 6 is not used.
enum CharacterStateNum {
	kStateIdle = 0,
	kStateSitting = 1,
	kStateFighting = 2,
	kStateWalking = 3,
	kStateUndefendedAttack = 4,
	kStateDead = 5,
	kStateWalkThroughDoor = 7,
};

// One state of a character's state machine: every character has exactly one active state,
// and only a request of the global queue (StateMessages) replaces it, deleting the old one.
// A state that points at another character registers itself with that character
// (addReferencedByStateCharacter) and must drop the pointer in removeAllReferencesFor.
class CharacterState {
public:
	explicit CharacterState(CharacterElement* owner) : owner(owner) {}
	CharacterState(CharacterState const&) = delete;
	CharacterState& operator=(CharacterState const&) = delete;
	virtual ~CharacterState() = default;

	// The start-up work of the state (initSelf), once the request has configured it.
	void init() { initSelf(); }

	virtual void initSelf() = 0;
	// The last work before a transition deletes the state.
	virtual void finishTransitionToOther() {}
	// Whether the owner's AI script is resumed while this state is active.
	virtual bool canRunAIScript() = 0;
	virtual void removeAllReferencesFor(CharacterElement*) {}
	virtual void removeAllReferencesForPickUp(PickUpElement*) {}
	virtual void removeAllReferencesForVehicle(VehicleElement*) {}
	virtual str getDebugInfo() = 0;
	// One of CharacterStateNum.
	virtual int getStateNum() = 0;
	// The element the state is aimed at, or null.
	virtual Element* getGenericTarget() = 0;
	// The owner ran into blocking tiles.
	virtual void messageTileCollision() {}
	virtual bool getOwnerHasIntersectionPolys() { return true; }
	virtual bool allowOwnerShadow() { return true; }
	virtual double getCharOpacity() { return 1.0; }
	virtual void update() {}
	virtual void draw(OvGUI::Window*) {}

	CharacterElement* getOwner() const { return owner; }

protected:
	CharacterElement* owner; // never null; the owner owns the state
};
