#pragma once

#include "base/str.h"
#include "toolkit/window.h"

class GameWindow;

// The window named "levelup" that the game window opens when the player reaches a new
// level: the description "levelupdescription" with the new level and four stat bars (melee,
// defence, honour, ranged; the ranged row only while the saved script boolean
// "gunsAvailable" is true).
class LevelUpWindow : public OvGUI::Window {
public:
	LevelUpWindow();
	~LevelUpWindow() override;

	void setGameWindow(GameWindow* g) { game = g; }
	GameWindow* getGameWindow() const { return game; }
	// Prepares one showing from the old and new level and the old and new melee, defence,
	// honour and ranged values. The bars, tips and tutorial dialogues are wired when the
	// window's widgets and the tutorial manager's session exist.
	void init(int oldLevel, int newLevel, int oldMelee, int newMelee, int oldDefence,
		int newDefence, int oldHonour, int newHonour, int oldRanged, int newRanged);

	int getOldLevel() const { return oldLevel; }
	int getNewLevel() const { return newLevel; }
	// The old and new values of stat 0 melee, 1 defence, 2 honour, 3 ranged.
	int getOldStat(int i) const { return i >= 0 && i < 4 ? oldStats[i] : 0; }
	int getNewStat(int i) const { return i >= 0 && i < 4 ? newStats[i] : 0; }
	str getDescription() const { return description; }

	// While shown, the window asks the music player for "victory" (priority 30, kept by a
	// clearing).
	void messageBecomeVisible() override;
	void messageBecomeInvisible() override;
	static constexpr int kMusicPriority = 30;

private:
	int musicRequest = -1;
	GameWindow* game = nullptr; // not owned
	int oldLevel = 0;
	int newLevel = 0;
	int oldStats[4] = {};
	int newStats[4] = {};
	str description;
};
