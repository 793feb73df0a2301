#pragma once

#include "toolkit/window.h"

// The dialog ("confirmexitwindow") that asks whether to quit the game.
class ConfirmExitWindow : public OvGUI::Window {
public:
	ConfirmExitWindow();
	~ConfirmExitWindow() override;
};
