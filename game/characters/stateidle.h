#pragma once

#include "game/characters/characterstate.h"

// Where every character starts and returns to: it stands, lets its AI script run and, every
// lookPeriod seconds, looks for an enemy to attack (a fight walk to it, or, for a character
// locked to its firearm, a shot from where it stands). A character outside its contain zone
// that has stood for more than a second walks back into it.
class StateIdle : public CharacterState {
public:
	static constexpr double kLookPeriod = 2.0;
	// Seconds of standing before the walk back into the contain zone.
	static constexpr double kContainWalkDelay = 1.0;

	explicit StateIdle(CharacterElement* owner) : CharacterState(owner) {}

	void initSelf() override { lookTimer = 0; }
	bool canRunAIScript() override { return true; }
	str getDebugInfo() override { return "Idle"; }
	int getStateNum() override { return kStateIdle; }
	Element* getGenericTarget() override { return nullptr; }
	// Stands (no movement), counts the idle time and the look timer, looks for a target once
	// the timer has run out, and sends the owner back into its contain zone.
	void update() override;

	double getIdleTime() const { return idleTime; }
	// Seconds until the next look for a target (0 or less: at the next update).
	double getLookTimer() const { return lookTimer; }

private:
	double idleTime = 0;
	double lookTimer = 0;
	double lookPeriod = kLookPeriod;
};
