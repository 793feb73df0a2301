#include "game/screens/mainmenu.h"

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

// ---- the main menu ----

MainMenu::MainMenu() : StandInScreen("mainmenu", "Main menu (stand-in): click to play on")
{
}

void MainMenu::playAction()
{
	GameWindow* game = findGameWindow();
	if (!game)
		return;
	OvGUI::Manager::getInstanceIfAny()->moveChildToTopMes(this);
	game->setAlwaysActive(true);
	OvGUI::Transition* fadeOut = makeTransition(5, 0, 0.3);
	fadeOut->setNextTransition(makeTransition(6, 0, 0.3));
	fadeOut->setNextWindow(game);
	setTransition(fadeOut);
	setAlwaysActive(false);
}
