#pragma once

#include "toolkit/window.h"

// The dialog ("changeplayerwindow") that lists the player profiles and adds, renames, removes
// and activates them.
class ChangePlayerWindow : public OvGUI::Window {
public:
	ChangePlayerWindow();
	~ChangePlayerWindow() override;
};

// The dialog ("deleteplayerwindow") that asks whether to remove a profile.
class DeletePlayerWindow : public OvGUI::Window {
public:
	DeletePlayerWindow();
	~DeletePlayerWindow() override;
};
