#pragma once

#include <memory>

#include "toolkit/window.h"

class GameWindow;
class InventoryMatrix;

// The full-screen inventory, buy and sell screen, the window named "inventory". The session
// opens it on a matrix (the player's, or a shop's) in a mode.
class InventoryWindow : public OvGUI::Window {
public:
	enum Mode { kModeInventory = 0, kModeBuy = 1, kModeSell = 2 };
	InventoryWindow();
	~InventoryWindow() override;

	void setGameWindow(GameWindow* g) { game = g; }
	GameWindow* getGameWindow() const { return game; }
	// Clears the selection, keeps the matrix until the next init and lays its slots out.
	// Reading the tutorial and availability flags and refreshing the labels are wired when
	// the screen's widgets exist.
	void init(std::shared_ptr<InventoryMatrix> matrix, int mode);
	int getInvType() const { return mode; }
	std::shared_ptr<InventoryMatrix> getMatrix() const { return matrix; }
	int getSelectedX() const { return selectedX; }
	int getSelectedY() const { return selectedY; }
	void setSelected(int x, int y);
	// The screen rectangle of slot (x, y), x2 and y2 just outside; false, and the outputs
	// unchanged, for a slot outside the grid.
	bool getInvItemBounds(int x, int y, int& x1, int& y1, int& x2, int& y2);

private:
	GameWindow* game = nullptr; // not owned
	std::shared_ptr<InventoryMatrix> matrix;
	int mode = kModeInventory;
	int selectedX = -1;
	int selectedY = -1;
};
