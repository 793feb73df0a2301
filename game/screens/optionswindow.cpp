#include "game/screens/optionswindow.h"

OptionsWindow::OptionsWindow()
{
	setName("optionswindow");
}

OptionsWindow::~OptionsWindow() = default;

void OptionsWindow::transitionOptionsToPrevious()
{
}

DisplayConfirmWindow::DisplayConfirmWindow()
{
	setName("displayconfirmwindow");
}

DisplayConfirmWindow::~DisplayConfirmWindow() = default;
