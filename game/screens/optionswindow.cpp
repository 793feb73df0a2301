#include "game/screens/optionswindow.h"

OptionsWindow::OptionsWindow()
{
	setName("optionswindow");
}

OptionsWindow::~OptionsWindow() = default;

DisplayConfirmWindow::DisplayConfirmWindow()
{
	setName("displayconfirmwindow");
}

DisplayConfirmWindow::~DisplayConfirmWindow() = default;
