#pragma once

// Two small dialogs that an owner (the inventory window) shows, polls and hides itself: a
// yes/no question and a message with OK. Both lie always on top, dim the screen under them
// and claim the whole screen for the mouse while they are shown. Each showing starts
// unanswered; the first answer stands until the next showing.

#include "base/str.h"
#include "toolkit/widgets/fancywindow.h"
#include "toolkit/core/listener.h"

#include <memory>

namespace OvGUI {
class TextBox;
class TextButton;
} // namespace OvGUI

// "confirmwindow": the caller's question with yes and no.
class ConfirmWindow : public OvGUI::FancyWindow, public OvGUI::Listener {
public:
	ConfirmWindow();
	~ConfirmWindow() override;

	// The question, wrapped in the text box ("no text" until set).
	void setLabelText(str t);
	str getLabelText() const;
	bool isYesPressed() const { return yesPressed; }
	bool isNoPressed() const { return noPressed; }
	OvGUI::TextButton* getYesButton() { return yesButton.get(); }
	OvGUI::TextButton* getNoButton() { return noButton.get(); }

	// ---- Window ----
	void updateSelf() override { FancyWindow::updateSelf(); }
	void draw() override;
	void messageBecomeVisible() override;

	// ---- Listener ----
	void buttonReleased(OvGUI::Button* b) override;

private:
	std::unique_ptr<OvGUI::TextButton> yesButton;
	std::unique_ptr<OvGUI::TextButton> noButton;
	std::unique_ptr<OvGUI::TextBox> questionText;
	bool yesPressed = false;
	bool noPressed = false;
};

// "warningwindow": the caller's message with OK.
class WarningWindow : public OvGUI::FancyWindow, public OvGUI::Listener {
public:
	WarningWindow();
	~WarningWindow() override;

	void setLabelText(str t);
	str getLabelText() const;
	bool isOkPressed() const { return okPressed; }
	OvGUI::TextButton* getOkButton() { return okButton.get(); }

	// ---- Window ----
	void updateSelf() override { FancyWindow::updateSelf(); }
	void draw() override;
	void messageBecomeVisible() override;

	// ---- Listener ----
	void buttonReleased(OvGUI::Button* b) override;

private:
	std::unique_ptr<OvGUI::TextButton> okButton;
	std::unique_ptr<OvGUI::TextBox> messageText;
	bool okPressed = false;
};
