#pragma once

#include <array>
#include <memory>
#include <vector>

#include "base/str.h"

namespace OvGUI {
class XmlElement;
} // namespace OvGUI

struct lua_State;

class GameSession;
class ItemType;

// The loot rules: what barrels, crates, chests and defeated enemies are worth at the
// player's level, with a jackpot for each of the four sources after a random number of
// draws. Only the four jackpot countdowns are saved, as attributes of the progress XML's
// element "lootcalculator":
//   timesuntilbarreljackpot, timesuntilcratejackpot, timesuntilchestjackpot,
//   timesuntilenemyjackpot    (ints)
class LootCalculator {
public:
	enum Source { kBarrel = 0, kCrate = 1, kChest = 2, kEnemy = 3 };

	// Created on first use and reset.
	static LootCalculator* instance();
	static void deleteInstance();

	LootCalculator(LootCalculator const&) = delete;
	LootCalculator& operator=(LootCalculator const&) = delete;

	// The constants, and each countdown at half (rounded down) of a random interval of its
	// source; the time since the last ointment at 1000 s.
	void reset();
	void setGameWindow(GameSession* g) { game = g; }
	// Adds the frame time to the time since the last ointment.
	void update();
	// An invalid element changes nothing; an absent attribute keeps its countdown.
	void readXML(OvGUI::XmlElement& xml);
	void writeXML(OvGUI::XmlElement& xml);

	// 1.2^(L-1, up to 7 steps) x 1.15^(L-8, up to 6) x 1.125^(L-14, up to 986); L below 1
	// counts as 1.
	static double getValueMultAtLevel(int level);
	double getBarrelJackpot() { return jackpot(kBarrel); }
	double getCrateJackpot() { return jackpot(kCrate); }
	double getChestJackpot() { return jackpot(kChest); }
	double getEnemyJackpot() { return jackpot(kEnemy); }
	int getBarrelLootValue(int level);
	int getCrateLootValue(int level);
	int getChestLootValue(int level);
	int getEnemyLootValue(int, int, int enemyCombatLevel);
	int getRewardLootValue(int level);
	int getRewardLootValueForceJackpot(int level);
	int getSideQuestBaseLootValue(int level);

	// Whether a draw of loot is an ointment: more likely the fewer the player carries, half
	// as likely once 10 s have passed since the last; with guaranteeCheck, a player without
	// any after 10 s gets one when the hero is below 0.9 of his health, else at even odds.
	bool shouldGiveOintment(bool guaranteeCheck);
	// The loot of a source (0 barrel, 1 crate, 2 chest, 3 enemy, other: one draw worth 1):
	// names appended ("ointment" or an item type's name) and the money set.
	void getListOfStuff(int source, int level, int highestPlayerCombatLevel, int enemyCombatLevel,
		std::vector<str>& names, int& money);
	// What a defeated enemy drops.
	void getEnemyListOfStuff(int playerLevel, int highestPlayerCombatLevel, int enemyCombatLevel,
		std::vector<str>& names, int& money)
	{
		getListOfStuff(kEnemy, playerLevel, highestPlayerCombatLevel, enemyCombatLevel, names, money);
	}
	// The money of a draw worth value: a fifth of it within 1..10,000,000, and a random 1 to 3
	// when that is below 4.
	static int moneyForValue(int value);
	// A loot item type drawn from the 30 % whose value is nearest to value (at most 1.5 times
	// it, and at least up to 2.01); the "ointment" type when none qualifies (null without
	// item types).
	ItemType* getItemWorthAround(int value);
	// The kinds a script allows, in the order of the script functions' flags: belt, boots,
	// collar, gloves, hat, normal, pants, sashbelt, shirt, tabbard, weaponmelee,
	// weaponranged (the kind texts in alphabetical order).
	using KindFlags = std::array<bool, 12>;
	static bool allowsKind(KindFlags const& flags, int kind);
	// As getItemWorthAround for the allowed kinds, without the 2.01 floor and without
	// shuffling equal values.
	ItemType* getItemTypeWorthAround(int value, KindFlags const& flags);
	// A loot item of the allowed kinds worth at most value, drawn from the more valuable
	// half, most often near the top; the "ointment" type when none qualifies.
	ItemType* getItemTypeWorthLessThan(int value, KindFlags const& flags);
	// Swaps 2 x (last - first) random pairs within first..last.
	static void randomizeRange(std::vector<ItemType*>& list, int first, int last);

	// ---- script functions, registered by the script manager's constructor; each finds the
	// current calculator at its call ----
	static int luaGetBarrelListOfStuff(lua_State* L);
	static int luaGetCrateListOfStuff(lua_State* L);
	static int luaGetChestListOfStuff(lua_State* L);
	static int luaGetItemTypeWorthAround(lua_State* L);
	static int luaGetItemTypeWorthLessThan(lua_State* L);
	static int luaGetRewardLootValue(lua_State* L);
	static int luaGetRewardLootValueForceJackpot(lua_State* L);
	static int luaGetSideQuestBaseLootValue(lua_State* L);

	int getCountdown(int source) const { return validSource(source) ? sources[source].countdown : 0; }
	void setCountdown(int source, int n)
	{
		if (validSource(source))
			sources[source].countdown = n;
	}
	double getTimeSinceLastOintment() const { return timeSinceLastOintment; }

private:
	struct SourceRules {
		int intervalMin = 0;
		int intervalMax = 0;
		double factorMin = 0.0;
		double factorMax = 0.0;
		double baseValue = 0.0;
		int countdown = 0;
	};

	LootCalculator() = default;
	static bool validSource(int s) { return s >= 0 && s < 4; }
	// Counts the source's countdown down; at 0 (or below, from a damaged save) a new interval
	// and a factor of 14 to 20.
	double jackpot(int source);
	int drawInterval(int source) const;
	int containerValue(int source, int level);
	// The loot item types allowed by the filter, with value at most limit, in name order,
	// weapons only while the scripts have made them available.
	std::vector<ItemType*> lootCandidates(double limit, KindFlags const* flags) const;
	// The loot of a source as a script table: names at 1..n, then the money when at least 1.
	static int pushListOfStuff(lua_State* L, int source);

	static std::unique_ptr<LootCalculator> sInstance;

	GameSession* game = nullptr; // not owned
	SourceRules sources[4];
	double timeSinceLastOintment = 1000.0;
};
