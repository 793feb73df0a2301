#include "game/screens/standinscreens.h"

#include "game/screens/screenconventions.h"

namespace standin {

bool isBackKey(OvGUI::OvEvent const& e)
{
	return e.type == OvGUI::OvEvent::kKeyPressed &&
		(e.key == OvGUI::Key::kEscape || e.key == OvGUI::Key::kSpace ||
			e.key == OvGUI::Key::kEnter);
}

void backToGame(OvGUI::Window* screen, str returnTo)
{
	screen->setAlwaysActive(false);
	screen->setVisible(false);
	OvGUI::Window* game = screens::findScreen(returnTo.c_str());
	if (!game)
		return;
	game->setVisible(true);
	game->setAlwaysActive(true);
	game->setTransition(screens::makeTransition(1, 0, 90, 0.3));
}

} // namespace standin
