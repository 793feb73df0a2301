/*
 * Holds the matrix and mode the window was opened on and turns slot coordinates into screen
 * rectangles on a fixed grid.
 */
#include "game/economy/inventorywindow.h"

#include "game/economy/inventorymatrix.h"

namespace {

// Slot (x, y) lies at (55 x + 18, 56 y + 66) in the window, 55 x 56 pixels.
constexpr int kGridLeft = 18;
constexpr int kGridTop = 66;
constexpr int kSlotWidth = 55;
constexpr int kSlotHeight = 56;

} // namespace

InventoryWindow::InventoryWindow()
{
	setName("inventory");
}

InventoryWindow::~InventoryWindow() = default;

void InventoryWindow::init(std::shared_ptr<InventoryMatrix> m, int newMode)
{
	matrix = std::move(m);
	mode = newMode;
	// A selection is a slot of the previous matrix and means nothing in the new one.
	setSelected(-1, -1);
}

void InventoryWindow::setSelected(int x, int y)
{
	selectedX = x;
	selectedY = y;
}

bool InventoryWindow::getInvItemBounds(int x, int y, int& x1, int& y1, int& x2, int& y2)
{
	if (!matrix || x < 0 || y < 0 || x >= matrix->getSlotsWide() || y >= matrix->getSlotsHigh())
		return false;
	// In a window at (0, 0), slot (2, 1) spans 128 to 183 across and 122 to 178 down.
	x1 = getLeft() + kGridLeft + x * kSlotWidth;
	y1 = getTop() + kGridTop + y * kSlotHeight;
	x2 = x1 + kSlotWidth;
	y2 = y1 + kSlotHeight;
	return true;
}
