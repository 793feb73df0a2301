#pragma once

#include "base/color.h"
#include "window/modalwindow.h"

// The bottom of the window stack: a full-screen opaque modal window named "_screen_" that
// clears the display when nothing else is on top of it.
class TScreen : public TModalWindow {
	QM_CLASS(TScreen, TModalWindow)

public:
	TScreen();
	~TScreen() override;

	void Draw() override;

	TColor GetFillColor() const { return mFillColor; }

private:
	TColor mFillColor{0.0f, 0.0f, 0.0f, 0.0f};
};
