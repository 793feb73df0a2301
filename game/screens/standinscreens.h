#pragma once

// STAND-INS until the game's own screens are built: the screens the game window changes to
// ("mainmenu", and "levelup", "comicwindow", "gamemap", "inventory", whose classes exist but
// neither draw nor lead anywhere yet), beside the real pause and retry screens. Each stand-in
// takes the calls the game window makes on it, dims the screen under a line that names it,
// and goes back to the game on a click or on Escape, Space or Enter, so that the game can be
// played through them.

#include "toolkit/label.h"
#include "toolkit/ovevent.h"
#include "toolkit/window.h"

#include <memory>
#include <vector>

namespace standin {

// Dims the whole screen at 0.75 of the window's opacity.
void dimScreen(double opacity);
// Whether the event is a key press of Escape, Space or Enter.
bool isBackKey(OvGUI::OvEvent const& e);
// Hides screen at once and shows the game window again with a plain arrival, whose end
// clears the game's pause.
void backToGame(OvGUI::Window* screen);
// Every screen the game window changes to, hidden, in the order the start-up adds them.
std::vector<std::unique_ptr<OvGUI::Window>> buildScreens();

} // namespace standin

// STAND-IN for a screen of class Screen: full-screen, dimmed, with its caption centred.
template <class Screen>
class StandInScreen : public Screen {
public:
	StandInScreen(char const* name, char const* caption)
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
		standin::dimScreen(this->getOpacity());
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
	virtual void leave() { standin::backToGame(this); }

private:
	OvGUI::Label label;
};
