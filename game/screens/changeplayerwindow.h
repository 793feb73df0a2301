#pragma once

#include "toolkit/window.h"

// The dialog ("changeplayerwindow") that lists the player profiles and adds, renames, removes
// and activates them.
class ChangePlayerWindow : public OvGUI::Window {
public:
	ChangePlayerWindow();
	~ChangePlayerWindow() override;

	// Rebuilds the player buttons from the profile list.
	void loadPlayerButtons();
	// Selects the button of the active profile.
	void setSelectedToActive();
	// Selects the last button (a player just added).
	void setSelectedToEnd();
};

// The dialog ("deleteplayerwindow") that asks whether to remove a profile.
class DeletePlayerWindow : public OvGUI::Window {
public:
	DeletePlayerWindow();
	~DeletePlayerWindow() override;
};
