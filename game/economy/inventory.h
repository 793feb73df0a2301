#pragma once

#include <memory>

#include "base/str.h"

namespace OvGUI {
class BinaryFile;
class Window;
} // namespace OvGUI

class CharacterElement;
class GameWindow;
class InventoryItems;
class InventoryMatrix;
class ItemType;
class Level;
class PickUpElement;

// What the player owns: money and an 8 x 7 matrix of item stacks, some of them equipped
// (the equipped flags are the truth about what the player wears). One per session, made by
// the game window; the inventory window shares the matrix.
//
// Progress record (little-endian): int money, then the matrix's record (InventoryMatrix).
class Inventory {
public:
	static constexpr int kSlotsWide = 8;
	static constexpr int kSlotsHigh = 7;
	// Seconds a popup message stays.
	static constexpr double kPopupTime = 3.0;

	explicit Inventory(GameWindow* game);
	~Inventory();
	Inventory(Inventory const&) = delete;
	Inventory& operator=(Inventory const&) = delete;

	std::shared_ptr<InventoryMatrix> getInventoryMatrix() { return matrix; }

	// Negative amounts are ignored; money never drops below 0.
	void addMoney(int n);
	void removeMoney(int n);
	int getMoney() const { return money; }

	// Into the matrix; a full inventory puts a dropable item back where it lay (wired with
	// the pick-up manager) and makes room for another by evicting the cheapest stack.
	bool addItem(ItemType* type, Level* level, int x, int y);
	void deleteItem(ItemType* type);
	void setInventoryItem(ItemType* type, int n);
	// 0, or -1 and -1, for an unknown name.
	int numOfItemType(str name) const;
	void getIndexOfItemType(str name, int& x, int& y) const;

	// Total of the stacks whose type is named "ointment".
	int getNumOintments() const;
	// The first ointment (scan order) that the character can use loses one item; false
	// when none can be used.
	bool useOintment(CharacterElement* character);
	void calcEquippedStats(CharacterElement* character);
	void initCharacterEquipped(CharacterElement* character);
	void setPlayerHasShoes();
	// Whether some equipped stack is of kind boots.
	bool hasEquippedBoots() const;
	bool getForceKeepRangedWeapon() const { return forceKeepRangedWeapon; }
	void setForceKeepRangedWeapon(bool f) { forceKeepRangedWeapon = f; }

	// The popup: nothing here shows it; update hides it 3 s after it was shown.
	void showPopupMessage(str text);
	bool isPopupShown() const { return popupShown; }
	str getPopupText() const { return popupText; }
	void update();
	void drawPopupMessage(OvGUI::Window* window);

	void readBinary(OvGUI::BinaryFile& file, int version);
	void writeBinary(OvGUI::BinaryFile& file, int version);

private:
	GameWindow* game; // not owned
	std::shared_ptr<InventoryMatrix> matrix;
	int money = 0;
	str popupText;
	bool popupShown = false;
	double popupTime = 0.0;
	bool forceKeepRangedWeapon = false;

public:
	// ---- picking up ----
	// Asks the pick-up to put itself into this inventory (an item through addItem, money
	// through addMoney). Nothing for null.
	void add(PickUpElement* pickUp);
};
