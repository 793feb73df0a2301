#pragma once

#include "toolkit/window.h"

// STAND-IN until the options screen is built: the window named "optionswindow" that is told
// when the display mode was switched from outside.
class OptionsWindow : public OvGUI::Window {
public:
	OptionsWindow() { setName("optionswindow"); }

	void setFullScreenCheckBox() { ++checkBoxUpdates; }
	int getCheckBoxUpdates() const { return checkBoxUpdates; }

private:
	int checkBoxUpdates = 0;
};
