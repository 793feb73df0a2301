#include "game/screens/pausewindow.h"

#include "game/screens/screenconventions.h"
#include "game/session/gamewindow.h"
#include "toolkit/manager.h"
#include "toolkit/transition.h"

namespace {

GameWindow* findGameWindow()
{
	OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny();
	return manager ? dynamic_cast<GameWindow*>(manager->getChild("gamewindow")) : nullptr;
}

OvGUI::Transition* makeTransition(int type, int type2, double seconds)
{
	return screens::makeTransition(type, type2, 90, seconds);
}

} // namespace

// ---- the pause screen ----

PauseWindow::PauseWindow()
	: StandInScreen("pausewindow", "Paused (stand-in): click or press Escape, P or Space")
{
}

void PauseWindow::messageCallback(OvGUI::OvEvent& e)
{
	if (isUp() && e.type == OvGUI::OvEvent::kKeyPressed && e.key == OvGUI::Key::kP)
		resumeAction();
	StandInScreen::messageCallback(e);
}

void PauseWindow::resumeAction()
{
	if (GameWindow* game = findGameWindow()) {
		game->setAlwaysActive(true);
		game->setTransition(makeTransition(1, 0, 0.3));
	}
	setTransition(makeTransition(7, 10, 0.3));
	setAlwaysActive(false);
}
