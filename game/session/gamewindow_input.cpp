// The game window's input: the highlighted element under the pointer, the pointer's picture,
// the player's orders from presses, drags and releases, the keys and the HUD buttons.
#include "game/levels/debugoverlays.h"
#include "game/session/gamewindow.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/characters/weapon.h"
#include "game/economy/horseelement.h"
#include "game/economy/inventory.h"
#include "game/economy/pickupelement.h"
#include "game/economy/vehicleelement.h"
#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "game/objects/clickobjectelement.h"
#include "game/objects/doorelement.h"
#include "game/objects/soundeffectsystem.h"
#include "game/session/highlighteddisplay.h"
#include "game/session/ointmentbutton.h"
#include "game/session/weapontoggle.h"
#include "game/story/activescripts.h"
#include "game/story/bubblemanager.h"
#include "game/story/tutorialmanager.h"
#include "toolkit/widgets/graphicbutton.h"
#include "toolkit/widgets/label.h"
#include "toolkit/core/manager.h"
#include "toolkit/pictures/mousecursor.h"
#include "toolkit/core/ovevent.h"
#include "toolkit/files/utils.h"

#include <list>

namespace {

// Pointer pictures of OvGUI::MouseCursor.
constexpr int kArrowCursor = 0;
constexpr int kTalkCursor = 3;
constexpr int kMeleeCursor = 4;
constexpr int kRangedCursor = 5;

// Volumes of the weapon change: taking up the firearm, taking up the sword.
constexpr float kRangedChangeVolume = 0.7f;
constexpr float kMeleeChangeVolume = 0.5f;

// The search compares addresses and does not look into e, so a null or outdated pointer is simply
// not found.
bool listed(std::list<Element*> const& list, Element* e)
{
	for (Element* x : list)
		if (x == e)
			return true;
	return false;
}

// The element whose position is nearest p; the first listed on a tie; null for none.
Element* nearest(std::list<Element*> const& list, OvGUI::Vector2d const& p)
{
	Element* best = nullptr;
	double bestDistance = 0;
	for (Element* e : list) {
		double const d = (e->getPos() - p).getRSquared();
		// bestDistance means nothing until an element is held, so the first one is taken whatever
		// its distance. With squared distances 25, 9 and 9 the second element is returned, as the
		// third is not strictly nearer.
		if (!best || d < bestDistance) {
			best = e;
			bestDistance = d;
		}
	}
	return best;
}

void setCursor(int type)
{
	if (OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny())
		manager->getMouseCursor()->setCursorType(type);
}

} // namespace

// ---- mouse ----

void GameWindow::messageMouseMove(int x, int y, int button, bool moved)
{
	// Until the session is initialized no highlight is worked out, but the Window's own handling
	// below still runs.
	if (initialized) {
		updateDebugLabels(x, y);
		// A HUD piece under the pointer hides the level behind it, so no element stays highlighted
		// there.
		if (someChildContains(x, y)) {
			clearHighlightedElement();
		} else {
			determineHighlightedElement(x, y, isFrozenOrLocked() || playerIsDead());
			setHighlightCursor();
		}
	}
	OvGUI::Window::messageMouseMove(x, y, button, moved);
}

void GameWindow::messageMouseDrag(int x, int y, int button, bool moved)
{
	if (initialized) {
		// While a press on the ground is held, dragging steers the walk and nothing is
		// highlighted. Otherwise the highlight that was there may stay or go, but it cannot move
		// to another element.
		if (!isGameFrozen() && groundPressHeld) {
			// retargetHeldWalk puts walkOrderTime back to 0, so drag messages that come faster
			// than kDragWalkInterval do not each start a new path search.
			if (walkOrderTime >= kDragWalkInterval)
				retargetHeldWalk(screenToSpriteX(x), screenToSpriteY(y));
			clearHighlightedElement();
		} else {
			// Dragging never highlights a new element.
			Element* const before = highlightedElement;
			// Dragging from element A onto element B first chooses B, which the test below clears
			// again, leaving no highlight. Staying on A keeps A.
			determineHighlightedElement(x, y, isFrozenOrLocked() || playerIsDead());
			if (highlightedElement && highlightedElement != before)
				clearHighlightedElement();
			setHighlightCursor();
		}
	}
	OvGUI::Window::messageMouseDrag(x, y, button, moved);
}

void GameWindow::messageMousePressed(int x, int y, int button)
{
	if (initialized && !someChildContains(x, y)) {
		// A clickable bubble takes the press even when it has no default ID to close (-1): the
		// player gets no order from it.
		if (bubbleManager->hasClickableBubble()) {
			int const id = bubbleManager->getDefaultClosableID();
			if (id != -1)
				bubbleManager->messageKeyClose(id);
		} else if (isGameFrozen() || bubbleManager->getJustFinishedWaiting()) {
			// A press while the game is frozen, or just after a bubble's wait has ended, gives no
			// order; the tutorial is still asked about it, and its answer is not used.
			TutorialManager::instance()->allowGeneralAction(true);
		} else {
			// The move messages of this frame come after its press: a pointer that jumped
			// and pressed within one frame would press what it was over before.
			determineHighlightedElement(x, y, isFrozenOrLocked() || playerIsDead());
			// The newest press counts: one still waiting for the player's arrival is dropped
			// before this one is carried out or stored.
			clearPendingPress();
			// The point is converted now, with the view as it is at the press, because a stored
			// press may be carried out after the view has changed.
			int const sx = screenToSpriteX(x);
			int const sy = screenToSpriteY(y);
			if (playerInActiveLevel()) {
				mousePressedOnElement(highlightedElement, sx, sy);
			} else if (getPlayerCharacter()) {
				// The camera shows another level (a door transition): the press waits for
				// the player to arrive (the frame update carries it out).
				hasPendingPress = true;
				// This pointer is kept across frames. removeAllReferencesForElement drops the
				// press when the element goes away, so that must be called before an element is
				// deleted.
				pendingPressElement = highlightedElement;
				pendingPressLevel = activeLevel;
				pendingPressX = sx;
				pendingPressY = sy;
			}
		}
	}
	OvGUI::Window::messageMousePressed(x, y, button);
}

// A ground press held for at least kReleaseWalkHeldTime sends the walk to the point of release; a
// shorter click keeps the target the press gave. Releasing over a HUD piece changes no target but
// still ends the hold.
void GameWindow::messageMouseReleased(int x, int y, int button)
{
	// Read before the Window's own handling starts the held time again.
	if (initialized && !isGameFrozen() && groundPressHeld &&
		getHeldTime() >= kReleaseWalkHeldTime && !someChildContains(x, y))
		retargetHeldWalk(screenToSpriteX(x), screenToSpriteY(y));
	groundPressHeld = false;
	OvGUI::Window::messageMouseReleased(x, y, button);
}

void GameWindow::messageMouseReleasedOut(int x, int y, int button)
{
	OvGUI::Window::messageMouseReleasedOut(x, y, button);
	groundPressHeld = false;
}

// Gives the held walk a new target, for a drag or a late release. The lock, the level and the
// tutorial are checked anew each time, since they may have changed since the press.
void GameWindow::retargetHeldWalk(int x, int y)
{
	TutorialManager* tutorials = TutorialManager::instance();
	if (lockCounter <= 0 && playerInActiveLevel() && tutorials->allowWalkToPoint(x, y, false)) {
		tutorials->walkToPoint(x, y);
		getPlayerCharacter()->playerPathfindToPos(x, y);
	}
	// The time starts again even when the order was refused, so a drag under a lock tries again
	// after a further interval and not at every message.
	walkOrderTime = 0;
}

void GameWindow::updateDebugLabels(int x, int y)
{
	bool const show = DebugOverlays::instance()->getShowPointerPos();
	// Visibility is set on each pointer move, so switching the overlay on or off shows at the next
	// move.
	for (auto& label : debugLabels)
		label->setVisible(show);
	if (!show)
		return;
	debugLabels[0]->setText(highlightedElement ? highlightedElement->getDebugName() : str());
	int sx = 0;
	int sy = 0;
	parToSprite(x, y, sx, sy);
	debugLabels[1]->setText(OvGUI::intToString(sx) + ", " + OvGUI::intToString(sy));
	debugLabels[2]->setText(getActiveLevelName());
}

// ---- highlighting ----

void GameWindow::determineHighlightedElement(int x, int y, bool /*restricted*/)
{
	// The element highlighted before is favoured, so that the highlight does not flicker between
	// neighbours whose areas overlap. Without an active level or its element engine nothing is
	// chosen and an existing highlight goes.
	Element* const before = highlightedElement;
	Element* chosen = nullptr;
	ElementEngine* engine = activeLevel ? activeLevel->getElementEngine() : nullptr;
	if (engine) {
		OvGUI::Vector2d p(windowToSpriteX(pixParToCurX(x)), windowToSpriteY(pixParToCurY(y)));
		std::list<Element*> outer;
		std::list<Element*> inner;
		engine->getElementsWithPointInOuterMouseOver(p, outer);
		engine->getElementsWithPointInInnerMouseOver(p, inner);
		if (before && listed(inner, before)) {
			// Its own inner area: it stays while its outer area agrees.
			chosen = listed(outer, before) ? before : nearest(outer, p);
		} else if (!inner.empty()) {
			// Another element's inner area beats the outer area of the one highlighted before,
			// which is how the highlight passes on between overlapping elements.
			chosen = nearest(inner, p);
		} else if (before && listed(outer, before)) {
			// In outer areas alone the old element stays even when another is nearer: with A
			// highlighted, 60 away, and B 40 away, A is kept. Had nothing been highlighted, B
			// would be chosen.
			chosen = before;
		} else {
			chosen = nearest(outer, p);
		}
	}
	// The display hears of changes alone, not of every pointer move over the same element.
	if (chosen != before) {
		highlightedElement = chosen;
		if (highlightedDisplay)
			highlightedDisplay->setNewHighlightedElement(chosen);
	}
}

void GameWindow::clearHighlightedElement()
{
	if (!highlightedElement)
		return;
	highlightedElement = nullptr;
	if (highlightedDisplay)
		highlightedDisplay->setNewHighlightedElement(nullptr);
}

void GameWindow::setHighlightCursor()
{
	// The pointer's picture is left as it is here; this method does not put the arrow back when
	// the highlight goes.
	if (!highlightedElement || isFrozenOrLocked())
		return;
	switch (highlightedElement->getElementType()) {
	case kElementCharacter: {
		CharacterElement* player = getPlayerCharacter();
		if (!player)
			return;
		auto* character = dynamic_cast<CharacterElement*>(highlightedElement);
		if (character && player->isEnemy(character)) {
			// Against an enemy the picture follows the player's active weapon. With no weapon, or
			// one of neither kind, the picture stays unchanged.
			Weapon* weapon = player->getActiveWeapon();
			if (weapon && weapon->isMeleeWeapon())
				setCursor(kMeleeCursor);
			else if (weapon && weapon->isRangedWeapon())
				setCursor(kRangedCursor);
		} else {
			setCursor(kTalkCursor);
		}
		break;
	}
	case kElementPickUp:
	case kElementVehicle:
		setCursor(kArrowCursor);
		break;
	// Doors, click objects and the other types keep the picture already set.
	default:
		break;
	}
}

bool GameWindow::freezeAllowHighlightElement(Element* /*element*/)
{
	return !isFrozenOrLocked();
}

// Characters are treated more leniently than other elements: while the game is frozen or locked
// they may still be highlighted, unless a bubble of theirs is present.
bool GameWindow::freezeAllowHighlightCharacter(CharacterElement* character)
{
	if (!isFrozenOrLocked())
		return true;
	return !(bubbleManager && bubbleManager->characterHasBubble(character));
}

// ---- orders ----

void GameWindow::mousePressedOnElement(Element* element, int x, int y)
{
	// The tutorial comes first: it may refuse the click, and is told of an accepted one before any
	// order is given. Only then does the lock decide whether the player acts on it.
	TutorialManager* tutorials = TutorialManager::instance();
	CharacterElement* player = getPlayerCharacter();
	// Locked players and players outside the active level get no orders; the tutorial has
	// been told of the click all the same.
	bool const free = lockCounter <= 0 && playerInActiveLevel();

	if (!element) {
		if (!tutorials->allowWalkToPoint(x, y, true))
			return;
		tutorials->walkToPoint(x, y);
		// The hold is noted even for a locked player, so that dragging on after the lock ends can
		// still start the walk; retargetHeldWalk checks the lock itself.
		groundPressHeld = true;
		if (free)
			player->playerPathfindToPos(x, y);
		// Counting starts at the press, so the first new target from a drag waits a full interval.
		walkOrderTime = 0;
		return;
	}

	if (!tutorials->allowElementClick(element, true))
		return;
	tutorials->elementClicked(element);
	switch (element->getElementType()) {
	case kElementCharacter: {
		auto* character = dynamic_cast<CharacterElement*>(element);
		if (!character || !free)
			break;
		// The player is used without a null check here and in the cases below, as free requires
		// playerInActiveLevel, which must be false when there is no player.
		if (player->isEnemy(character)) {
			player->playerSetFightTarget(character);
			character->addFightClickedOn();
		} else {
			player->playerSetTalkTarget(character);
		}
		break;
	}
	case kElementVehicle: {
		auto* vehicle = dynamic_cast<VehicleElement*>(element);
		if (!vehicle)
			break;
		// Owners and dealers are a horse's.
		auto* horse = dynamic_cast<HorseElement*>(vehicle);
		CharacterElement* owner = horse ? horse->getOwner() : nullptr;
		// The player is tested first: with no player and no owner both pointers are null and would
		// compare equal. A player's own horse that cannot be mounted now ends here and is not
		// offered for sale.
		if (player && owner == player) {
			if (vehicle->getDriverAllowed() && !vehicle->hasDriver() && free)
				player->playerSetMountVehicleTarget(vehicle);
		} else if (horse && horse->getDealerNum() != -1 && activeScripts) {
			// Offering a horse for sale is no order: the lock does not stop it.
			activeScripts->activateScriptIntString("buyHorseScript", horse->getDealerNum(),
				horse->getName());
		}
		break;
	}
	case kElementPickUp: {
		auto* pickUp = dynamic_cast<PickUpElement*>(element);
		if (!pickUp || !free)
			break;
		// Beyond kPickUpReach the player is given the thing as a target; at exactly that distance
		// or nearer it goes straight into the inventory.
		if ((player->getPos() - pickUp->getPos()).getR() > kPickUpReach)
			player->playerSetPickUp(pickUp);
		else
			player->groundToInventory(pickUp);
		break;
	}
	case kElementDoor:
		if (auto* door = dynamic_cast<DoorElement*>(element); door && free)
			player->playerSetDoorTarget(door);
		break;
	case kElementClickObject:
		if (auto* object = dynamic_cast<ClickObjectElement*>(element); object && free)
			player->playerSetClickObjectTarget(object);
		break;
	default:
		break;
	}
}

// The outputs are filled in even when no press is waiting, so they may be used only when the
// result is true. A null element then stands for a press on the ground.
bool GameWindow::getPendingPress(Element*& element, Level*& level, int& x, int& y) const
{
	element = pendingPressElement;
	level = pendingPressLevel;
	x = pendingPressX;
	y = pendingPressY;
	return hasPendingPress;
}

// ---- elements going away ----

void GameWindow::removeAllReferencesForElement(Element* element)
{
	// Without this check a null element would match a waiting press on the ground, whose element
	// is null too, and drop it.
	if (!element)
		return;
	if (highlightedElement == element)
		clearHighlightedElement();
	if (playersTarget == element) {
		playersTarget = nullptr;
		if (highlightedDisplay)
			highlightedDisplay->setNewTargetedElement(nullptr);
	}
	// The whole press is dropped. Clearing just its element would turn it into an order to walk to
	// that point.
	if (hasPendingPress && pendingPressElement == element)
		clearPendingPress();
}

void GameWindow::removeAllReferencesForCharacter(CharacterElement* character)
{
	removeAllReferencesForElement(character);
	// The player is compared by address, so removing any other character leaves the player set.
	if (character && characterManager && characterManager->getPlayerCharacter() == character)
		characterManager->setPlayerCharacter(nullptr);
}

void GameWindow::removeAllReferencesForPickUp(PickUpElement* pickUp)
{
	removeAllReferencesForElement(pickUp);
}

void GameWindow::removeAllReferencesForVehicle(VehicleElement* vehicle)
{
	removeAllReferencesForElement(vehicle);
}

// ---- keys and HUD buttons ----

void GameWindow::messageCallback(OvGUI::OvEvent& e)
{
	if (initialized && e.type == OvGUI::OvEvent::kKeyPressed) {
		namespace Key = OvGUI::Key;
		TutorialManager* tutorials = TutorialManager::instance();
		// A HUD button's action by key, when the tutorial allows that button.
		auto useButton = [tutorials](OvGUI::Button* button, auto action) {
			// The tutorial is asked before the action and told after it, so a refused key neither
			// acts nor counts as a use of the button.
			if (tutorials->allowButtonUse(button, true)) {
				action();
				tutorials->buttonUsed(button);
			}
		};
		OvGUI::GraphicButton* melee = weaponToggle->getWeaponMeleeButton();
		OvGUI::GraphicButton* ranged = weaponToggle->getWeaponRangedButton();
		switch (e.key) {
		case Key::kEscape:
		case Key::kP:
		case Key::kSpace:
			if (tutorials->allowGeneralAction(false))
				goToPauseWindow();
			break;
		case Key::kO:
			useButton(ointmentButton.get(), [this] { useOintment(); });
			break;
		case Key::kI:
			useButton(inventoryButton.get(), [this] { goToInventory(); });
			break;
		case Key::kM:
			useButton(mapButton.get(), [this] { goToMap(); });
			break;
		case Key::kZ:
			if (tutorials->allowButtonUse(melee, true) && weaponToggle->isMeleeAvailable()) {
				// The button is selected before the weapon changes, because weaponMeleeSelected
				// may set the selection back to the firearm. In the other order the sword's button
				// would end up selected with the firearm in hand.
				weaponToggle->setSelectedButton(melee);
				weaponMeleeSelected();
				tutorials->buttonUsed(melee);
			}
			break;
		case Key::kX:
			if (tutorials->allowButtonUse(ranged, true) && weaponToggle->isRangedAvailable()) {
				weaponToggle->setSelectedButton(ranged);
				weaponRangedSelected();
				tutorials->buttonUsed(ranged);
			}
			break;
		case Key::kN:
			if (OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny())
				copyPointerPosToClipboard(manager->getMouseX(), manager->getMouseY());
			break;
		default:
			break;
		}
	}
	// The Window's own handling gets every event, including keys already acted on above.
	OvGUI::Window::messageCallback(e);
}

void GameWindow::buttonReleased(OvGUI::Button* button)
{
	if (!initialized || !button)
		return;
	if (button == pauseButton.get())
		goToPauseWindow();
	else if (button == inventoryButton.get())
		goToInventory();
	else if (button == mapButton.get())
		goToMap();
	else if (button == dismountButton.get())
		playerCharacterDismount();
	else if (button == ointmentButton.get())
		useOintment();
}

// ---- HUD actions ----

void GameWindow::useOintment()
{
	CharacterElement* player = getPlayerCharacter();
	// The O key comes through here as well, so hiding the button also stops the key from using an
	// ointment.
	if (ointmentButton->isVisible() && player && mainInventory)
		mainInventory->useOintment(player);
}

void GameWindow::playerCharacterDismount()
{
	if (lockCounter > 0)
		return;
	CharacterElement* player = getPlayerCharacter();
	if (!player)
		return;
	// Leaving goes through the vehicle, which is told to remove its driver; a player on foot is
	// left alone.
	if (VehicleElement* vehicle = player->getDrivingVehicle())
		vehicle->removeDriver(player);
}

void GameWindow::weaponRangedSelected()
{
	if (!weaponToggle->isVisible())
		return;
	CharacterElement* player = getPlayerCharacter();
	if (!player || player->isDead() || !player->getRangedWeapon())
		return;
	// The sound is for a real change, so the old state is read before it is set below. Choosing
	// the firearm again stays silent.
	if (player->isUsingMeleeWeapon())
		SoundEffectSystem::instance()->playSoundEffect("weaponchange", kRangedChangeVolume, 0);
	player->setUsingMeleeWeapon(false);
}

void GameWindow::weaponMeleeSelected()
{
	if (!weaponToggle->isVisible())
		return;
	CharacterElement* player = getPlayerCharacter();
	if (player && player->getLockRangedStill()) {
		// A player that may only shoot from where it stands keeps the firearm.
		weaponToggle->setSelectedButton(weaponToggle->getWeaponRangedButton());
		// Goes through the ranged selection, so its checks still apply and the sound plays only if
		// the sword was in use.
		weaponRangedSelected();
		return;
	}
	if (!player || player->isDead() || !player->getMeleeWeapon())
		return;
	if (!player->isUsingMeleeWeapon())
		SoundEffectSystem::instance()->playSoundEffect("weaponchange", kMeleeChangeVolume, 0);
	player->setUsingMeleeWeapon(true);
}

