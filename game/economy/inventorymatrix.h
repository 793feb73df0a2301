#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/economy/inventoryitems.h"

namespace OvGUI {
class BinaryFile;
} // namespace OvGUI

class CharacterElement;
class GameSession;
class ItemType;
class Level;

// A grid of inventory slots, each empty or holding one stack. The player's inventory is 8
// wide and 7 high with every slot usable; a shop is the same grid with a limit of as many
// slots as goods. Every search, count and save goes row by row from the top, left to right
// ("first" and "last" below mean that order). Shared through a shared pointer by the
// inventory and the inventory window.
//
// Progress record (little-endian):
//   int count                      occupied slots
//   count times, in scan order:
//     int x, int y                 the slot
//     string type name             int (length + 1), the bytes, a zero byte
//     int amount
//     bool equipped                int 1 or 0
// A record at an invalid slot, of an unknown type or with an amount below 1 is skipped on
// reading. A count larger than the bytes left, or a record cut short, marks the file damaged
// and adds nothing more.
class InventoryMatrix {
public:
	InventoryMatrix(int wide, int high, int limit);
	~InventoryMatrix();
	InventoryMatrix(InventoryMatrix const&) = delete;
	InventoryMatrix& operator=(InventoryMatrix const&) = delete;

	int getSlotsWide() const { return wide; }
	int getSlotsHigh() const { return high; }
	int getNumSlots() const { return limit; }
	bool validIndex(int x, int y) const;
	// Null for an empty or invalid slot.
	InventoryItems* getInventoryItems(int x, int y) const;
	ItemType* getItemType(int x, int y) const;

	// One item: onto the first stack of the type with room, else a new stack of 1 in the
	// first empty slot. False when full or for no type.
	bool addItem(ItemType* type);
	bool canAddItem(ItemType* type) const;
	// The total over every stack of the type, up to the largest int (stored stacks may hold
	// that much each).
	int numOfItemType(ItemType* type) const;
	// The last stack of the type; x and y unchanged when there is none, -1 for no type.
	void getIndexOfItemType(ItemType* type, int& x, int& y) const;
	InventoryItems* getAInventoryItemsForItemType(ItemType* type) const;
	// One item off the stack; an emptied stack goes.
	void deleteItem(int x, int y);
	// One item off the first stack of the type, or off every stack of it.
	void deleteItem(ItemType* type, bool all);
	bool setInventoryItem(ItemType* type, int n);
	bool forceSetInventoryItem(ItemType* type, int n, GameSession* game, Level* level, int x, int y);
	void swapInventoryItems(int x1, int y1, int x2, int y2);
	// One item of the slot falls into the level at a free place within 60 x 45 round
	// (px, py), named by the level's file name. Without a level nothing leaves the slot.
	void dropItem(int x, int y, GameSession* game, Level* level, int px, int py);
	// Makes room: the unequipped, dropable stack of another type than incoming with the
	// smallest worth (value x amount, below 10,000,000; ties to the first) is dropped item
	// by item (at most 100, the rest deleted); ointments only when nothing else qualifies.
	// False when no stack qualified, so nothing was freed.
	bool removeLeastDesirableSlot(GameSession* game, Level* level, int px, int py,
		ItemType* incoming);
	void getEquippedItems(std::vector<ItemType*>& out) const;
	// Hands the equipped types to the character's nude layer; nothing without a character.
	void updateCharacterNudeLayer(CharacterElement* character);
	int getNumLikelySellingItems() const;
	int getNumSlotsWithAtLeastOne() const;

	void readBinary(OvGUI::BinaryFile& file, int version);
	void writeBinary(OvGUI::BinaryFile& file, int version);

private:
	// The least desirable stack in scan order, or false.
	bool findLeastDesirable(ItemType* incoming, ItemType* spared, int& outX, int& outY) const;
	std::unique_ptr<InventoryItems>& slot(int x, int y) { return slots[size_t(x)][size_t(y)]; }
	// Every stack of the type, counted without overflow.
	int64_t totalOfItemType(ItemType* type) const;

	int wide;
	int high;
	int limit;
	// Column x, row y.
	std::vector<std::vector<std::unique_ptr<InventoryItems>>> slots;
};
