#pragma once

#include "toolkit/geometry/vector2d.h"

class CharacterElement;
class GameSession;
class Level;
class SoundEffect;

// A timed part of a sword exchange: the combat engine keeps the pending events, updates each
// once a frame and drops it once it is due. Events only refer to characters, the window,
// the level and the sound; they own nothing, so any event may be destroyed through its base.
class CombatEvent {
public:
	explicit CombatEvent(double delay) : delay(delay) {}
	CombatEvent(CombatEvent const&) = delete;
	CombatEvent& operator=(CombatEvent const&) = delete;
	virtual ~CombatEvent() = default;

	// The delay shrinks by the frame time; then the kind's work, which acts once due.
	void update();
	bool isDone() const { return delay <= 0; }
	double getDelay() const { return delay; }

	virtual void updateSub() = 0;
	// Whether the event refers to the character (the engine drops such events when the
	// character leaves the fight).
	virtual bool containsCharacter(CharacterElement* c) = 0;

protected:
	double delay;
};

// A fighter starts its part of the exchange: the animation (or, for -1, en garde) and the
// length of its combat move.
class CombatEventAnimation : public CombatEvent {
public:
	CombatEventAnimation(double delay, CharacterElement* character, int animType, bool flipX,
		double moveTime)
		: CombatEvent(delay), character(character), animType(animType), flipX(flipX),
		  moveTime(moveTime)
	{
	}
	void updateSub() override;
	bool containsCharacter(CharacterElement* c) override { return c == character; }

	CharacterElement* character;
	int animType;
	bool flipX;
	double moveTime;
};

// A blow lands: the victim takes the virtual damage gathered from the attacker.
class CombatEventResult : public CombatEvent {
public:
	CombatEventResult(double delay, CharacterElement* attacker, CharacterElement* victim)
		: CombatEvent(delay), attacker(attacker), victim(victim)
	{
	}
	void updateSub() override;
	bool containsCharacter(CharacterElement* c) override { return c == attacker || c == victim; }

	CharacterElement* attacker;
	CharacterElement* victim;
};

// The clash, heard only when the camera shows the fight's level, fading with distance.
class CombatEventSound : public CombatEvent {
public:
	CombatEventSound(double delay, GameSession* gameWindow, SoundEffect* soundEffect,
		Level* level, OvGUI::Vector2d pos)
		: CombatEvent(delay), gameWindow(gameWindow), soundEffect(soundEffect), level(level),
		  pos(pos)
	{
	}
	void updateSub() override;
	bool containsCharacter(CharacterElement*) override { return false; }

	GameSession* gameWindow;
	SoundEffect* soundEffect;
	Level* level;
	OvGUI::Vector2d pos;
};
