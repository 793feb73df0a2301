#pragma once

#include "base/str.h"
#include "toolkit/window.h"

// The failure screen ("gameretrywindow"): the explanation of why the game was lost on a
// black screen and one button that restarts the session from its saved progress.
class GameRetryWindow : public OvGUI::Window {
public:
	GameRetryWindow();
	~GameRetryWindow() override;

	// The text under the failure title: the text of "youhavedied", or the reason a script
	// gave. It starts as the text of "youhavefailed".
	void setExplanation(str text) { explanation = text; }
	str getExplanation() const { return explanation; }

	// While shown, the window asks the music player for "sad" (priority 10000, kept by a
	// clearing), above every other song.
	void messageBecomeVisible() override;
	void messageBecomeInvisible() override;
	static constexpr int kMusicPriority = 10000;

private:
	int musicRequest = -1;
	str explanation;
};
