#pragma once

#include "base/str.h"
#include "game/screens/screenconventions.h"
#include "toolkit/widgets/fancywindow.h"
#include "toolkit/core/listener.h"

#include <memory>

namespace OvGUI {
class Label;
class TextButton;
class ToggleButtonGroup;
} // namespace OvGUI

// The profile chooser ("changeplayerwindow") that takes the main menu's place: one toggle
// button per player profile, and buttons to rename, delete or add a player and OK, which
// makes the selected player the active one (behind the loading message: it may end the
// running session and start another) and returns to the main menu.
class ChangePlayerWindow : public screens::ModalDialog<OvGUI::FancyWindow>,
						   public OvGUI::Listener {
public:
	ChangePlayerWindow();
	~ChangePlayerWindow() override;

	// Rebuilds the player buttons from the profile list; the selection keeps its index, or
	// moves to the last button when the index fell off the end.
	void loadPlayerButtons();
	// Selects the first button of the active profile's name; else the selection stays.
	void setSelectedToActive();
	// Selects the last button (a player just added).
	void setSelectedToEnd();
	// Appends one player button.
	void addButton(str name);
	// The four buttons follow the number of players: with none only "new player" shows;
	// with the most profiles there may be, "new player" hides.
	void checkPlayerListSize();
	// The selected player's name; empty when none is selected.
	str getSelectedName();

	OvGUI::ToggleButtonGroup* getPlayerButtons() { return playerButtons.get(); }
	OvGUI::TextButton* getEditNameButton() { return editNameButton.get(); }
	OvGUI::TextButton* getDeletePlayerButton() { return deletePlayerButton.get(); }
	OvGUI::TextButton* getNewPlayerButton() { return newPlayerButton.get(); }
	OvGUI::TextButton* getOkButton() { return okButton.get(); }
	bool isOkRequested() const { return ok.isRequested(); }

	// ---- Window ----
	void updateSelf() override;
	void draw() override;
	void messageActivate() override { FancyWindow::messageActivate(); }
	void messageCallback(OvGUI::OvEvent& e) override { FancyWindow::messageCallback(e); }

	// ---- Listener ----
	void buttonReleased(OvGUI::Button* b) override;

private:
	void okAction();

	std::unique_ptr<OvGUI::TextButton> editNameButton;
	std::unique_ptr<OvGUI::TextButton> deletePlayerButton;
	std::unique_ptr<OvGUI::TextButton> newPlayerButton;
	std::unique_ptr<OvGUI::TextButton> okButton;
	screens::DeferredAction ok;
	std::unique_ptr<OvGUI::ToggleButtonGroup> playerButtons;
};

// The question ("deleteplayerwindow") over the change-player window whether the selected
// player is to be deleted. Yes removes the profile and its files behind the loading message
// (removing the active player ends the running session); no returns unchanged.
class DeletePlayerWindow : public screens::ModalDialog<OvGUI::FancyWindow>,
						   public OvGUI::Listener {
public:
	DeletePlayerWindow();
	~DeletePlayerWindow() override;

	// The player in question, in the label and the yes button's tooltip.
	void setPlayerName(str name);
	str getPlayerName() const { return playerName; }
	bool isDeletionRequested() const { return deletion.isRequested(); }
	OvGUI::TextButton* getYesButton() { return yesButton.get(); }
	OvGUI::TextButton* getNoButton() { return noButton.get(); }
	OvGUI::Label* getQuestionLabel() { return questionLabel.get(); }

	// ---- Window ----
	void updateSelf() override;
	void draw() override;

	// ---- Listener ----
	void buttonReleased(OvGUI::Button* b) override;

private:
	void close();

	std::unique_ptr<OvGUI::TextButton> yesButton;
	std::unique_ptr<OvGUI::TextButton> noButton;
	std::unique_ptr<OvGUI::Label> questionLabel;
	str playerName;
	screens::DeferredAction deletion;
};
