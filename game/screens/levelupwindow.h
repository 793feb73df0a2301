#pragma once

#include "game/session/gamescreens.h"
#include <memory>
#include <vector>

#include "base/str.h"
#include "game/screens/screenconventions.h"
#include "toolkit/widgets/fancywindow.h"
#include "toolkit/core/listener.h"
#include "toolkit/geometry/vector2d.h"

namespace OvGUI {
class Graphic;
class TextBox;
class TextButton;
} // namespace OvGUI

class GameWindow;
class MouseOverTagArea;
class StatBar;

// The window named "levelup" that the game window opens over the paused game when the player
// reaches a new level: the description "levelupdescription" with the new level, the four
// stats (melee, defence, honour, ranged; the ranged row only while the saved script boolean
// "gunsAvailable" is true) as stat bars with a tip on each, and victory music while shown.
// One second after opening the bars switch from the old to the new values with a burst of
// sparkles at the end of each bar's base segments, and the OK button returns to the game.
// While "stillneedleveluptutorial" is true, the tutorial dialogues "levelup" (before the
// switch) and "levelupb" (after it) run once around the switch and the boolean is cleared.
// A shown level-up window takes every mouse event on the screen.
class LevelUpWindow : public screens::ModalDialog<OvGUI::FancyWindow>, public OvGUI::Listener,
                      public LevelUpScreen {
public:
	static constexpr int kWidth = 280;
	static constexpr int kHeight = 340;
	static constexpr int kMusicPriority = 30;
	// Seconds from opening (or from the first dialogue's end) to the new values.
	static constexpr double kApplyTime = 1.0;
	// The first dialogue opens this long after opening; the second this long after the
	// switch.
	static constexpr double kFirstDialogueTime = 0.5;
	static constexpr double kSecondDialogueTime = 1.5;
	// Sparkles launched at each bar: the toolkit particle engine's image 1.
	static constexpr int kSparklesPerBar = 8;
	static constexpr int kSparkleType = 1;
	static constexpr char const* kTutorialVariable = "stillneedleveluptutorial";
	static constexpr char const* kGunsVariable = "gunsAvailable";
	enum Stat { kMelee = 0, kDefence = 1, kHonour = 2, kRanged = 3, kNumStats = 4 };

	LevelUpWindow();
	~LevelUpWindow() override;

	void setGameWindow(GameWindow* g) override { game = g; }
	GameWindow* getGameWindow() const { return game; }
	// Prepares one showing from the old and new level and the player's old and new melee,
	// defence, honour and ranged values.
	void init(int oldLevel, int newLevel, int oldMelee, int newMelee, int oldDefence,
		int newDefence, int oldHonour, int newHonour, int oldRanged, int newRanged) override;
	// Slides away upwards while fading out; the game window is active and unpaused again.
	void goToGameWindow();

	int getOldLevel() const { return oldLevel; }
	int getNewLevel() const { return newLevel; }
	// The old and new values of a Stat.
	int getOldStat(int i) const { return i >= 0 && i < kNumStats ? oldStats[i] : 0; }
	int getNewStat(int i) const { return i >= 0 && i < kNumStats ? newStats[i] : 0; }
	str getDescription() const;
	OvGUI::TextButton* getOkButton() const { return okButton.get(); }
	StatBar* getStatBar(int i) const;
	MouseOverTagArea* getTipArea(int i) const;
	OvGUI::Graphic* getStatIcon(int i) const;
	bool getStatsApplied() const { return statsApplied; }
	bool getTutorialPending() const { return tutorialPending; }
	double getTimer() const { return timer; }

	// ---- Window ----
	void updateSelf() override;
	// The screen dimmed under the window, then its frame and children.
	void draw() override;
	// While shown, the window asks the music player for "victory" (priority 30, kept by a
	// clearing).
	void messageBecomeVisible() override;
	void messageBecomeInvisible() override;

	// ---- Listener ----
	void buttonReleased(OvGUI::Button* b) override;

private:
	// The stat bars get (base at the level, value, value) and the tips the values.
	void showStats(int level, int const* values);
	// Whether a tutorial dialogue started by this window is still to run or open.
	bool runDialogue(char const* name, double openAfter, bool& done);
	void launchSparkles();

	GameWindow* game = nullptr; // not owned
	std::unique_ptr<OvGUI::TextButton> okButton;
	int musicRequest = -1;
	std::unique_ptr<OvGUI::TextBox> description;
	std::unique_ptr<OvGUI::Graphic> icons[kNumStats];
	std::unique_ptr<StatBar> bars[kNumStats];
	std::unique_ptr<MouseOverTagArea> tips[kNumStats];
	std::vector<OvGUI::Vector2d> sparklePoints;
	int oldLevel = 0;
	int newLevel = 0;
	int oldStats[kNumStats] = {};
	int newStats[kNumStats] = {};
	double timer = 0.0;
	bool statsApplied = false;
	bool tutorialPending = false;
	bool firstDialogueDone = false;
	bool secondDialogueDone = false;
	bool dialogueRunning = false;
};
