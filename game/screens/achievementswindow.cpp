#include "game/screens/achievementswindow.h"

AchievementsWindow::AchievementsWindow()
{
	setName("achievementswindow");
}

AchievementsWindow::~AchievementsWindow() = default;

void AchievementsWindow::init(GameWindow*)
{
}
