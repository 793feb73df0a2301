#pragma once

#include "game/characters/characterstate.h"

// A character standing in a sword fight. Every character has eight fight slots around it
// (numbered like the facings, 0 right, clockwise on the screen); a fighter stands in one slot
// of its opponent while the opponent holds it in the opposite slot of its own. This state
// keeps the owner's target and the characters in its slots, counts down the combat move the
// combat engine gives it and holds en garde in between, lets a non-player fighter turn to
// whoever actually attacks it, and ends the fight when the weapon no longer fences.
//
// The slot pairs are kept symmetric by setCombatSlot: putting X into slot i of O puts O into
// slot (i + 4) mod 8 of X when X fights, and emptying either side empties both. Every
// character the state points at has the owner registered as a referencing character.
class StateFighting : public CharacterState {
public:
	static constexpr int kNumSlots = 8;

	explicit StateFighting(CharacterElement* owner);
	// Leaves the combat engine and lets go of the target and every slot partner; a partner
	// that targeted the owner starts looking for a new target.
	~StateFighting() override;

	// Joins the combat engine and faces the target.
	void initSelf() override;
	bool canRunAIScript() override { return false; }
	void removeAllReferencesFor(CharacterElement* c) override;
	str getDebugInfo() override;
	int getStateNum() override { return kStateFighting; }
	Element* getGenericTarget() override;
	void update() override;
	void draw(OvGUI::Window*) override {}

	// Puts c (or null) into slot i, keeping the pairs symmetric; slot -1 does nothing.
	virtual void setCombatSlot(int i, CharacterElement* c);
	virtual bool aCombatSlotFilled();
	// The first slot holding c, or -1.
	virtual int getCombatSlotForCharacter(CharacterElement* c);
	// The occupant of slot i, or null (also for a number outside 0..7).
	virtual CharacterElement* getCombatSlot(int i);
	virtual CharacterElement* getTarget() { return target; }
	virtual bool isInCombatSlot(CharacterElement* c);
	// Moves the owner's registration from the old target to the new one.
	virtual void setTarget(CharacterElement* c);
	// No target for 0.3..0.6 s, then findNewTarget.
	virtual void setTargetGone();
	// The first slot occupant becomes the target; with none, the owner is sent idle.
	virtual void findNewTarget();
	// The owner faces the slot of its target.
	virtual void faceTarget();
	// Slot occupants that fight and target the owner.
	virtual int getNumberOfAttackers();

	// Seconds of the current combat move; the owner is busy while it is above 0.
	void setCombatMoveTime(double t) { combatMoveTime = t; }
	bool isDoingCombatMove() const { return combatMoveTime > 0; }
	double getCombatMoveTime() const { return combatMoveTime; }
	bool isTargetGone() const { return targetGone; }
	double getTargetGoneTime() const { return targetGoneTime; }

	// (i + 4) mod 8; a number outside 0..7 gives 3.
	static int oppositeSlot(int i);
	// "Right", "Right Bottom" ... "Right Top"; "None" for any other number.
	static str slotNumToString(int i);

private:
	// The update of a fighter whose active weapon fences.
	void updateFencing();

	CharacterElement* target = nullptr;                        // not owned; registered
	CharacterElement* combatSlots[kNumSlots] = {};             // not owned; registered
	double combatMoveTime = 0;
	bool targetGone = false;
	double targetGoneTime = 0;
};
