#include "game/screens/changeplayerwindow.h"

ChangePlayerWindow::ChangePlayerWindow()
{
	setName("changeplayerwindow");
}

ChangePlayerWindow::~ChangePlayerWindow() = default;

void ChangePlayerWindow::loadPlayerButtons()
{
}

void ChangePlayerWindow::setSelectedToActive()
{
}

void ChangePlayerWindow::setSelectedToEnd()
{
}

DeletePlayerWindow::DeletePlayerWindow()
{
	setName("deleteplayerwindow");
}

DeletePlayerWindow::~DeletePlayerWindow() = default;
