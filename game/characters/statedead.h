#pragma once

#include "game/characters/characterstate.h"

// A dead character: it lies where it fell and collides with nothing. One that may die for
// good fades out after 5 s lying, over 2 s, and is then handed to the element engine's
// delete sweep; one that may not stays until a revive request.
class StateDead : public CharacterState {
public:
	static constexpr double kLieTime = 5.0;
	static constexpr double kFadeTime = 2.0;

	explicit StateDead(CharacterElement* owner) : CharacterState(owner) {}

	// The death animation; hit points to 0; the characters whose states or facings point at
	// the owner let go; one that may die for good loses its enemies both ways.
	void initSelf() override;
	// A character that dies inside a doorway falls at the door's outer access point in the
	// door's level; then the lying and the fade.
	void update() override;
	bool canRunAIScript() override { return false; }
	str getDebugInfo() override { return "Dead"; }
	int getStateNum() override { return kStateDead; }
	Element* getGenericTarget() override { return nullptr; }
	bool getOwnerHasIntersectionPolys() override { return false; }
	double getCharOpacity() override { return opacity; }

	// Seconds since the character entered this state.
	virtual double getTimeSinceDie() { return timeSinceDie; }

private:
	double timeSinceDie = 0;
	bool fading = false;
	double fadeTime = 0;
	float opacity = 1.0f;
};
