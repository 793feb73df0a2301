#pragma once

#include "toolkit/window.h"

class GameWindow;

// STAND-IN until the achievements screen is built: the window named "achievementswindow".
class AchievementsWindow : public OvGUI::Window {
public:
	AchievementsWindow();
	~AchievementsWindow() override;

	// Prepares one showing for the session of the game window.
	void init(GameWindow* gameWindow);
};
