#include "game/economy/inventory.h"

#include "game/session/calltrace.h"

#include <vector>

#include "game/economy/inventoryitems.h"
#include "game/economy/inventorymatrix.h"
#include "game/economy/itemtype.h"
#include "game/economy/itemtypes.h"
#include "game/economy/pickupelement.h"
#include "game/characters/characterelement.h"
#include "game/session/gamewindow.h"
#include "toolkit/binaryfile.h"
#include "toolkit/timer.h"

namespace {

bool isOintment(InventoryItems* items)
{
	return items && items->getItemType() && items->getItemType()->getName() == str("ointment");
}

} // namespace

Inventory::Inventory(GameWindow* game)
	: game(game), matrix(std::make_shared<InventoryMatrix>(kSlotsWide, kSlotsHigh,
		                                                    kSlotsWide * kSlotsHigh))
{
}

Inventory::~Inventory() = default;

void Inventory::addMoney(int n)
{
	if (n < 0)
		return;
	int64_t sum = int64_t(money) + n;
	money = sum > INT32_MAX ? INT32_MAX : int(sum);
}

void Inventory::removeMoney(int n)
{
	if (n < 0)
		return;
	money = n >= money ? 0 : money - n;
}

bool Inventory::addItem(ItemType* type, Level* level, int x, int y)
{
	if (matrix->addItem(type))
		return true;
	if (!type)
		return false;
	if (type->isDropable() && !type->isMission()) {
		// Back onto the ground at (x, y), the "inventoryfull" tag and the selling tutorial
		// are wired when GameWindow exists.
		return false;
	}
	matrix->removeLeastDesirableSlot(game, level, x, y, type);
	// The game window's ointment count is refreshed (updateOintmentCount) when GameWindow exists.
	return matrix->addItem(type);
}

void Inventory::deleteItem(ItemType* type)
{
	matrix->deleteItem(type, true);
}

void Inventory::setInventoryItem(ItemType* type, int n)
{
	// Without the player character (wired when CharacterElement exists) evicted stacks have
	// no level to fall into and vanish.
	matrix->forceSetInventoryItem(type, n, game, nullptr, 0, 0);
}

int Inventory::numOfItemType(str name) const
{
	return matrix->numOfItemType(ItemTypes::instance()->getItemTypeFromString(name));
}

void Inventory::getIndexOfItemType(str name, int& x, int& y) const
{
	matrix->getIndexOfItemType(ItemTypes::instance()->getItemTypeFromString(name), x, y);
}

int Inventory::getNumOintments() const
{
	int total = 0;
	for (int y = 0; y < matrix->getSlotsHigh(); ++y) {
		for (int x = 0; x < matrix->getSlotsWide(); ++x) {
			InventoryItems* items = matrix->getInventoryItems(x, y);
			if (isOintment(items))
				total += items->getAmount();
		}
	}
	return total;
}

bool Inventory::useOintment(CharacterElement* character)
{
	for (int y = 0; y < matrix->getSlotsHigh(); ++y) {
		for (int x = 0; x < matrix->getSlotsWide(); ++x) {
			InventoryItems* items = matrix->getInventoryItems(x, y);
			if (!isOintment(items) || items->getAmount() <= 0)
				continue;
			if (!items->getItemType()->use(character))
				continue;
			matrix->deleteItem(x, y);
			// The game window's ointment count and the sound effect "ointment" (volume 1,
			// pan 0) are wired when GameWindow and the sound effects exist.
			return true;
		}
	}
	return false;
}

void Inventory::calcEquippedStats(CharacterElement* character)
{
	if (!character)
		return;
	std::vector<ItemType*> equipped;
	matrix->getEquippedItems(equipped);
	// CharacterElement::setCalcEquippedStats(equipped) is wired when CharacterElement exists.
}

void Inventory::initCharacterEquipped(CharacterElement* character)
{
	if (!character)
		return;
	for (int y = 0; y < matrix->getSlotsHigh(); ++y) {
		for (int x = 0; x < matrix->getSlotsWide(); ++x) {
			InventoryItems* items = matrix->getInventoryItems(x, y);
			if (items && items->getEquipped())
				items->equip(character);
			// A ranged weapon is loaded through GameWindow::loadRanged, wired when GameWindow
			// exists.
		}
	}
	matrix->updateCharacterNudeLayer(character);
	calcEquippedStats(character);
}

bool Inventory::hasEquippedBoots() const
{
	for (int y = 0; y < matrix->getSlotsHigh(); ++y) {
		for (int x = 0; x < matrix->getSlotsWide(); ++x) {
			InventoryItems* items = matrix->getInventoryItems(x, y);
			if (items && items->getEquipped() && items->getItemType() &&
			    items->getItemType()->getType() == kItemBoots)
				return true;
		}
	}
	return false;
}

void Inventory::setPlayerHasShoes()
{
	// Without a session or a player nothing happens.
	CharacterElement* player = game ? game->getPlayerCharacter() : nullptr;
	if (player)
		player->setHasShoes(hasEquippedBoots());
}

void Inventory::showPopupMessage(str text)
{
	popupText = text;
	popupShown = true;
	popupTime = 0.0;
}

void Inventory::update()
{
	CallTrace::note("Inventory::update");
	if (!popupShown)
		return;
	popupTime += OvGUI::Timer::instance()->getDeltaT();
	if (popupTime >= kPopupTime)
		popupShown = false;
}

void Inventory::drawPopupMessage(OvGUI::Window*)
{
	// Drawn centred on the player's screen position in font 0, white, while shown: wired when
	// GameWindow hands out the player character.
}

void Inventory::readBinary(OvGUI::BinaryFile& file, int version)
{
	int32_t stored = file.readInt();
	if (file.isDamaged())
		return;
	money = stored;
	matrix->readBinary(file, version);
}

void Inventory::writeBinary(OvGUI::BinaryFile& file, int version)
{
	file.writeInt(money);
	matrix->writeBinary(file, version);
}

void Inventory::add(PickUpElement* pickUp)
{
	if (pickUp)
		pickUp->addToInventory(this);
}
