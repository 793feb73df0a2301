#pragma once

#include <memory>

namespace OvGUI {
class XmlElement;
} // namespace OvGUI

class GameWindow;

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
	void setGameWindow(GameWindow* g) { game = g; }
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
	// Counts the source's countdown down; at 0 a new interval and a factor of 14 to 20.
	double jackpot(int source);
	int drawInterval(int source) const;
	int containerValue(int source, int level);

	static std::unique_ptr<LootCalculator> sInstance;

	GameWindow* game = nullptr; // not owned
	SourceRules sources[4];
	double timeSinceLastOintment = 1000.0;
};
