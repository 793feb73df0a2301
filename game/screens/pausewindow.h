#pragma once

#include "game/screens/standinscreens.h"

// STAND-IN until the pause screen is built: "pausewindow", over the paused game. Escape, P,
// Space or a click resume the game: the game window becomes active with a plain arrival (its
// end clears the pause) and this window slides and fades out.
class PauseWindow : public StandInScreen<OvGUI::Window> {
public:
	PauseWindow();
	void resumeAction();
	// Set while the options dialog covers this window.
	void setCoveredInFront(bool covered) { coveredInFront = covered; }
	void messageCallback(OvGUI::OvEvent& e) override;

protected:
	void leave() override { resumeAction(); }

private:
	bool coveredInFront = false;
};
