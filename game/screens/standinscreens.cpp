#include "game/screens/standinscreens.h"

#include "toolkit/manager.h"
#include "toolkit/shapes.h"
#include "toolkit/transition.h"

namespace {

OvGUI::Transition* makeTransition(int type, int type2, double seconds)
{
	auto* t = new OvGUI::Transition();
	t->setType(type);
	t->setType2(type2);
	t->setAngle(90);
	t->setTotalTime(seconds);
	return t;
}

} // namespace

namespace standin {

void dimScreen(double opacity)
{
	OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny();
	if (!manager)
		return;
	OvGUI::Shapes::instance()->drawFillRect(0, 0, manager->getWidth(), manager->getHeight(),
		0, 0, 0, 0.75 * opacity);
}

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
	OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny();
	OvGUI::Window* game = manager ? manager->getChild(returnTo) : nullptr;
	if (!game)
		return;
	game->setVisible(true);
	game->setAlwaysActive(true);
	game->setTransition(makeTransition(1, 0, 0.3));
}

} // namespace standin
