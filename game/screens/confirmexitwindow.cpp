#include "game/screens/confirmexitwindow.h"

ConfirmExitWindow::ConfirmExitWindow()
{
	setName("confirmexitwindow");
}

ConfirmExitWindow::~ConfirmExitWindow() = default;
