#pragma once

#include "window/modalwindow.h"

class TMessage;

namespace OvGUI {

// The toolkit's one window on the framework's modal stack. Its frame task calls UpdateGame,
// which updates the toolkit; when the window manager draws the screen, Draw draws the
// toolkit, or the loading bar while the game is still loading. Framework messages stop here,
// all but the notice that a modal window on top has closed: a script that opened a dialog
// over the game waits for that notice, and after the pop this window is the one that gets it.
class OvGame : public TModalWindow {
	QM_CREATABLE_CLASS(OvGame, TModalWindow)

public:
	// Steps after which the loading bar is full.
	static constexpr int kLoadingSteps = 34;

	OvGame() = default;
	~OvGame() override;

	void Draw() override;
	bool OnMessage(TMessage* message) override;

	// Updates the toolkit once loading has finished, and asks the window manager for a frame
	// (drawn when it differs from the one shown).
	void UpdateGame();

	// One colour, straight to the renderer (the toolkit's primitives may not exist yet).
	static void drawFillRect(double x1, double y1, double x2, double y2, double r, double g,
		double b, double a);

	// The inside width of the loading bar for a number of steps: 0 to 748 pixels.
	static int loadingBarWidth(int steps);
};

} // namespace OvGUI
