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
	// Where OK and cancel return to: 1 the main menu, 0 the pause window.
	void setFromWindow(int from) { fromWindow = from; }
	// Closes the dialog towards the window it was opened from.
	void transitionOptionsToPrevious();

private:
	int checkBoxUpdates = 0;
	int fromWindow = 1;
};

// The notice ("displayconfirmwindow") shown after the display mode changed.
class DisplayConfirmWindow : public OvGUI::Window {
public:
	DisplayConfirmWindow();
	~DisplayConfirmWindow() override;
};
