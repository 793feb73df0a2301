/*
 * Points from kills and scripts gather in playerExperience, and updatePlayerLevel turns them into
 * levels by comparing them with a table of cumulative thresholds built once in the constructor. A
 * gained level reaches a character only when setPlayerBaseStats is called for it. The best combat
 * level is tracked apart from this, and can be frozen under a key for later questions. readXML and
 * writeXML carry the points, the level and the frozen values, and the script functions at the end
 * work on the same state.
 */
#include "game/characters/experiencesystem.h"

#include <algorithm>
#include <cmath>

#include "base/debug.h"
#include "base/saturate.h"
#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/levels/gamesession.h"
#include "script/luabind.h"
#include "toolkit/files/utils.h"
#include "toolkit/files/xmlelement.h"

#include <lua.hpp>

std::unique_ptr<ExperienceSystem> ExperienceSystem::sInstance;

ExperienceSystem* ExperienceSystem::instance()
{
	if (!sInstance)
		sInstance.reset(new ExperienceSystem());
	return sInstance.get();
}

// Pointers from instance() dangle after this; a later instance() call builds a fresh object at
// level 1 with no saved combat levels.
void ExperienceSystem::deleteInstance() { sInstance.reset(); }

ExperienceSystem::ExperienceSystem()
{
	// One entry more than the levels lets a level index the table directly.
	xpForLevel.assign(maxPlayerLevel + 1, 0.0);
	for (int level = 2; level <= maxPlayerLevel; ++level)
		xpForLevel[level] =
			xpForLevel[level - 1] + (0.14 * level + 6) * std::pow(xpBase, 4 * level + 6);
}

int ExperienceSystem::getCombatLevel(int melee, int defence, int, int)
{
	// Widened before adding, since two large ints could overflow: 2000000000 + 2000000000
	// saturates to 2147483647.
	return SaturateToInt32(double((long long)melee + defence));
}

double ExperienceSystem::getCharacterExperiencePointsForCombatLevel(int c) const
{
	return c < 0 ? 1.0 : std::pow(xpBase, c);
}

double ExperienceSystem::getExperiencePointsNeededForLevel(int level) const
{
	if (level < 1 || level > maxPlayerLevel)
		return 1.0;
	return xpForLevel[level];
}

void ExperienceSystem::setPlayerBaseStats(CharacterElement* c)
{
	if (!c)
		return;
	c->setBaseMeleeAttack(getBaseMeleeAttackAtLevel(playerLevel));
	c->setBaseDefence(getBaseDefenceAtLevel(playerLevel));
	c->setBaseHonour(getBaseHonourAtLevel(playerLevel));
	c->setBaseRangedAttack(getBaseRangedAttackAtLevel(playerLevel));
}

void ExperienceSystem::addExperience(CharacterElement* enemy)
{
	if (!enemy)
		return;
	int melee = enemy->getMeleeAttack();
	int defence = enemy->getDefence();
	playerExperience += getCharacterExperiencePointsForCombatLevel(
		SaturateToInt32(double((long long)melee + defence)));
}

void ExperienceSystem::addExperience(double amount)
{
	// Summed into a local first, so a refused amount leaves the points untouched. The finite test
	// must precede the sign test, because NaN compares false with 0.
	double sum = playerExperience + amount;
	if (!std::isfinite(sum)) {
		if (!nonFiniteRefusalTold) {
			nonFiniteRefusalTold = true;
			WriteDbgWarning("ExperienceSystem: addExperience(%.14g) refused: the points would be "
				"no finite number; they stay %.14g (told once a session)",
				amount, playerExperience);
		}
		return;
	}
	if (sum < 0) {
		if (!belowZeroTold) {
			belowZeroTold = true;
			WriteDbgWarning("ExperienceSystem: addExperience(%.14g): the points cannot go below "
				"0; 0 used (told once a session)", amount);
		}
		// Only the points drop; playerLevel stays, and the next level check lifts them back to its
		// threshold.
		sum = 0;
	}
	playerExperience = sum;
}

void ExperienceSystem::messageNewPlayerCombatLevel(int c)
{
	if (c <= highestPlayerCombatLevel)
		return;
	// Stored before recalculating, so whatever asks for the best during the recalculation reads
	// the new value.
	highestPlayerCombatLevel = c;
	recalculateCharactersStats();
}

void ExperienceSystem::recalculateCharactersStats()
{
	if (!gameWindow)
		return;
	if (CharacterManager* characters = gameWindow->getCharacterManager())
		characters->recalculateCharactersStats();
}

// This is more than a query, as it may change playerExperience, even at the last level. At level 3
// (threshold 59.54), 59.40 points become 59.54, while 59.50 stay.
bool ExperienceSystem::playerLevelUpdateNeeded()
{
	double needed = getExperiencePointsNeededForLevel(playerLevel);
	if (needed - 0.1 > playerExperience)
		playerExperience = needed;
	// The table ends at the last level: there is no next level to reach.
	if (playerLevel >= maxPlayerLevel)
		return false;
	return playerExperience >= getExperiencePointsNeededForLevel(playerLevel + 1);
}

// Gains at most one level per call: 100 points at level 1 need two calls to reach level 3, and a
// third changes nothing, since level 4 needs 112.94.
void ExperienceSystem::updatePlayerLevel()
{
	if (playerLevelUpdateNeeded())
		++playerLevel;
}

int ExperienceSystem::getSavedHighestPlayerCombatLevel(str key)
{
	auto it = savedCombatLevels.find(key);
	// The value is frozen at the first request: a key first asked for at best 12 still answers 12
	// once the best is 20.
	if (it == savedCombatLevels.end())
		it = savedCombatLevels.emplace(key, highestPlayerCombatLevel).first;
	return it->second;
}

double ExperienceSystem::getVirtualDamageAmount(int attack, int defence, double minRandom) const
{
	long long d = (long long)attack - defence;
	double f = 1.0;
	if (d >= 1)
		f = std::pow(1.1, double(d));
	else if (d <= -1)
		f = std::pow(1.0 / 1.1, double(-d));
	// The bounds take hold from a difference of 42 either way: 1.1^41 is about 49.8, 1.1^42 about
	// 54.8. They also catch a power that overflows to infinity.
	f = std::clamp(f, 0.02, 50.0);
	// A minRandom above 1 counts as 1 (clamp needs its bounds in order).
	double r = std::clamp(OvGUI::randomDouble0to1Centered2(), std::min(minRandom, 1.0), 1.0);
	// The factor 5 once: the amount before r stays within 0.1..250.
	return 5 * f * r;
}

void ExperienceSystem::readXML(OvGUI::XmlElement& e, str const& fileName)
{
	// Reset before the validity check, so an invalid element leaves a starting player.
	playerExperience = 0;
	playerLevel = 1;
	highestPlayerCombatLevel = 0;
	if (!e.isValid())
		return;
	double experience = 0;
	e.queryDoubleAttribute("experiencepoints", experience);
	e.queryIntAttribute("playerlevel", playerLevel);
	// Points that are not finite, or negative, can only come from damage; they are refused,
	// and the level's own threshold stands in for them at the next level check. A hero at
	// the last level keeps earning points beyond its threshold: those are his.
	bool const experienceDamaged = !std::isfinite(experience) || experience < 0;
	bool const levelDamaged = playerLevel < 1 || playerLevel > maxPlayerLevel;
	if (!experienceDamaged)
		playerExperience = experience;
	if (experienceDamaged || levelDamaged) {
		WriteDbgWarning("ExperienceSystem: the experience record in %s is damaged (experience "
						"points %g, player level %d); the points were %s and the level %s",
			fileName.length() > 0 ? fileName.c_str() : "(no file)", experience, playerLevel,
			experienceDamaged ? "refused" : "kept", levelDamaged ? "brought into range" : "kept");
		// Clamped after the warning, which thus reports the level as read.
		playerLevel = std::clamp(playerLevel, 1, maxPlayerLevel);
	}
	e.resetIterateChildren();
	for (OvGUI::XmlElement child = e.iterateChildren("savplaycom"); child.isValid();
	     child = e.iterateChildren("savplaycom")) {
		// Declared inside the loop, so a child lacking an attribute cannot inherit the previous
		// child's. A repeated key keeps the last value.
		str key;
		int value = kMissingSavedValue;
		child.queryStringAttribute("key", key);
		child.queryIntAttribute("value", value);
		savedCombatLevels[key] = value;
	}
}

void ExperienceSystem::writeXML(OvGUI::XmlElement& e) const
{
	e.setDoubleAttribute("experiencepoints", playerExperience);
	e.setAttribute("playerlevel", playerLevel);
	for (auto const& [key, value] : savedCombatLevels) {
		OvGUI::XmlElement child("savplaycom");
		child.setAttribute("key", key);
		child.setAttribute("value", value);
		e.insertEndChild(child);
	}
}

// ---- script functions ----

int ExperienceSystem::luaAddExperience(lua_State* L)
{
	addExperience(LuaBind::GetNumber(L, 1));
	return 0;
}

int ExperienceSystem::luaGetHighestPlayerCombatLevel(lua_State* L)
{
	lua_pushinteger(L, highestPlayerCombatLevel);
	return 1;
}

int ExperienceSystem::luaGetSavedHighestPlayerCombatLevel(lua_State* L)
{
	str const key = LuaBind::GetString(L, 1);
	// A known key skips the quota through the short circuit, so it still answers its frozen value
	// when the map is full.
	bool const kept = savedCombatLevels.count(key) != 0 ||
		savedQuota.allows(L, "getSavedHighestPlayerCombatLevel", savedCombatLevels.size());
	lua_pushinteger(L, kept ? getSavedHighestPlayerCombatLevel(key) : highestPlayerCombatLevel);
	return 1;
}

// Gives the level as it stands; points just added count only after updatePlayerLevel runs.
int ExperienceSystem::luaGetPlayerLevel(lua_State* L)
{
	lua_pushinteger(L, playerLevel);
	return 1;
}
