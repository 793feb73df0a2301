#include "game/economy/lootcalculator.h"

#include "game/session/calltrace.h"

#include <algorithm>
#include <cmath>

#include "toolkit/timer.h"
#include "toolkit/utils.h"
#include "toolkit/xmlelement.h"

namespace {

char const* const kCountdownNames[4] = {"timesuntilbarreljackpot", "timesuntilcratejackpot",
	"timesuntilchestjackpot", "timesuntilenemyjackpot"};

int ceilToInt(double v)
{
	double c = std::ceil(v);
	if (!(c > -2147483648.0))
		return INT32_MIN;
	if (c > 2147483647.0)
		return INT32_MAX;
	return static_cast<int>(c);
}

} // namespace

std::unique_ptr<LootCalculator> LootCalculator::sInstance;

LootCalculator* LootCalculator::instance()
{
	if (!sInstance) {
		sInstance.reset(new LootCalculator());
		sInstance->reset();
	}
	return sInstance.get();
}

void LootCalculator::deleteInstance()
{
	sInstance.reset();
}

void LootCalculator::reset()
{
	sources[kBarrel] = {30, 40, 14.0, 20.0, 1.5, 0};
	sources[kCrate] = {30, 40, 14.0, 20.0, 1.5, 0};
	sources[kChest] = {10, 15, 14.0, 20.0, 3.0, 0};
	sources[kEnemy] = {16, 24, 14.0, 20.0, 2.5, 0};
	for (int s = 0; s < 4; ++s)
		sources[s].countdown = drawInterval(s) / 2;
	timeSinceLastOintment = 1000.0;
}

int LootCalculator::drawInterval(int source) const
{
	SourceRules const& rules = sources[source];
	return OvGUI::randomInt(rules.intervalMin, rules.intervalMax + 1);
}

void LootCalculator::update()
{
	CallTrace::note("LootCalculator::update");
	timeSinceLastOintment += OvGUI::Timer::instance()->getDeltaT();
}

void LootCalculator::readXML(OvGUI::XmlElement& xml)
{
	if (!xml.isValid())
		return;
	for (int s = 0; s < 4; ++s)
		xml.queryIntAttribute(kCountdownNames[s], sources[s].countdown);
}

void LootCalculator::writeXML(OvGUI::XmlElement& xml)
{
	for (int s = 0; s < 4; ++s)
		xml.setAttribute(kCountdownNames[s], sources[s].countdown);
}

double LootCalculator::getValueMultAtLevel(int level)
{
	auto steps = [](int n, int most) { return std::clamp(n, 0, most); };
	double m = 1.0;
	for (int i = steps(level - 1, 7); i > 0; --i)
		m *= 1.2;
	for (int i = steps(level - 8, 6); i > 0; --i)
		m *= 1.15;
	for (int i = steps(level - 14, 986); i > 0; --i)
		m *= 1.125;
	return m;
}

double LootCalculator::jackpot(int source)
{
	SourceRules& rules = sources[source];
	rules.countdown -= 1;
	if (rules.countdown != 0)
		return 1.0;
	rules.countdown = drawInterval(source);
	return OvGUI::randomDouble(rules.factorMin, rules.factorMax);
}

int LootCalculator::containerValue(int source, int level)
{
	double base = sources[source].baseValue;
	double mult = getValueMultAtLevel(level);
	double factor = jackpot(source);
	return ceilToInt(base * mult * factor * OvGUI::randomDouble(0.5, 1.5));
}

int LootCalculator::getBarrelLootValue(int level)
{
	return containerValue(kBarrel, level);
}

int LootCalculator::getCrateLootValue(int level)
{
	return containerValue(kCrate, level);
}

int LootCalculator::getChestLootValue(int level)
{
	return containerValue(kChest, level);
}

int LootCalculator::getEnemyLootValue(int, int, int enemyCombatLevel)
{
	return containerValue(kEnemy, ceilToInt(enemyCombatLevel * 0.25));
}

int LootCalculator::getRewardLootValue(int level)
{
	return ceilToInt(getValueMultAtLevel(level) * 3.0 * OvGUI::randomDouble(0.5, 1.5));
}

int LootCalculator::getRewardLootValueForceJackpot(int level)
{
	SourceRules const& chest = sources[kChest];
	double factor = OvGUI::randomDouble(chest.factorMin, chest.factorMax);
	return ceilToInt(getValueMultAtLevel(level) * 3.0 * factor * OvGUI::randomDouble(0.5, 1.5));
}

int LootCalculator::getSideQuestBaseLootValue(int level)
{
	return ceilToInt(getValueMultAtLevel(level) * 3.0);
}
