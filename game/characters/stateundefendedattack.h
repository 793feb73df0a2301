#pragma once

#include "game/characters/characterstate.h"

class Weapon;

// The attack on a character that cannot defend itself with a fencing weapon. The attacker
// stands where it is and lunges with its melee weapon (holding en garde for the 0.5 s after
// each lunge) or aims its firearm and fires half a second into the aim; it walks after a
// target that has moved out of reach, and once the target can fence back both walk into a
// proper fight. With no target left the running attack finishes and the attacker goes idle.
class StateUndefendedAttack : public CharacterState {
public:
	// The length of an aim, and the time left of it at which a loaded firearm fires.
	static constexpr double kAimTime = 1.0;
	static constexpr double kShotAt = 0.5;

	explicit StateUndefendedAttack(CharacterElement* owner) : CharacterState(owner) {}
	~StateUndefendedAttack() override;

	void initSelf() override;
	bool canRunAIScript() override { return false; }
	void removeAllReferencesFor(CharacterElement* c) override;
	str getDebugInfo() override;
	int getStateNum() override { return kStateUndefendedAttack; }
	Element* getGenericTarget() override;
	void update() override;

	virtual CharacterElement* getTarget() { return target; }
	// Registers the state with the new target (and off the old one), so that a target leaving
	// play clears the pointer.
	virtual void setTarget(CharacterElement* t);
	// The current lunge or aim still runs; the weapon toggle leaves the player's weapon alone
	// meanwhile.
	virtual bool stillInAttackAnimation() { return attackTime > 0; }

	double getAttackTime() const { return attackTime; }
	bool getHasAttacked() const { return hasAttacked; }
	bool getShotPending() const { return shotPending; }

private:
	// The target can fence now: once the running attack is over, both walk into a fight.
	void turnIntoFight();
	// One lunge or aim at the target with the weapon.
	void attack(Weapon* weapon);

	CharacterElement* target = nullptr; // not owned; registered on it
	double attackTime = 0;
	bool hasAttacked = false;
	bool shotPending = false;
};
