#include "game/economy/inventoryitems.h"

#include <string>

#include "game/economy/itemtype.h"
#include "toolkit/font.h"
#include "toolkit/fonts.h"
#include "toolkit/imagemap.h"
#include "toolkit/imagemapcellpair.h"
#include "toolkit/imagemaps.h"

InventoryItems::InventoryItems()
	: equippedIcon(OvGUI::ImageMaps::instance()->getCell("equipped_icon"))
{
}

void InventoryItems::equip(CharacterElement*)
{
	equipped = true;
	// Weapons become the character's melee or ranged weapon and clothing adds the type's
	// pieces: wired when CharacterElement exists.
}

void InventoryItems::unequip(CharacterElement*)
{
	equipped = false;
	// Taking the weapon or the pieces off the character is wired when CharacterElement exists.
}

void InventoryItems::drawInInventory(int x1, int y1, int x2, int y2)
{
	if (!type)
		return;
	type->drawInInventory(x1, y1, x2, y2);
	if (type->getMaxStackable() > 1) {
		OvGUI::Font* font = OvGUI::Fonts::instance()->getFont(0);
		if (font) {
			str text(std::to_string(amount).c_str());
			font->setColour(0, 0, 0, 1);
			font->drawStringFromRight(text, x2 - 4, y2 - 19);
			font->setColour(1, 1, 1, 1);
			font->drawStringFromRight(text, x2 - 5, y2 - 20);
		}
	}
	if (equipped && equippedIcon && equippedIcon->getImageMap()) {
		equippedIcon->setCell();
		OvGUI::ImageMap* map = equippedIcon->getImageMap();
		map->setNormalBlending();
		map->setBlitColour(1, 1, 1, 1);
		map->blitAlphaRect(x2 - 11, y2 - 14);
	}
}
