#pragma once

#include "toolkit/window.h"

// The options dialog ("optionswindow"): display mode, footprint guide and the two volumes.
class OptionsWindow : public OvGUI::Window {
public:
	OptionsWindow();
	~OptionsWindow() override;

	// The display mode was switched from outside: the full-screen check box follows it.
	void setFullScreenCheckBox() { ++checkBoxUpdates; }
	int getCheckBoxUpdates() const { return checkBoxUpdates; }

private:
	int checkBoxUpdates = 0;
};

// The notice ("displayconfirmwindow") shown after the display mode changed.
class DisplayConfirmWindow : public OvGUI::Window {
public:
	DisplayConfirmWindow();
	~DisplayConfirmWindow() override;
};
