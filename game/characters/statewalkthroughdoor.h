#pragma once

#include "game/characters/characterstate.h"

// A character inside a doorway, walking in (towards the destination) or coming out (into
// the door's level). The door holds the character meanwhile and updates it; each frame the
// state moves it across the doorway along the door kind's way, works out how far the passage
// has gone (0 where the doorway begins to hide it, 1 at the inner access point) and from that
// the screen fade colour, which the camera draws while it follows the character, and, at the
// foot of a stair and at a boat, the opacity of a character other than the player. Once
// across, the door sends the character on: to the destination after going in, into the
// door's level after coming out; the placing queues the next request.
class StateWalkThroughDoor : public CharacterState {
public:
	// A boat's door hides a character for this many seconds each way.
	static constexpr double kBoatPassageTime = 1.0;

	explicit StateWalkThroughDoor(CharacterElement* owner) : CharacterState(owner) {}

	// Coming out of a "stairsbottom" or "boatbottom" door a character other than the player
	// starts invisible.
	void initSelf() override;
	bool canRunAIScript() override { return false; }
	str getDebugInfo() override { return "Walk through door"; }
	int getStateNum() override { return kStateWalkThroughDoor; }
	Element* getGenericTarget() override { return nullptr; }
	double getCharOpacity() override { return charOpacity; }
	// One frame of the passage; a character in no door goes idle.
	void update() override;

	// True while the character walks into the door, false while it comes out.
	virtual bool getGoingIn() { return goingIn; }
	virtual void getFadeColour(float& r, float& g, float& b, float& a);
	// Coming out of a door, the fade starts at that door's fade-from colour.
	virtual void setWalkThroughDoor(bool goingIn);

	double getPassageTime() const { return passageTime; }

private:
	double passageTime = 0; // counted at boats only
	bool goingIn = false;
	float fadeColour[4] = {0, 0, 0, 0};
	float charOpacity = 1.0f;
};
