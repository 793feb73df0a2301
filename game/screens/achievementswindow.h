#pragma once

#include "toolkit/window.h"

// STAND-IN until the achievements screen is built: the window named "achievementswindow".
class AchievementsWindow : public OvGUI::Window {
public:
	AchievementsWindow();
	~AchievementsWindow() override;
};
