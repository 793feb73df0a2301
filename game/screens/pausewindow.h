#pragma once

#include "game/screens/screenconventions.h"
#include "toolkit/widgets/fancywindow.h"
#include "toolkit/core/listener.h"

#include <memory>

namespace OvGUI {
class TextButton;
} // namespace OvGUI

// The pause dialog ("pausewindow") over the dimmed, frozen game: resume, options and main
// menu. The game window brings it up and pauses itself; this window only leads away again.
// It saves nothing and leaves the music alone, but silences every looping sound effect in
// each frame it is updated, so that no loop sounds on under the pause.
class PauseWindow : public screens::ModalDialog<OvGUI::FancyWindow>, public OvGUI::Listener {
public:
	PauseWindow();
	~PauseWindow() override;

	// Set by the options window once it has arrived over this one (then only the dimming is
	// drawn), cleared when it hands control back.
	void setCoveredInFront(bool covered) { coveredInFront = covered; }
	bool isCoveredInFront() const { return coveredInFront; }

	// Back into the game: the game window's arrival clears its pause when it ends.
	void resumeAction();
	// Opens the options window over this one, which stays visible underneath.
	void optionsAction();
	// Out to the main menu; the session stays loaded and paused behind it.
	void quitAction();

	OvGUI::TextButton* getResumeButton() { return resumeButton.get(); }
	OvGUI::TextButton* getOptionsButton() { return optionsButton.get(); }
	OvGUI::TextButton* getMainMenuButton() { return mainMenuButton.get(); }

	// ---- Window ----
	void updateSelf() override;
	void draw() override;
	void messageActivate() override { FancyWindow::messageActivate(); }
	// Escape, P or Space resume, when the tutorial allows a general action.
	void messageCallback(OvGUI::OvEvent& e) override;

	// ---- Listener ----
	void buttonReleased(OvGUI::Button* b) override;

private:
	bool coveredInFront = false;
	std::unique_ptr<OvGUI::TextButton> resumeButton;
	std::unique_ptr<OvGUI::TextButton> optionsButton;
	std::unique_ptr<OvGUI::TextButton> mainMenuButton;
};
