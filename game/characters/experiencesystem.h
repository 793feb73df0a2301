#pragma once

#include <map>
#include <memory>
#include <vector>

#include "base/str.h"
#include "game/levels/scriptquota.h"

namespace OvGUI {
class XmlElement;
}

struct lua_State;

class CharacterElement;
class GameSession;

// The player's experience, level and best combat level, the experience a kill is worth and
// the virtual damage of a blow. The player's base stats grow with its level: at level L,
// melee attack and defence L + 4, honour L, ranged attack L + 4.
//
// Experience table: levels 0 and 1 need 0 points; level L needs the points of L - 1 plus
// (0.14 L + 6) x 1.1^(4 L + 6), so level 2 needs 23.85, level 3 59.54, level 10 1747.70.
//
// Record "experience" inside the persistent-statistics file (the caller makes the element):
//   "experiencepoints"  double
//   "playerlevel"       int
//   one child "savplaycom" per saved combat level, in key order: "key" (string), "value"
//   (int)
// The best combat level itself is not saved (the player's equipment gives it again).
//
// A singleton for one session; the session deletes it at its end.
class ExperienceSystem {
public:
	static constexpr int kMaxPlayerLevel = 100;
	// The value of a saved combat level whose record lacks one.
	static constexpr int kMissingSavedValue = 2;
	// The saved combat levels go into the persistent statistics: scripts may add keys up to
	// this many (ScriptQuota). Past it a new key answers the current best, saving nothing.
	static constexpr size_t kMaxSavedCombatLevels = 100;

	static ExperienceSystem* instance();
	static void deleteInstance();

	ExperienceSystem(ExperienceSystem const&) = delete;
	ExperienceSystem& operator=(ExperienceSystem const&) = delete;

	void setGameWindow(GameSession* g) { gameWindow = g; }
	GameSession* getGameWindow() const { return gameWindow; }

	// melee + defence (saturated to the int range).
	static int getCombatLevel(int melee, int defence, int honour, int ranged);
	// 1.1^c; 1 for c < 0.
	double getCharacterExperiencePointsForCombatLevel(int c) const;
	// The table's entry for 1 <= level <= 100, else 1.
	double getExperiencePointsNeededForLevel(int level) const;
	double getPlayerExperience() const { return playerExperience; }
	// Starts at 1.
	int getPlayerLevel() const { return playerLevel; }
	int getHighestPlayerCombatLevel() const { return highestPlayerCombatLevel; }
	int getBaseMeleeAttackAtLevel(int level) const { return levelOneMeleeAttack + level - 1; }
	int getBaseDefenceAtLevel(int level) const { return levelOneDefence + level - 1; }
	int getBaseHonourAtLevel(int level) const { return levelOneHonour + level - 1; }
	int getBaseRangedAttackAtLevel(int level) const { return levelOneRangedAttack + level - 1; }
	// The character's four base stats become those of the player's current level.
	void setPlayerBaseStats(CharacterElement* c);
	// The experience of killing the enemy: 1.1^(its melee attack + defence).
	void addExperience(CharacterElement* enemy);
	// The points as the statistics file gives them back, whose reader takes only a finite
	// number that is not negative: an amount that would leave them no finite number is
	// refused, one that would take them below 0 leaves 0, each told in one line once a
	// session.
	void addExperience(double amount);
	// A combat level the player has reached: a new best is kept, and then the session's
	// characters away from the player recalculate their stats (recalculateCharactersStats).
	void messageNewPlayerCombatLevel(int c);
	// CharacterManager::recalculateCharactersStats of the game window's manager; nothing
	// without a game window or a manager.
	void recalculateCharactersStats();
	// Whether the player has the experience of the next level; never at the last level.
	// First raises the experience to the current level's threshold when it lies more than
	// 0.1 below it.
	bool playerLevelUpdateNeeded();
	// One level up when playerLevelUpdateNeeded says so.
	void updatePlayerLevel();
	// The value saved under key; a new key first saves the current best combat level.
	int getSavedHighestPlayerCombatLevel(str key);
	// 5 x f x r: f = 1.1^(attack - defence) clamped to 0.02..50, r the mean of two uniform
	// draws clamped to minRandom..1. The factor 5 is applied once, so the amount before r
	// lies within 0.1..250.
	double getVirtualDamageAmount(int attack, int defence, double minRandom) const;

	// The record above. Reading starts from experience 0, level 1 and best combat level 0
	// (the saved combat levels are kept) and takes what is present. Damage is logged once,
	// naming the file: a level outside 1..100 is brought into range, and experience that is
	// not finite or is negative is refused (left at 0, so the level's own threshold takes its
	// place). Points beyond the last level's threshold are kept: play goes on giving them.
	void readXML(OvGUI::XmlElement& e, str const& fileName = str());
	void writeXML(OvGUI::XmlElement& e) const;

	std::map<str, int> const& getSavedCombatLevels() const { return savedCombatLevels; }

	// Script functions (registered by the script manager):
	// "addExperience"(amount): adds the amount as addExperience(double) does.
	int luaAddExperience(lua_State* L);
	// "getHighestPlayerCombatLevel"(): the best combat level of this session.
	int luaGetHighestPlayerCombatLevel(lua_State* L);
	// "getSavedHighestPlayerCombatLevel"(key): getSavedHighestPlayerCombatLevel(key).
	int luaGetSavedHighestPlayerCombatLevel(lua_State* L);
	// "getPlayerLevel"(): the player's level.
	int luaGetPlayerLevel(lua_State* L);

private:
	ExperienceSystem();

	static std::unique_ptr<ExperienceSystem> sInstance;

	GameSession* gameWindow = nullptr; // not owned
	double xpBase = 1.1;
	int levelOneMeleeAttack = 5;
	int levelOneDefence = 5;
	int levelOneHonour = 1;
	int levelOneRangedAttack = 5;
	int maxPlayerLevel = kMaxPlayerLevel;
	double playerExperience = 0;
	int playerLevel = 1;
	int highestPlayerCombatLevel = 0;
	std::vector<double> xpForLevel;
	std::map<str, int> savedCombatLevels;
	ScriptQuota savedQuota{"saved combat levels", kMaxSavedCombatLevels};
	// Whether an amount was refused for leaving no finite number, or held for going below 0.
	bool nonFiniteRefusalTold = false;
	bool belowZeroTold = false;
};
