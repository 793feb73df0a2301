#pragma once

#include <memory>

namespace OvGUI {
class Button;
}

class GameSession;
class InventoryMatrix;

// The inventory screen as the inventory, the tutorials and the session ask after it: opening
// it on a matrix in a mode, its mode, where a slot of the player's inventory shows, and the
// buttons a tutorial may allow. The screen (the start-up's window "inventory") implements it
// and is found by that name.
class InventoryScreen {
public:
	enum Mode { kModeInventory = 0, kModeBuy = 1, kModeSell = 2 };

	// Opens the screen for the session on the matrix (the player's, or a shop's) in the mode.
	virtual void open(GameSession* session, std::shared_ptr<InventoryMatrix> matrix,
		int mode) = 0;
	virtual int getInvType() const = 0;
	// The screen rectangle of the inventory's slot (x, y); false when it does not show.
	virtual bool getInvItemBounds(int x, int y, int& x1, int& y1, int& x2, int& y2) = 0;
	virtual OvGUI::Button* getEquipButton() = 0;
	virtual OvGUI::Button* getBackButton() = 0;

	// The start-up's inventory screen; null when there is none.
	static InventoryScreen* find();

protected:
	InventoryScreen() = default;
	~InventoryScreen() = default;
};
