#pragma once

// STAND-INS for the screens whose own classes come later (the two medal windows): each takes
// the calls made on it, dims the screen under a line that names it, and goes back on a click
// or on Escape, Space or Enter (to the game window, or to the window it is told), so that the
// game can be played through them.

#include "base/str.h"
#include "game/screens/screenconventions.h"
#include "toolkit/label.h"
#include "toolkit/ovevent.h"
#include "toolkit/window.h"

namespace standin {

// Whether the event is a key press of Escape, Space or Enter.
bool isBackKey(OvGUI::OvEvent const& e);
// Hides screen at once and shows the window of that name (the game window by default) again
// with a plain arrival, whose end clears the game's pause.
void backToGame(OvGUI::Window* screen, str returnTo = "gamewindow");

} // namespace standin

// STAND-IN for a screen of class Screen: full-screen, dimmed, with its caption centred.
template <class Screen>
class StandInScreen : public Screen {
public:
	StandInScreen(char const* name, char const* caption, char const* returnTo = "gamewindow")
		: returnTo(returnTo)
	{
		this->setName(name);
		this->setUseVirtCoordPos(true, true);
		this->setUseVirtCoordDim(true, true);
		this->setVirtSize(1, 1);
		label.setText(caption);
		label.setAlign(OvGUI::Window::kAlignCentre, OvGUI::Window::kAlignMiddle);
		label.setColour(1, 1, 1, 1);
		this->addWindow(&label);
	}
	~StandInScreen() override { this->removeWindow(&label); }

	OvGUI::Label& getCaption() { return label; }

	void draw() override
	{
		if (!this->isVisible() || !this->wasVisibleLastUpdate())
			return;
		screens::dimScreen(this->getOpacity());
		Screen::draw();
	}
	void messageMouseReleased(int x, int y, int button) override
	{
		Screen::messageMouseReleased(x, y, button);
		if (isUp())
			leave();
	}
	void messageCallback(OvGUI::OvEvent& e) override
	{
		if (isUp() && standin::isBackKey(e))
			leave();
		Screen::messageCallback(e);
	}

protected:
	// Shown and taking input: once it leaves it takes no second click.
	bool isUp() { return this->isVisible() && this->isAlwaysActive(); }
	// Back to the game.
	virtual void leave() { standin::backToGame(this, returnTo); }

private:
	OvGUI::Label label;
	str returnTo;
};
