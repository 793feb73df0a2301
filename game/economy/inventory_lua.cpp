// The inventory's script functions. Item types are named by their names and kinds by their
// texts ("weaponmelee", "boots" ...; an unknown text is "normal"); an unknown item name
// behaves as a type that is never held. Numbers that stand for positions are rounded to the
// nearest int, amounts rounded down, both saturated.
#include "game/economy/inventory.h"

#include "game/economy/inventoryitems.h"
#include "game/economy/inventorymatrix.h"
#include "game/economy/itemtype.h"
#include "game/economy/itemtypes.h"
#include "game/levels/scriptargs.h"
#include "script/luabind.h"

#include <lua.hpp>

namespace {

ItemType* typeArg(lua_State* L, int index)
{
	return ItemTypes::instance()->getItemTypeFromString(LuaBind::GetString(L, index));
}

int pushName(lua_State* L, str name)
{
	lua_pushstring(L, name.c_str());
	return 1;
}

} // namespace

bool Inventory::hasStackOfType(str name, bool equipped) const
{
	ItemType* type = ItemTypes::instance()->getItemTypeFromString(name);
	bool found = false;
	forEachStack([&](int, int, InventoryItems* items) {
		found = type && items->getItemType() == type && items->getEquipped() == equipped;
		return found;
	});
	return found;
}

str Inventory::lastEquippedName(int kind) const
{
	str name;
	forEachStack([&](int, int, InventoryItems* items) {
		ItemType* type = items->getItemType();
		if (type && items->getEquipped() && (kind < 0 || type->getType() == kind))
			name = type->getName();
		return false;
	});
	return name;
}

void Inventory::forceHasEquipMusket()
{
	auto isRifle = [](InventoryItems* items) {
		ItemType* type = items->getItemType();
		return type && type->getType() == kItemWeaponRanged && type->getWeaponDistanceType() == 1;
	};
	bool held = false;
	forEachStack([&](int, int, InventoryItems* items) {
		held = isRifle(items);
		return held;
	});
	if (!held)
		setInventoryItem(ItemTypes::instance()->getItemTypeFromString("musket_snaplock_2"), 1);

	bool equipped = false;
	InventoryItems* best = nullptr;
	int bestAttack = -1;
	forEachStack([&](int, int, InventoryItems* items) {
		if (!isRifle(items))
			return false;
		equipped = equipped || items->getEquipped();
		int attack = items->getItemType()->getEquipMeleeAttack();
		if (attack >= bestAttack) {
			bestAttack = attack;
			best = items;
		}
		return false;
	});
	if (!equipped && best)
		equipItem(best);
}

// numOfItemType(name) -> count
int Inventory::luaNumOfItemType(lua_State* L)
{
	lua_pushinteger(L, numOfItemType(LuaBind::GetString(L, 1)));
	return 1;
}

// getIndexOfItemType(name) -> x, y of the last stack; -1, -1 for none
int Inventory::luaGetIndexOfItemType(lua_State* L)
{
	int x = -1;
	int y = -1;
	getIndexOfItemType(LuaBind::GetString(L, 1), x, y);
	lua_pushinteger(L, x);
	lua_pushinteger(L, y);
	return 2;
}

// getInventoryItemPos(x, y) -> the slot's screen centre; 0, 0 without the inventory window
int Inventory::luaGetInventoryItemPos(lua_State* L)
{
	int cx = 0;
	int cy = 0;
	getInventoryItemPos(LuaRoundToInt(L, 1), LuaRoundToInt(L, 2),
		cx, cy);
	lua_pushinteger(L, cx);
	lua_pushinteger(L, cy);
	return 2;
}

// getMoney() -> money
int Inventory::luaGetMoney(lua_State* L)
{
	lua_pushinteger(L, getMoney());
	return 1;
}

// removeItemFromInventory(name): one item off every stack of the type
int Inventory::luaRemoveItemFromInventory(lua_State* L)
{
	deleteItem(typeArg(L, 1));
	return 0;
}

// setInventoryItem(name, n)
int Inventory::luaSetInventoryItem(lua_State* L)
{
	setInventoryItem(typeArg(L, 1), LuaBind::GetInt(L, 2));
	return 0;
}

// addMoney(n)
int Inventory::luaAddMoney(lua_State* L)
{
	addMoney(LuaBind::GetInt(L, 1));
	return 0;
}

// removeMoney(n)
int Inventory::luaRemoveMoney(lua_State* L)
{
	removeMoney(LuaBind::GetInt(L, 1));
	return 0;
}

// equipItem(name): the last stack of the type
int Inventory::luaEquipItem(lua_State* L)
{
	equipItemType(LuaBind::GetString(L, 1));
	return 0;
}

// unequipItem(name): every equipped stack of the type
int Inventory::luaUnequipItem(lua_State* L)
{
	ItemType* type = typeArg(L, 1);
	if (!type)
		return 0;
	forEachStack([&](int, int, InventoryItems* items) {
		if (items->getItemType() == type && items->getEquipped())
			unequipItem(items);
		return false;
	});
	return 0;
}

// isItemEquipped(name) -> boolean
int Inventory::luaIsItemEquipped(lua_State* L)
{
	lua_pushboolean(L, hasStackOfType(LuaBind::GetString(L, 1), true));
	return 1;
}

// hasUnequippedItemType(name) -> boolean
int Inventory::luaHasUnequippedItemType(lua_State* L)
{
	lua_pushboolean(L, hasStackOfType(LuaBind::GetString(L, 1), false));
	return 1;
}

// hasEquippedItemType(name) -> boolean
int Inventory::luaHasEquippedItemType(lua_State* L)
{
	lua_pushboolean(L, hasStackOfType(LuaBind::GetString(L, 1), true));
	return 1;
}

// removeUnequippedItemType(name): one item off the first unequipped stack of the type
int Inventory::luaRemoveUnequippedItemType(lua_State* L)
{
	ItemType* type = typeArg(L, 1);
	forEachStack([&](int x, int y, InventoryItems* items) {
		if (!type || items->getItemType() != type || items->getEquipped())
			return false;
		matrix->deleteItem(x, y);
		return true;
	});
	return 0;
}

// hasEquippedType(kind) -> boolean
int Inventory::luaHasEquippedType(lua_State* L)
{
	int const kind = ItemType::getTypeFromString(LuaBind::GetString(L, 1));
	bool found = false;
	forEachStack([&](int, int, InventoryItems* items) {
		found = items->getEquipped() && items->getItemType() &&
		        items->getItemType()->getType() == kind;
		return found;
	});
	lua_pushboolean(L, found);
	return 1;
}

// hasUnbrokenMeleeWeapon() -> boolean: a melee weapon other than "sword_broken", worn or not
int Inventory::luaHasUnbrokenMeleeWeapon(lua_State* L)
{
	bool found = false;
	forEachStack([&](int, int, InventoryItems* items) {
		ItemType* type = items->getItemType();
		found = type && type->getType() == kItemWeaponMelee && type->getName() != str("sword_broken");
		return found;
	});
	lua_pushboolean(L, found);
	return 1;
}

// hasRangedWeapon() -> boolean, worn or not
int Inventory::luaHasRangedWeapon(lua_State* L)
{
	bool found = false;
	forEachStack([&](int, int, InventoryItems* items) {
		found = items->getItemType() && items->getItemType()->getType() == kItemWeaponRanged;
		return found;
	});
	lua_pushboolean(L, found);
	return 1;
}

// forceKeepRangedWeapon(flag)
int Inventory::luaForceKeepRangedWeapon(lua_State* L)
{
	setForceKeepRangedWeapon(LuaBind::GetBool(L, 1));
	return 0;
}

// ensureRangedIsEquipped()
int Inventory::luaEnsureRangedIsEquipped(lua_State*)
{
	forceEquipRanged();
	return 0;
}

// getAEquippedItem() -> the type name of the last equipped stack, "" for none
int Inventory::luaGetAEquippedItem(lua_State* L)
{
	return pushName(L, lastEquippedName(-1));
}

// getEquippedItem(kind) -> the type name of the last equipped stack of the kind, "" for none
int Inventory::luaGetEquippedItem(lua_State* L)
{
	return pushName(L, lastEquippedName(ItemType::getTypeFromString(LuaBind::GetString(L, 1))));
}

// getBestItem(kind) -> the type name of the most valuable stack of the kind (first on ties)
int Inventory::luaGetBestItem(lua_State* L)
{
	int const kind = ItemType::getTypeFromString(LuaBind::GetString(L, 1));
	ItemType* best = nullptr;
	forEachStack([&](int, int, InventoryItems* items) {
		ItemType* type = items->getItemType();
		if (type && type->getType() == kind && (!best || type->getValue() > best->getValue()))
			best = type;
		return false;
	});
	return pushName(L, best ? best->getName() : str());
}

// forceHasEquipMusket()
int Inventory::luaForceHasEquipMusket(lua_State*)
{
	forceHasEquipMusket();
	return 0;
}

// getPlayerClothingHonour() -> the honour of the equipped clothing (weapons left out)
int Inventory::luaGetPlayerClothingHonour(lua_State* L)
{
	int honour = 0;
	forEachStack([&](int, int, InventoryItems* items) {
		ItemType* type = items->getItemType();
		if (items->getEquipped() && type && type->isEquipable() &&
		    type->getType() != kItemWeaponMelee && type->getType() != kItemWeaponRanged)
			honour += type->getEquipHonour();
		return false;
	});
	lua_pushinteger(L, honour);
	return 1;
}
