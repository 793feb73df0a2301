#pragma once

#include "game/characters/characterstate.h"

// Where every character starts and returns to: it stands, lets its AI script run and, every
// lookPeriod seconds, looks for an enemy to attack.
class StateIdle : public CharacterState {
public:
	static constexpr double kLookPeriod = 2.0;

	explicit StateIdle(CharacterElement* owner) : CharacterState(owner) {}

	void initSelf() override { lookTimer = 0; }
	bool canRunAIScript() override { return true; }
	str getDebugInfo() override { return "Idle"; }
	int getStateNum() override { return kStateIdle; }
	Element* getGenericTarget() override { return nullptr; }
	// Counts the idle time and the look timer down. The standing animation, the target
	// search and the walk back into the contain zone join with the character's animation,
	// combat behaviour and movement.
	void update() override;

	double getIdleTime() const { return idleTime; }

private:
	double idleTime = 0;
	double lookTimer = 0;
	double lookPeriod = kLookPeriod;
};
