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
	// The owner's four current stats from a total t split by a melee share: melee attack and
	// ranged attack m = the share of t rounded to the nearest int, defence and honour t - m.
	void setSplitStats(long long total, double meleeShare);

	CharacterElement* owner; // not owned
};

// Fixed stats.
class StatsCalculatorStatic : public StatsCalculator {
public:
	StatsCalculatorStatic(CharacterElement* owner, int melee, int defence, int honour,
		int ranged)
		: StatsCalculator(owner), melee(melee), defence(defence), honour(honour), ranged(ranged)
	{
	}

	void run() override;

private:
	int melee;
	int defence;
	int honour;
	int ranged;
};

// Stats that follow the player: the total is the player's best combat level plus a random
// amount from minAdd to maxAdd, kept within minTotal .. maxTotal + 1 (the top is one above
// maxTotal), then split by meleeShare. A maxAdd below minAdd adds minAdd.
class StatsCalculatorDynamic : public StatsCalculator {
public:
	StatsCalculatorDynamic(CharacterElement* owner, int minAdd, int maxAdd, int minTotal,
		int maxTotal, double meleeShare)
		: StatsCalculator(owner), minAdd(minAdd), maxAdd(maxAdd), minTotal(minTotal),
		  maxTotal(maxTotal), meleeShare(meleeShare)
	{
	}

	void run() override;

private:
	int minAdd;
	int maxAdd;
	int minTotal;
	int maxTotal;
	double meleeShare;
};

// The companions' stats: with the player's best combat level c below 15 the total is
// c x 2/3 + 5 rounded, within 0..15; from 15 on it is c. Split half and half.
class StatsCalculatorCustom : public StatsCalculator {
public:
	StatsCalculatorCustom(CharacterElement* owner, str name)
		: StatsCalculator(owner), type(getCustomTypeFromName(name))
	{
	}

	// "gurdane" 0, "selvio" 1, "vastro" 2, anything else -1.
	static int getCustomTypeFromName(str name);
	int getType() const { return type; }

	// The same for every type.
	void run() override;

private:
	int type;
};
