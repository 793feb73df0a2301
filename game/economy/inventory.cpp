/*
 * Changes the player's money and item stacks and carries the result over to the character and the
 * session. Queries and equip rules walk the matrix through forEachStack with a visitor that
 * answers true to stop. Putting on or taking off an item first changes the stack's flag, then the
 * nude layer, then the stats, which are computed from the flagged stacks. addItem, deleteItem,
 * setInventoryItem and useOintment refresh the session's ointment count once the matrix has
 * changed.
 */
#include "game/economy/inventory.h"

#include "game/levels/calltrace.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/characters/characterelement.h"
#include "game/characters/weapon.h"
#include "game/economy/inventoryitems.h"
#include "game/economy/inventoryscreen.h"
#include "game/economy/inventorymatrix.h"
#include "game/economy/itemtype.h"
#include "game/economy/itemtypes.h"
#include "game/economy/pickupelement.h"
#include "game/economy/pickupmanager.h"
#include "game/levels/level.h"
#include "game/objects/soundeffectsystem.h"
#include "game/levels/gamesession.h"
#include "toolkit/files/binaryfile.h"
#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"
#include "toolkit/core/window.h"

namespace {

bool isOintment(InventoryItems* items)
{
	return items && items->getItemType() && items->getItemType()->getName() == str("ointment");
}

} // namespace

Inventory::Inventory(GameSession* game)
	: game(game), matrix(std::make_shared<InventoryMatrix>(kSlotsWide, kSlotsHigh,
		                                                    kSlotsWide * kSlotsHigh))
{
}

Inventory::~Inventory() = default;

// Goes row by row: (0, 0), (1, 0) up to (7, 0), then (0, 1). "First" and "last" stack elsewhere
// mean this order. Empty slots are skipped, but a visited stack may still have no type, so
// visitors check for it.
void Inventory::forEachStack(
	std::function<bool(int x, int y, InventoryItems* items)> const& visit) const
{
	for (int y = 0; y < matrix->getSlotsHigh(); ++y) {
		for (int x = 0; x < matrix->getSlotsWide(); ++x) {
			InventoryItems* items = matrix->getInventoryItems(x, y);
			if (items && visit(x, y, items))
				return;
		}
	}
}

CharacterElement* Inventory::player() const
{
	return game ? game->getPlayerCharacter() : nullptr;
}

void Inventory::refreshOintmentCount()
{
	if (game)
		game->updateOintmentCount();
}

void Inventory::add(PickUpElement* pickUp)
{
	if (pickUp)
		pickUp->addToInventory(this);
}

void Inventory::addMoney(int n)
{
	if (n < 0)
		return;
	// Summed in 64 bits because the int sum could overflow: 2147483000 plus 1000 is stored as
	// 2147483647.
	int64_t sum = int64_t(money) + n;
	money = sum > INT32_MAX ? INT32_MAX : int(sum);
}

void Inventory::removeMoney(int n)
{
	if (n < 0)
		return;
	// Compared before subtracting, so 30 less 50 gives 0 and not -20.
	money = n >= money ? 0 : money - n;
}

bool Inventory::addItem(ItemType* type, Level* level, int x, int y)
{
	bool added = matrix->addItem(type);
	if (!added && type) {
		PickUpManager* pickUps = game ? game->getPickUpManager() : nullptr;
		// Needs both a level and the pick-up manager; without either, nothing is put down.
		auto backOnTheGround = [&] {
			if (level && pickUps)
				pickUps->createItem(type->getName(), level->getFilename(), x, y, true);
		};
		if (type->isDropable() && !type->isMission()) {
			backOnTheGround();
			if (game) {
				game->inventoryFullInGame();
				game->setQuickInfoTag(OvGUI::StringTable::instance()->getString("inventoryfull"));
			}
		} else {
			matrix->removeLeastDesirableSlot(game, level, x, y, type);
			// The second try shows whether the eviction freed a slot, and its answer is what the
			// caller gets.
			added = matrix->addItem(type);
			// Nothing could make room (everything equipped, not dropable or of this type):
			// the item stays where it lay rather than being lost.
			if (!added)
				backOnTheGround();
		}
	}
	// Runs on failure too, since the eviction may have taken an ointment stack out of the matrix.
	refreshOintmentCount();
	return added;
}

void Inventory::deleteItem(ItemType* type)
{
	matrix->deleteItem(type, true);
	refreshOintmentCount();
}

void Inventory::setInventoryItem(ItemType* type, int n)
{
	if (!type)
		return;
	// Evicted stacks land at the player's rounded position. Without a player the level is null and
	// 0, 0 is just a filler.
	CharacterElement* p = player();
	Level* level = p ? p->getFunctionalLevel() : nullptr;
	int x = p ? OvGUI::roundToInt(p->getPos().x) : 0;
	int y = p ? OvGUI::roundToInt(p->getPos().y) : 0;
	matrix->forceSetInventoryItem(type, n, game, level, x, y);
	refreshOintmentCount();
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
	// Stored stacks may each hold up to the largest int: counted wide, given saturated.
	int64_t total = 0;
	forEachStack([&](int, int, InventoryItems* items) {
		if (isOintment(items))
			total += items->getAmount();
		return false;
	});
	// Two stacks of 2147483647 add up to 4294967294 and are reported as 2147483647.
	return int(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

bool Inventory::useOintment(CharacterElement* character)
{
	bool used = false;
	forEachStack([&](int x, int y, InventoryItems* items) {
		// use comes last in the test, so it runs only for an ointment stack that still holds
		// something. If the character can't use it, the scan goes on to the next stack; after a
		// success it stops, so one call uses up one item.
		if (!isOintment(items) || items->getAmount() <= 0 || !items->getItemType()->use(character))
			return false;
		matrix->deleteItem(x, y);
		used = true;
		return true;
	});
	if (!used)
		return false;
	refreshOintmentCount();
	SoundEffectSystem::instance()->playSoundEffect("ointment", 1.0f, 0.0f);
	return true;
}

// Needs a stack and a player that are not null; callers check both. The flag must be set before
// calcEquippedStats, which collects the equipped stacks from the matrix.
void Inventory::equipOnPlayer(InventoryItems* items)
{
	CharacterElement* p = player();
	items->equip(p);
	matrix->updateCharacterNudeLayer(p);
	calcEquippedStats(p);
}

void Inventory::equipItem(InventoryItems* items)
{
	CharacterElement* p = player();
	if (!items || !items->getItemType() || !items->getItemType()->isEquipable() ||
	    items->getEquipped() || !p)
		return;
	int const kind = items->getItemType()->getType();
	// Must run before the new stack is equipped, or the loop would take that one off again. It
	// calls unequip on the stack directly, so the nude layer and stats are worked out once, in
	// equipOnPlayer, and not for each stack removed.
	forEachStack([&](int, int, InventoryItems* other) {
		if (other->getEquipped() && other->getItemType() && other->getItemType()->getType() == kind)
			other->unequip(p);
		return false;
	});
	equipOnPlayer(items);
}

void Inventory::unequipItem(InventoryItems* items)
{
	CharacterElement* p = player();
	if (!items || !items->getItemType() || !items->getItemType()->isEquipable() ||
	    !items->getEquipped() || !p)
		return;
	// Clears the flag first, so the stats below are computed without this stack.
	items->unequip(p);
	matrix->updateCharacterNudeLayer(p);
	calcEquippedStats(p);
}

void Inventory::equipItemType(str name)
{
	ItemType* type = ItemTypes::instance()->getItemTypeFromString(name);
	if (name.length() == 0 || !type)
		return;
	int x = -1;
	int y = -1;
	matrix->getIndexOfItemType(type, x, y);
	// equipItem ignores a null stack, so the lookup result is passed on unchecked.
	equipItem(matrix->getInventoryItems(x, y));
}

void Inventory::forceEquipKind(int kind)
{
	if (!player())
		return;
	InventoryItems* best = nullptr;
	bool anyEquipped = false;
	forEachStack([&](int, int, InventoryItems* items) {
		ItemType* type = items->getItemType();
		if (!type || type->getType() != kind)
			return false;
		anyEquipped = anyEquipped || items->getEquipped();
		// The strict comparison keeps the earlier stack on ties: of values 40, 70 and 70 the
		// second stack wins. best has a type, as stacks without one were passed over above.
		if (!best || type->getValue() > best->getItemType()->getValue())
			best = items;
		return false;
	});
	// A worn item of the kind stays even if a better one is held. As none is worn here, nothing
	// has to come off first and equipItem's loop is not needed.
	if (best && !anyEquipped)
		equipOnPlayer(best);
}

void Inventory::forceEquipRanged()
{
	forceEquipKind(kItemWeaponRanged);
}

void Inventory::forceEquipMelee()
{
	forceEquipKind(kItemWeaponMelee);
}

void Inventory::calcEquippedStats(CharacterElement* character)
{
	if (!character)
		return;
	// The full list is gathered anew each time, so no per-item sums have to be kept right when
	// something is taken off.
	std::vector<ItemType*> equipped;
	matrix->getEquippedItems(equipped);
	character->setCalcEquippedStats(equipped);
}

void Inventory::initCharacterEquipped(CharacterElement* character)
{
	if (!character)
		return;
	forEachStack([&](int, int, InventoryItems* items) {
		if (!items->getEquipped())
			return false;
		// The flag is already set; the call is made for its effect on the character. It must
		// precede getRangedWeapon, since it hands over the weapon that is then loaded.
		items->equip(character);
		if (items->getItemType() && items->getItemType()->getType() == kItemWeaponRanged) {
			if (Weapon* weapon = character->getRangedWeapon())
				weapon->setLoaded();
		}
		return false;
	});
	matrix->updateCharacterNudeLayer(character);
	calcEquippedStats(character);
}

bool Inventory::hasEquippedBoots() const
{
	bool boots = false;
	forEachStack([&](int, int, InventoryItems* items) {
		// Overwritten at each stack, which is sound because the scan stops at the first true.
		boots = items->getEquipped() && items->getItemType() &&
		        items->getItemType()->getType() == kItemBoots;
		return boots;
	});
	return boots;
}

void Inventory::setPlayerHasShoes()
{
	if (CharacterElement* p = player())
		p->setHasShoes(hasEquippedBoots());
}

void Inventory::getInventoryItemPos(int x, int y, int& cx, int& cy) const
{
	InventoryScreen* window = InventoryScreen::find();
	int x1 = 0;
	int y1 = 0;
	int x2 = 0;
	int y2 = 0;
	// A slot without bounds also leaves cx and cy untouched, so callers preset them.
	if (!window || !window->getInvItemBounds(x, y, x1, y1, x2, y2))
		return;
	cx = (x1 + x2) / 2;
	cy = (y1 + y2) / 2;
}

void Inventory::showPopupMessage(str text)
{
	// A new message replaces the one showing and restarts its time.
	popupText = text;
	popupShown = true;
	popupTime = 0.0;
}

void Inventory::update()
{
	CallTrace::note("Inventory::update");
	if (!popupShown)
		return;
	// With steps of 0.5 s the popup goes on the sixth update. Only the flag is cleared; the text
	// stays readable through getPopupText.
	popupTime += OvGUI::Timer::instance()->getDeltaT();
	if (popupTime >= kPopupTime)
		popupShown = false;
}

void Inventory::drawPopupMessage(OvGUI::Window* window)
{
	CharacterElement* p = player();
	OvGUI::Font* font = OvGUI::Fonts::instance()->getFont(0);
	if (!popupShown || !p || !window || !font)
		return;
	int const x = window->spriteToScreenX(p->getPos().x);
	int const y = window->spriteToScreenY(p->getPos().y);
	font->setColour(1, 1, 1, 1);
	// Raised by half the font height: at screen y 300 with a height of 20, the text is drawn at
	// 290.
	font->drawStringCentered(popupText, x, x, y - font->getHeightPix() / 2);
}

void Inventory::readBinary(OvGUI::BinaryFile& file, int version)
{
	int32_t stored = file.readInt();
	// Checked before anything is assigned, so a damaged read keeps the present money and matrix.
	if (file.isDamaged())
		return;
	// Money is never negative in play; a negative stored amount is damage.
	money = stored < 0 ? 0 : stored;
	matrix->readBinary(file, version);
}

void Inventory::writeBinary(OvGUI::BinaryFile& file, int version)
{
	// The order must match readBinary, or the matrix would be read from the wrong place.
	file.writeInt(money);
	matrix->writeBinary(file, version);
}
