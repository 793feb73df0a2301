#pragma once

#include "game/characters/characterstate.h"

class ChairElement;

// A character on a chair: held at the chair's sitting position with the sitting animation,
// free to run its AI script, taking part in no collision and casting no shadow. An armed
// non-player character with a live enemy looks for someone to fight every lookForTargetPeriod
// seconds and, finding a target with a free slot, gets up and walks into the fight. Getting
// up (any request that replaces the state) puts the character on the chair's access point
// when it is still near it.
class StateSitting : public CharacterState {
public:
	static constexpr double kLookForTargetPeriod = 2.0;
	// The sitter is first placed this far below the chair, until the first update holds it
	// at the sitting position.
	static constexpr double kInitialOffsetY = 28.0;
	// Getting up lands on the access point only from nearer than this.
	static constexpr double kStandUpReach = 60.0;

	explicit StateSitting(CharacterElement* owner) : CharacterState(owner) {}

	void initSelf() override;
	void finishTransitionToOther() override;
	bool canRunAIScript() override { return true; }
	str getDebugInfo() override { return "Sitting"; }
	int getStateNum() override { return kStateSitting; }
	Element* getGenericTarget() override { return nullptr; }
	bool getOwnerHasIntersectionPolys() override { return false; }
	bool allowOwnerShadow() override { return false; }
	void update() override;

	// The chair is not owned; null leaves the sitter where it is, pinned to nothing.
	virtual void setChair(ChairElement* c) { chair = c; }
	virtual ChairElement* getChair() { return chair; }

	double getLookForTargetTime() const { return lookForTargetTime; }

private:
	double lookForTargetTime = 0;
	double lookForTargetPeriod = kLookForTargetPeriod;
	ChairElement* chair = nullptr; // not owned
};
