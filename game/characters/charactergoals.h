#pragma once

class CharacterElement;

// The goals a character pursues one after another (getting to a point, through a door, into
// a chair, onto a vehicle), given by scripts. Each character owns one list.
//
// So far the list is always empty: the goals themselves come with the goal queue.
class CharacterGoals {
public:
	explicit CharacterGoals(CharacterElement* owner) : owner(owner) {}
	CharacterGoals(CharacterGoals const&) = delete;
	CharacterGoals& operator=(CharacterGoals const&) = delete;
	virtual ~CharacterGoals() = default;

	// Works on the first goal; run once a frame by the character's update.
	void update();
	bool hasGoals() const { return false; }
	void clearGoals();

	CharacterElement* getOwner() const { return owner; }

private:
	CharacterElement* owner; // not owned; owns this list
};
