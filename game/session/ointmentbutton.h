#pragma once

#include "toolkit/widgets/graphicbutton.h"

// The HUD button that uses an ointment: shows how many the player carries and is disabled
// while there are none. The game window handles its clicks.
class OintmentButton : public OvGUI::GraphicButton {
public:
	OintmentButton();
	~OintmentButton() override;

	// Disabled at 0; enabled (back to up) otherwise.
	void setNumOintments(int n);
	int getNumOintments() const { return numOintments; }
	// The button, then the count in font 1 from its right edge at (left + 36, top + 26),
	// one pixel further while pressed: black shadow, then white; faint while disabled.
	void draw() override;

private:
	int numOintments = 0;
};
