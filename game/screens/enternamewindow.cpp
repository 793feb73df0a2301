#include "game/screens/enternamewindow.h"

EnterNameWindow::EnterNameWindow()
{
	setName("enternamewindow");
}

EnterNameWindow::~EnterNameWindow() = default;
