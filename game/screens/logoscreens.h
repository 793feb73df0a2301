#pragma once

#include "toolkit/window.h"

// STAND-IN until the logo screens are built: the window named "logoscreens" that a mouse
// release is reported to (the real one skips to the next logo).
class LogoScreens : public OvGUI::Window {
public:
	LogoScreens() { setName("logoscreens"); }

	void setMouseReleased() { ++releases; }
	int getReleaseCount() const { return releases; }

private:
	int releases = 0;
};
