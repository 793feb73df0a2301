#include "game/characters/characterelement.h"

#include "game/characters/statscalculator.h"

// ---- stats ----

void CharacterElement::calcStats() { statsEverCalculated = true; }

int CharacterElement::getMeleeAttack()
{
	if (!statsEverCalculated)
		calcStats();
	return meleeAttack;
}

int CharacterElement::getDefence()
{
	if (!statsEverCalculated)
		calcStats();
	return defence;
}

int CharacterElement::getHonour()
{
	if (!statsEverCalculated)
		calcStats();
	return honour;
}

int CharacterElement::getRangedAttack()
{
	if (!statsEverCalculated)
		calcStats();
	return rangedAttack;
}

void CharacterElement::setStatsCalculator(StatsCalculator* c) { statsCalculator.reset(c); }

void CharacterElement::calcEquippedStats(std::vector<ItemType*> const&, int& melee, int& defence,
	int& honour, int& ranged, double& walk)
{
	melee = baseMeleeAttack;
	defence = baseDefence;
	honour = baseHonour;
	ranged = baseRangedAttack;
	walk = 108.0;
}

void CharacterElement::setCalcEquippedStats(std::vector<ItemType*> const&) {}
