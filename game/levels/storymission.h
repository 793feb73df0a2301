#pragma once

class CharacterElement;

// A mission of the story as the things of a level hold on to it: a door lock or a trigger
// area that blocks the player for it, a character that faces or chats for it while it is
// active, a character change that waits until it is complete. The story's missions implement
// it.
class StoryMission {
public:
	virtual bool isActive() const = 0;
	virtual bool isComplete() const = 0;
	// A character whose changes wait for the mission: each is tried again when it completes.
	virtual void addCompletedCharacterChange(CharacterElement* character) = 0;
	virtual void removeCompletedCharacterChange(CharacterElement* character) = 0;

protected:
	StoryMission() = default;
	~StoryMission() = default;
};
