#include "game/screens/changeplayerwindow.h"

ChangePlayerWindow::ChangePlayerWindow()
{
	setName("changeplayerwindow");
}

ChangePlayerWindow::~ChangePlayerWindow() = default;

DeletePlayerWindow::DeletePlayerWindow()
{
	setName("deleteplayerwindow");
}

DeletePlayerWindow::~DeletePlayerWindow() = default;
