#pragma once

#include "toolkit/window.h"

// The credits ("creditswindow"): the credits text rolling over its backdrop.
class CreditsWindow : public OvGUI::Window {
public:
	CreditsWindow();
	~CreditsWindow() override;
};
