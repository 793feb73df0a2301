#pragma once

#include "toolkit/window.h"

// The dialog ("enternamewindow") where the player types a new or changed profile name.
class EnterNameWindow : public OvGUI::Window {
public:
	EnterNameWindow();
	~EnterNameWindow() override;
};
