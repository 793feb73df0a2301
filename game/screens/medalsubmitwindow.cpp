#include "game/screens/medalsubmitwindow.h"

MedalSubmitWindow::MedalSubmitWindow()
{
	setName("medalsubmitwindow");
}

MedalSubmitWindow::~MedalSubmitWindow() = default;

MedalSubmitResult::MedalSubmitResult()
{
	setName("medalsubmitresult");
}

MedalSubmitResult::~MedalSubmitResult() = default;
