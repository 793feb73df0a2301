#pragma once

#include "base/str.h"

class CharacterElement;

// Gives a character other than the player its current stats (melee attack, defence, honour,
// ranged attack) when they are calculated (CharacterElement::calcStats). The character owns
// its calculator.
class StatsCalculator {
public:
	explicit StatsCalculator(CharacterElement* owner) : owner(owner) {}
	StatsCalculator(StatsCalculator const&) = delete;
	StatsCalculator& operator=(StatsCalculator const&) = delete;
	virtual ~StatsCalculator() = default;

	virtual void run() {}

	CharacterElement* getOwner() const { return owner; }

protected:
	CharacterElement* owner; // not owned
};
