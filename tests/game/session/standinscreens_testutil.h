#pragma once

// Stand-ins for the screens the game window changes to, for tests of the changes alone: each
// takes the calls made on it, dims the screen under a line that names it, and goes back on a
// click or on Escape, Space or Enter (to the game window, or to the window it is told).

#include "base/str.h"
#include "game/screens/screenconventions.h"
#include "toolkit/widgets/label.h"
#include "toolkit/core/ovevent.h"
#include "toolkit/core/window.h"

namespace standin {

// Whether the event is a key press of Escape, Space or Enter.
inline bool isBackKey(OvGUI::OvEvent const& e)
{
	return e.type == OvGUI::OvEvent::kKeyPressed &&
		(e.key == OvGUI::Key::kEscape || e.key == OvGUI::Key::kSpace ||
			e.key == OvGUI::Key::kEnter);
}

// Hides screen at once and shows the window of that name (the game window by default) again
// with a plain arrival, whose end clears the game's pause.
inline void backToGame(OvGUI::Window* screen, str returnTo = "gamewindow")
{
	screen->setAlwaysActive(false);
	screen->setVisible(false);
	OvGUI::Window* game = screens::findScreen(returnTo.c_str());
	if (!game)
		return;
	game->setVisible(true);
	game->setAlwaysActive(true);
	game->setTransition(screens::makeTransition(1, 0, 90, 0.3));
}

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
