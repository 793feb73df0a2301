#include "game/characters/statscalculator.h"

#include <climits>

#include "base/saturate.h"
#include "game/characters/characterelement.h"
#include "game/characters/experiencesystem.h"
#include "toolkit/files/utils.h"

// Totals are summed in 64 bits: a script may hand any int as a bound or an amount.
void StatsCalculator::setSplitStats(long long total, double meleeShare)
{
	int melee = OvGUI::roundToInt(double(total) * meleeShare);
	int rest = SaturateToInt32(double(total - melee));
	owner->setMeleeAttack(melee);
	owner->setDefence(rest);
	owner->setHonour(rest);
	owner->setRangedAttack(melee);
}

void StatsCalculatorStatic::run()
{
	owner->setMeleeAttack(melee);
	owner->setDefence(defence);
	owner->setHonour(honour);
	owner->setRangedAttack(ranged);
}

void StatsCalculatorDynamic::run()
{
	// randomInt answers its lower bound when the range is empty, so a maxAdd below minAdd
	// adds minAdd; the range's top is one past maxAdd (kept in the int range).
	int add = OvGUI::randomInt(minAdd, maxAdd == INT_MAX ? INT_MAX : maxAdd + 1);
	long long t = (long long)ExperienceSystem::instance()->getHighestPlayerCombatLevel() + add;
	// The lower bound first: with bounds the wrong way round the upper one decides.
	if (t < minTotal)
		t = minTotal;
	if (t > (long long)maxTotal + 1)
		t = (long long)maxTotal + 1;
	setSplitStats(t, meleeShare);
}

int StatsCalculatorCustom::getCustomTypeFromName(str name)
{
	if (name == str("gurdane"))
		return 0;
	if (name == str("selvio"))
		return 1;
	if (name == str("vastro"))
		return 2;
	return -1;
}

void StatsCalculatorCustom::run()
{
	int c = ExperienceSystem::instance()->getHighestPlayerCombatLevel();
	long long t = c;
	if (c < 15) {
		t = OvGUI::roundToInt(c * 2.0 / 3.0 + 5);
		t = t < 0 ? 0 : (t > 15 ? 15 : t);
	}
	setSplitStats(t, 0.5);
}
