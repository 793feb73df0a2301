#include "game/screens/standinscreens.h"
#include "game/screens/mainmenu.h"
#include "game/screens/pausewindow.h"
#include "game/screens/gameretrywindow.h"

#include "game/economy/inventorywindow.h"
#include "game/screens/gamemapwindow.h"
#include "game/screens/levelupwindow.h"
#include "game/session/gamewindow.h"
#include "game/story/comicwindow.h"
#include "toolkit/manager.h"
#include "toolkit/shapes.h"
#include "toolkit/transition.h"

namespace {

GameWindow* findGameWindow()
{
	OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny();
	return manager ? dynamic_cast<GameWindow*>(manager->getChild("gamewindow")) : nullptr;
}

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

void backToGame(OvGUI::Window* screen)
{
	screen->setAlwaysActive(false);
	screen->setVisible(false);
	GameWindow* game = findGameWindow();
	if (!game)
		return;
	game->setVisible(true);
	game->setAlwaysActive(true);
	game->setTransition(makeTransition(1, 0, 0.3));
}

std::vector<std::unique_ptr<OvGUI::Window>> buildScreens()
{
	std::vector<std::unique_ptr<OvGUI::Window>> screens;
	screens.push_back(std::make_unique<PauseWindow>());
	screens.push_back(std::make_unique<StandInScreen<LevelUpWindow>>(
		"levelup", "Level up (stand-in): click to go on"));
	screens.push_back(std::make_unique<GameRetryWindow>());
	screens.push_back(std::make_unique<StandInScreen<ComicWindow>>(
		"comicwindow", "Comic (stand-in): click to go on"));
	screens.push_back(std::make_unique<StandInScreen<GameMapWindow>>(
		"gamemap", "Map (stand-in): click to go back"));
	screens.push_back(std::make_unique<StandInScreen<InventoryWindow>>(
		"inventory", "Inventory (stand-in): click to go back"));
	screens.push_back(std::make_unique<MainMenu>());
	for (auto& screen : screens) {
		screen->setVisible(false);
		screen->setAlwaysActive(false);
	}
	return screens;
}

} // namespace standin
