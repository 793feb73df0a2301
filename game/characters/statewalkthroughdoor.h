#pragma once

#include "game/characters/characterstate.h"

// A character inside a doorway, walking in (towards the destination) or coming out (into
// the door's level). The door holds it meanwhile; the state gives the screen fade colour
// that the camera draws while it follows the character, and the character's opacity.
class StateWalkThroughDoor : public CharacterState {
public:
	explicit StateWalkThroughDoor(CharacterElement* owner) : CharacterState(owner) {}

	// Coming out of a "stairsbottom" or "boatbottom" door a character other than the player
	// starts invisible; that needs the door types, which the door passage brings.
	void initSelf() override {}
	bool canRunAIScript() override { return false; }
	str getDebugInfo() override { return "Walk through door"; }
	int getStateNum() override { return kStateWalkThroughDoor; }
	Element* getGenericTarget() override { return nullptr; }
	double getCharOpacity() override { return charOpacity; }
	// The crossing of the doorway (and with it the fade) comes with the door passage.

	// True while the character walks into the door, false while it comes out.
	virtual bool getGoingIn() { return goingIn; }
	virtual void getFadeColour(float& r, float& g, float& b, float& a);
	// Coming out of a door, the fade starts at that door's fade-from colour.
	virtual void setWalkThroughDoor(bool goingIn);

private:
	bool goingIn = false;
	float fadeColour[4] = {0, 0, 0, 0};
	float charOpacity = 1.0f;
};
