/*
 * Finds the screen by its window name, giving null without a manager or when that child is no
 * InventoryScreen.
 */
#include "game/economy/inventoryscreen.h"

#include "toolkit/core/manager.h"
#include "toolkit/core/window.h"

InventoryScreen* InventoryScreen::find()
{
	OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny();
	return manager ? dynamic_cast<InventoryScreen*>(manager->getChild("inventory")) : nullptr;
}
