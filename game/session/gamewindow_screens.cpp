// The game window's ways to the other screens. Each change is one of three kinds: an overlay
// that pauses the game and leaves it visible underneath (pause, level-up), a cut that hides
// the game at once (map, inventory, shops, a comic without a fade) or a chain of transitions
// (retry, main menu, a comic with a fade). The screens are the start-up's, found by name; a
// change to a screen that was not built does nothing.
#include "game/session/gamewindow.h"

#include "game/characters/characterelement.h"
#include "game/characters/weapon.h"
#include "game/economy/inventory.h"
#include "game/economy/inventorymatrix.h"
#include "game/economy/inventoryscreen.h"
#include "game/economy/itemtypes.h"
#include "game/session/gamescreens.h"
#include "game/story/comicmanager.h"
#include "toolkit/widgets/graphicbutton.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/transition.h"

#include <memory>

namespace {

// The shop of the buy screen: 8 slots wide, 7 high.
constexpr int kShopWidth = 8;
constexpr int kShopHeight = 7;

// The slide-and-fade of the overlays: a slide in with a fade in, upwards.
OvGUI::Transition* overlayTransition(double seconds)
{
	auto* t = new OvGUI::Transition();
	t->setType(8);
	t->setType2(9);
	t->setAngle(90);
	t->setTotalTime(seconds);
	return t;
}

// Shows a screen at once.
void showNow(OvGUI::Window* w)
{
	w->setAlwaysActive(true);
	w->setVisible(true);
}

} // namespace

void GameWindow::leaveNow()
{
	setAlwaysActive(false);
	setVisible(false);
}

void GameWindow::transitionFinished(bool isIn)
{
	if (isIn)
		paused = false;
}

void GameWindow::goToPauseWindow()
{
	if (!pauseButton->isVisible())
		return;
	OvGUI::Window* pause = screen("pausewindow");
	if (!pause)
		return;
	OvGUI::Transition* slideIn = overlayTransition(0.3);
	setAlwaysActive(false);
	pause->setAlwaysActive(true);
	OvGUI::Manager::getInstanceIfAny()->moveChildToTopMes(pause);
	pause->setTransition(slideIn);
	paused = true;
}

void GameWindow::showLevelUpWindow(int oldLevel, int newLevel, int oldMelee, int newMelee,
	int oldDefence, int newDefence, int oldHonour, int newHonour, int oldRanged, int newRanged)
{
	OvGUI::Window* levelUpWindow = screen("levelup");
	auto* levelUp = dynamic_cast<LevelUpScreen*>(levelUpWindow);
	if (!levelUp)
		return;
	OvGUI::Transition* slideIn = overlayTransition(0.3);
	setAlwaysActive(false);
	levelUp->setGameWindow(this);
	levelUp->init(oldLevel, newLevel, oldMelee, newMelee, oldDefence, newDefence, oldHonour,
		newHonour, oldRanged, newRanged);
	levelUpWindow->setAlwaysActive(true);
	OvGUI::Manager::getInstanceIfAny()->moveChildToTopMes(levelUpWindow);
	levelUpWindow->setTransition(slideIn);
	paused = true;
}

void GameWindow::showRetryWindow(str explanation)
{
	OvGUI::Window* retryWindow = screen("gameretrywindow");
	auto* retry = dynamic_cast<RetryScreen*>(retryWindow);
	if (!retry)
		return;
	// The game fades out, then the retry screen slides and fades in.
	auto* fadeOut = new OvGUI::Transition();
	fadeOut->setType(5);
	fadeOut->setTotalTime(0.5);
	fadeOut->setNextTransition(overlayTransition(0.5));
	fadeOut->setNextWindow(retryWindow);
	retry->setExplanation(explanation);
	retryWindow->setAlwaysActive(true);
	setTransition(fadeOut);
	setAlwaysActive(false);
	paused = true;
}

void GameWindow::goToComicWindow()
{
	OvGUI::Window* comicWindow = screen("comicwindow");
	auto* comic = dynamic_cast<ComicScreen*>(comicWindow);
	if (!comic)
		return;
	comic->setReturnToMainMenu(false);
	comic->setComicManager(comicManager.get());
	if (comicManager && comicManager->getFadeFrom()) {
		auto* fade = new OvGUI::Transition();
		fade->setType(6);
		fade->setColour(comicManager->getFadeFromR(), comicManager->getFadeFromG(),
			comicManager->getFadeFromB());
		fade->setTotalTime(comicManager->getFadeFromTime());
		comicWindow->setAlwaysActive(true);
		comicWindow->setTransition(fade);
	} else {
		showNow(comicWindow);
	}
	leaveNow();
}

void GameWindow::goToMap()
{
	// Over the pause overlay the map would be a second screen on a paused game; and a screen
	// that hides the game while the player passes through a door would leave him between two
	// levels for as long as it shows.
	if (paused || !mapButton->isVisible() || playerIsDead() || playerPassingDoor())
		return;
	OvGUI::Window* map = screen("gamemap");
	if (!map)
		return;
	showNow(map);
	leaveNow();
}

void GameWindow::goToInventory()
{
	if (paused || !inventoryButton->isVisible() || isGameFrozen() || playerLockedInPlace() ||
		playerIsDead() || playerPassingDoor() || !mainInventory)
		return;
	InventoryScreen* inventory = InventoryScreen::find();
	if (!inventory)
		return;
	inventory->open(this, mainInventory->getInventoryMatrix(), InventoryScreen::kModeInventory);
	showNow(dynamic_cast<OvGUI::Window*>(inventory));
	leaveNow();
}

double GameWindow::getRangedLoadedRatio(CharacterElement* character) const
{
	Weapon* weapon = character ? character->getRangedWeapon() : nullptr;
	return weapon ? weapon->getLoadedRatio() : 0.0;
}

void GameWindow::setRangedLoadedRatio(CharacterElement* character, double ratio)
{
	if (Weapon* weapon = character ? character->getRangedWeapon() : nullptr)
		weapon->setLoadedRatio(ratio);
}

void GameWindow::goToBuyScreen(std::vector<str>& itemTypeNames)
{
	InventoryScreen* inventory = InventoryScreen::find();
	if (!inventory)
		return;
	auto shop = std::make_shared<InventoryMatrix>(kShopWidth, kShopHeight,
		int(itemTypeNames.size()));
	ItemTypes* types = ItemTypes::instance();
	for (str const& name : itemTypeNames)
		if (ItemType* type = types->getItemTypeFromString(name))
			shop->addItem(type);
	inventory->open(this, shop, InventoryScreen::kModeBuy);
	showNow(dynamic_cast<OvGUI::Window*>(inventory));
	leaveNow();
}

void GameWindow::goToSellScreen()
{
	InventoryScreen* inventory = InventoryScreen::find();
	if (!inventory || !mainInventory)
		return;
	inventory->open(this, mainInventory->getInventoryMatrix(), InventoryScreen::kModeSell);
	showNow(dynamic_cast<OvGUI::Window*>(inventory));
	leaveNow();
}

void GameWindow::goToMainMenu()
{
	if (paused)
		return;
	OvGUI::Window* menu = screen("mainmenu");
	if (!menu)
		return;
	// Fade to black, then the main menu fades in from black. The session goes on underneath
	// until the start-up ends it.
	auto* fadeOut = new OvGUI::Transition();
	fadeOut->setType(5);
	fadeOut->setColour(0, 0, 0);
	fadeOut->setTotalTime(0.3);
	auto* fadeIn = new OvGUI::Transition();
	fadeIn->setType(6);
	fadeIn->setColour(0, 0, 0);
	fadeIn->setTotalTime(0.3);
	fadeOut->setNextTransition(fadeIn);
	fadeOut->setNextWindow(menu);
	menu->setAlwaysActive(true);
	setTransition(fadeOut);
	setAlwaysActive(false);
}
