/*
 * Supplies a character's combat values on demand and adds up the bonuses of equipped items. The
 * first getter call runs calcStats, which loads a persistent record if one exists and otherwise
 * runs the calculator, saving the result for characters that keep their stats. The player skips
 * this; setCalcEquippedStats sums its values, reports its combat level and sets its walking speed.
 */
#include "game/characters/characterelement.h"

#include "base/saturate.h"
#include "game/characters/experiencesystem.h"
#include "game/characters/persistentstats.h"
#include "game/characters/statscalculator.h"
#include "game/economy/itemtype.h"
#include "game/levels/gamesession.h"

// ---- stats ----

void CharacterElement::calcStats()
{
	// Set first: the persistent record reads the stats back through the getters.
	statsEverCalculated = true;
	if (player)
		return;
	if (!hasPersistentStats) {
		if (statsCalculator)
			statsCalculator->run();
		return;
	}
	// Outside a session there is no record to load or keep: the calculator alone decides.
	PersistentStats* kept = gameWindow ? gameWindow->getPersistentStats() : nullptr;
	if (kept && kept->exists(this)) {
		kept->loadStats(this);
		return;
	}
	if (!statsCalculator)
		return;
	statsCalculator->run();
	if (kept)
		kept->saveStats(this);
}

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

// Takes ownership of c. statsEverCalculated stays as it is, so once a getter has been used the new
// calculator waits for a direct call of calcStats.
void CharacterElement::setStatsCalculator(StatsCalculator* c) { statsCalculator.reset(c); }

void CharacterElement::calcEquippedStats(std::vector<ItemType*> const& items, int& melee,
	int& defenceOut, int& honourOut, int& ranged, double& walk)
{
	// Summed in 64 bits and saturated: item files may hold any int.
	long long m = baseMeleeAttack;
	long long d = baseDefence;
	long long h = baseHonour;
	long long r = baseRangedAttack;
	walk = 108.0;
	for (ItemType* item : items) {
		if (!item)
			continue;
		m += item->getEquipMeleeAttack();
		d += item->getEquipDefence();
		h += item->getEquipHonour();
		r += item->getEquipRangedAttack();
		if (item->getName() == str("boot_tennis"))
			walk = 135.0;
	}
	// A sum such as 2147483647 + 10 comes out as 2147483647 instead of wrapping round to a
	// negative number.
	melee = SaturateToInt32(double(m));
	defenceOut = SaturateToInt32(double(d));
	honourOut = SaturateToInt32(double(h));
	ranged = SaturateToInt32(double(r));
}

void CharacterElement::setCalcEquippedStats(std::vector<ItemType*> const& items)
{
	// The speed is applied for the player alone; for other characters it is discarded.
	double walk = 0;
	calcEquippedStats(items, meleeAttack, defence, honour, rangedAttack, walk);
	if (!player)
		return;
	ExperienceSystem::instance()->messageNewPlayerCombatLevel(
		ExperienceSystem::getCombatLevel(meleeAttack, defence, honour, rangedAttack));
	setWalkSpeed(walk);
}
