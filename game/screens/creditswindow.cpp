#include "game/screens/creditswindow.h"

CreditsWindow::CreditsWindow()
{
	setName("creditswindow");
}

CreditsWindow::~CreditsWindow() = default;
