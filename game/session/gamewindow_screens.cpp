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
#include "game/screens/inventorywindow.h"
#include "game/economy/itemtypes.h"
#include "game/screens/gameretrywindow.h"
#include "game/screens/levelupwindow.h"
#include "game/screens/screenconventions.h"
#include "game/story/comicmanager.h"
#include "game/screens/comicwindow.h"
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
	OvGUI::Window* pause = screens::findScreen("pausewindow");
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
	auto* levelUp = screens::findScreen<LevelUpWindow>("levelup");
	if (!levelUp)
		return;
	OvGUI::Transition* slideIn = overlayTransition(0.3);
	setAlwaysActive(false);
	levelUp->setGameWindow(this);
	levelUp->init(oldLevel, newLevel, oldMelee, newMelee, oldDefence, newDefence, oldHonour,
		newHonour, oldRanged, newRanged);
	levelUp->setAlwaysActive(true);
	OvGUI::Manager::getInstanceIfAny()->moveChildToTopMes(levelUp);
	levelUp->setTransition(slideIn);
	paused = true;
}

void GameWindow::showRetryWindow(str explanation)
{
	auto* retry = screens::findScreen<GameRetryWindow>("gameretrywindow");
	if (!retry)
		return;
	// The game fades out, then the retry screen slides and fades in.
	auto* fadeOut = new OvGUI::Transition();
	fadeOut->setType(5);
	fadeOut->setTotalTime(0.5);
	fadeOut->setNextTransition(overlayTransition(0.5));
	fadeOut->setNextWindow(retry);
	retry->setExplanation(explanation);
	retry->setAlwaysActive(true);
	setTransition(fadeOut);
	setAlwaysActive(false);
	paused = true;
}

void GameWindow::goToComicWindow()
{
	auto* comic = screens::findScreen<ComicWindow>("comicwindow");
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
		comic->setAlwaysActive(true);
		comic->setTransition(fade);
	} else {
		showNow(comic);
	}
	leaveNow();
}

void GameWindow::goToMap()
{
	if (!mapButton->isVisible() || playerIsDead())
		return;
	OvGUI::Window* map = screens::findScreen("gamemap");
	if (!map)
		return;
	showNow(map);
	leaveNow();
}

void GameWindow::goToInventory()
{
	if (paused || !inventoryButton->isVisible() || isGameFrozen() || playerLockedInPlace() ||
		playerIsDead() || !mainInventory)
		return;
	auto* inventory = screens::findScreen<InventoryWindow>("inventory");
	if (!inventory)
		return;
	inventory->setGameWindow(this);
	inventory->init(mainInventory->getInventoryMatrix(), InventoryWindow::kModeInventory);
	showNow(inventory);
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
	auto* inventory = screens::findScreen<InventoryWindow>("inventory");
	if (!inventory)
		return;
	auto shop = std::make_shared<InventoryMatrix>(kShopWidth, kShopHeight,
		int(itemTypeNames.size()));
	ItemTypes* types = ItemTypes::instance();
	for (str const& name : itemTypeNames)
		if (ItemType* type = types->getItemTypeFromString(name))
			shop->addItem(type);
	inventory->setGameWindow(this);
	inventory->init(shop, InventoryWindow::kModeBuy);
	showNow(inventory);
	leaveNow();
}

void GameWindow::goToSellScreen()
{
	auto* inventory = screens::findScreen<InventoryWindow>("inventory");
	if (!inventory || !mainInventory)
		return;
	inventory->setGameWindow(this);
	inventory->init(mainInventory->getInventoryMatrix(), InventoryWindow::kModeSell);
	showNow(inventory);
	leaveNow();
}

void GameWindow::goToMainMenu()
{
	if (paused)
		return;
	OvGUI::Window* menu = screens::findScreen("mainmenu");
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
