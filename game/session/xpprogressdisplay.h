#pragma once

#include <memory>

namespace OvGUI {
class GraphicProgressBar;
} // namespace OvGUI

class GameWindow;

// The experience bar near the bottom-left corner: hidden most of the time, it fades in when
// the player gains experience, fills toward the new value, chimes when a level is completed
// and fades out again: 0.25 s in, 4 s shown (2 s when it finished a level), 0.25 s out. A
// finished level chimes when the eased bar reaches 98 %, then the next level's span fades in
// from empty. Updated and drawn by the game window.
class XPProgressDisplay {
public:
	enum State { kFadingIn = 0, kFadingOut = 1, kShown = 2, kHidden = 3 };

	explicit XPProgressDisplay(GameWindow* game);
	~XPProgressDisplay();
	XPProgressDisplay(XPProgressDisplay const&) = delete;
	XPProgressDisplay& operator=(XPProgressDisplay const&) = delete;

	void update();
	// Unless hidden: the bar, the shown level at its left end and the next at its right, in
	// font 4 with a shadow and the fade.
	void draw();

	int getState() const { return state; }
	double getFade() const { return fade; }
	int getShownLevel() const { return shownLevel; }
	OvGUI::GraphicProgressBar* getBar() const { return bar.get(); }
	GameWindow* getGameWindow() const { return game; }
	double getShownExperience() const { return shownExperience; }
	// How many times the level chime sounded.
	int getChimeCount() const { return chimes; }

private:
	// The player's level counted from its experience: ahead of the experience system's
	// level while a level-up waits, at most 100.
	int reachedLevel() const;
	// The shown experience's part of the shown level's span, 0..1.
	double shownRatio() const;

	GameWindow* game; // not owned
	std::unique_ptr<OvGUI::GraphicProgressBar> bar;
	int x;
	int y;
	int width = 200;
	bool initialised = false;
	double shownExperience = 0.0;
	int shownLevel = 0;
	int state = kHidden;
	double fade = 0.0;
	double shownTime = 0.0;
	int lastLevel = 0;
	bool restart = false;
	int chimedLevel = 0;
	int chimes = 0;
};
