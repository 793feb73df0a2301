#pragma once

class CharacterElement;
class ItemType;

namespace OvGUI {
class ImageMapCellPair;
} // namespace OvGUI

// One stack of an inventory slot: an item type, how many of it, and whether the player
// wears or wields it.
class InventoryItems {
public:
	InventoryItems();

	void setItemType(ItemType* t) { type = t; }
	ItemType* getItemType() const { return type; }
	void setAmount(int n) { amount = n; }
	int getAmount() const { return amount; }
	void setEquipped(bool e) { equipped = e; }
	bool getEquipped() const { return equipped; }

	// Set or clear the flag and hand the item to the character (none: only the flag): a
	// melee or ranged weapon by its type's name, anything else as the type's worn pieces.
	// Neither keeps to one item per kind; the inventory does.
	void equip(CharacterElement* character);
	void unequip(CharacterElement* character);
	// The type's picture at (x1, y1), the amount of a stackable type at the bottom right,
	// the equipped mark when equipped.
	void drawInInventory(int x1, int y1, int x2, int y2);

private:
	OvGUI::ImageMapCellPair* equippedIcon = nullptr; // not owned
	ItemType* type = nullptr;                        // not owned
	int amount = 0;
	bool equipped = false;
};
