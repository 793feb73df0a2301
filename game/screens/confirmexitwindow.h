#pragma once

#include "game/screens/screenconventions.h"
#include "toolkit/widgets/fancywindow.h"
#include "toolkit/core/listener.h"

#include <memory>

namespace OvGUI {
class Label;
class TextButton;
} // namespace OvGUI

// The dialog ("confirmexitwindow") over the main menu that asks whether to quit the game. No
// returns to the menu; yes closes the dialog and, once its closing transition has finished,
// asks the toolkit to end the main loop.
class ConfirmExitWindow : public screens::ModalDialog<OvGUI::FancyWindow>,
						  public OvGUI::Listener {
public:
	ConfirmExitWindow();
	~ConfirmExitWindow() override;

	bool getExitFlag() const { return exitFlag; }
	OvGUI::TextButton* getYesButton() { return yesButton.get(); }
	OvGUI::TextButton* getNoButton() { return noButton.get(); }

	// ---- Window ----
	void transitionFinished(bool in) override;
	void updateSelf() override { FancyWindow::updateSelf(); }
	void draw() override;
	void messageBecomeVisible() override {}
	void messageBecomeInvisible() override {}
	void messageCallback(OvGUI::OvEvent& e) override { FancyWindow::messageCallback(e); }

	// ---- Listener ----
	void buttonReleased(OvGUI::Button* b) override;

private:
	std::unique_ptr<OvGUI::TextButton> yesButton;
	std::unique_ptr<OvGUI::TextButton> noButton;
	std::unique_ptr<OvGUI::Label> questionLabel;
	bool exitFlag = false;
};
