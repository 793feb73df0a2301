#pragma once

#include <functional>
#include <memory>

#include "base/str.h"

namespace OvGUI {
class BinaryFile;
class Window;
} // namespace OvGUI

struct lua_State;

class CharacterElement;
class GameSession;
class InventoryItems;
class InventoryMatrix;
class ItemType;
class Level;
class PickUpElement;

// What the player owns: money and an 8 x 7 matrix of item stacks, some of them equipped.
// The equipped flags are the truth about what the player wears: the player's weapons, worn
// pieces, nude layer and stats are derived from them here, at most one equipped stack per
// item kind. One per session, made by the game window; the inventory window shares the
// matrix.
//
// Progress record (little-endian): int money, then the matrix's record (InventoryMatrix).
class Inventory {
public:
	static constexpr int kSlotsWide = 8;
	static constexpr int kSlotsHigh = 7;
	// Seconds a popup message stays.
	static constexpr double kPopupTime = 3.0;

	explicit Inventory(GameSession* game);
	~Inventory();
	Inventory(Inventory const&) = delete;
	Inventory& operator=(Inventory const&) = delete;

	std::shared_ptr<InventoryMatrix> getInventoryMatrix() { return matrix; }

	// The pick-up puts its contents here (an item through addItem, money through addMoney).
	void add(PickUpElement* pickUp);
	// Negative amounts are ignored; money never drops below 0 and stops at the int maximum.
	void addMoney(int n);
	void removeMoney(int n);
	int getMoney() const { return money; }

	// One item that lay at (x, y) of the level. When the matrix has no room, a dropable item
	// falls back to the ground where it lay with the "inventoryfull" tag (false), and any
	// other item (not dropable, or a mission item) takes the place of the cheapest other
	// stack, which falls to the ground; when nothing can go, it falls back itself.
	bool addItem(ItemType* type, Level* level, int x, int y);
	// One item off every stack of the type.
	void deleteItem(ItemType* type);
	// The type's total becomes n, evicting other stacks near the player when full (without
	// a player they vanish). An unknown type changes nothing.
	void setInventoryItem(ItemType* type, int n);
	// 0, or -1 and -1, for an unknown name.
	int numOfItemType(str name) const;
	void getIndexOfItemType(str name, int& x, int& y) const;

	// Total of the stacks whose type is named "ointment".
	int getNumOintments() const;
	// The first ointment (scan order) that the character can use loses one item, with the
	// sound "ointment"; false when none can be used.
	bool useOintment(CharacterElement* character);

	// On the player: the stack's kind is taken off first, so one item per kind is worn.
	// Nothing without a player, for a stack already equipped or not equippable.
	void equipItem(InventoryItems* items);
	void unequipItem(InventoryItems* items);
	// The last stack of the named type.
	void equipItemType(str name);
	// When no weapon of the kind is equipped, the most valuable one (first on ties) is.
	void forceEquipRanged();
	void forceEquipMelee();
	void calcEquippedStats(CharacterElement* character);
	// After loading: every equipped stack onto the character, firearms loaded.
	void initCharacterEquipped(CharacterElement* character);
	void setPlayerHasShoes();
	// Whether some equipped stack is of kind boots.
	bool hasEquippedBoots() const;
	bool getForceKeepRangedWeapon() const { return forceKeepRangedWeapon; }
	void setForceKeepRangedWeapon(bool f) { forceKeepRangedWeapon = f; }
	// The screen centre of slot (x, y) in the window "inventory"; cx, cy unchanged when
	// there is no such window.
	void getInventoryItemPos(int x, int y, int& cx, int& cy) const;

	// The popup: nothing here shows it; update hides it 3 s after it was shown.
	void showPopupMessage(str text);
	bool isPopupShown() const { return popupShown; }
	str getPopupText() const { return popupText; }
	void update();
	void drawPopupMessage(OvGUI::Window* window);

	void readBinary(OvGUI::BinaryFile& file, int version);
	void writeBinary(OvGUI::BinaryFile& file, int version);

	// ---- script functions (inventory_lua.cpp), registered by ScriptManager::setInventory;
	// item types by name, kinds by their texts ----
	int luaNumOfItemType(lua_State* L);
	int luaGetIndexOfItemType(lua_State* L);
	int luaGetInventoryItemPos(lua_State* L);
	int luaGetMoney(lua_State* L);
	int luaRemoveItemFromInventory(lua_State* L);
	int luaSetInventoryItem(lua_State* L);
	int luaAddMoney(lua_State* L);
	int luaRemoveMoney(lua_State* L);
	int luaEquipItem(lua_State* L);
	int luaUnequipItem(lua_State* L);
	int luaIsItemEquipped(lua_State* L);
	int luaHasUnequippedItemType(lua_State* L);
	int luaHasEquippedItemType(lua_State* L);
	int luaRemoveUnequippedItemType(lua_State* L);
	int luaHasEquippedType(lua_State* L);
	int luaHasUnbrokenMeleeWeapon(lua_State* L);
	int luaHasRangedWeapon(lua_State* L);
	int luaForceKeepRangedWeapon(lua_State* L);
	int luaEnsureRangedIsEquipped(lua_State* L);
	int luaGetAEquippedItem(lua_State* L);
	int luaGetEquippedItem(lua_State* L);
	int luaGetBestItem(lua_State* L);
	int luaForceHasEquipMusket(lua_State* L);
	int luaGetPlayerClothingHonour(lua_State* L);

	// The rifle rule of forceHasEquipMusket: one "musket_snaplock_2" when no rifle is held,
	// then, when none is equipped, the rifle of highest melee attack (last on ties).
	void forceHasEquipMusket();

private:
	// Every stack in scan order; stops when the visitor answers true.
	void forEachStack(std::function<bool(int x, int y, InventoryItems* items)> const& visit) const;
	// Some stack of the named type (unknown: none) whose equipped flag is as asked.
	bool hasStackOfType(str name, bool equipped) const;
	// The type name of the last equipped stack of the kind (any kind for -1), "" for none.
	str lastEquippedName(int kind) const;
	void forceEquipKind(int kind);
	// The equipped stack onto the player with its nude layer and stats brought in step.
	void equipOnPlayer(InventoryItems* items);
	CharacterElement* player() const;
	void refreshOintmentCount();

	GameSession* game; // not owned
	std::shared_ptr<InventoryMatrix> matrix;
	int money = 0;
	str popupText;
	bool popupShown = false;
	double popupTime = 0.0;
	bool forceKeepRangedWeapon = false;
};
