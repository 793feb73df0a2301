#pragma once

#include "game/screens/standinscreens.h"

// STAND-IN until the main menu is built: "mainmenu", which the game window fades into. A
// click or a key plays on: the menu fades to black and the game window fades in from it.
class MainMenu : public StandInScreen<OvGUI::Window> {
public:
	MainMenu();
	void playAction();

protected:
	void leave() override { playAction(); }
};
