/*
 * Puts one stack's item on a character or takes it off, and draws the stack in its slot. The
 * equipped flag changes even without a type or character; after that, weapons are handed over by
 * name and other kinds as character pieces. The nude layer and stats are left to the caller.
 */
#include "game/economy/inventoryitems.h"

#include <string>

#include "game/characters/characterelement.h"
#include "game/characters/weapon.h"
#include "game/economy/itemtype.h"
#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"

InventoryItems::InventoryItems()
	: equippedIcon(OvGUI::ImageMaps::instance()->getCell("equipped_icon"))
{
}

void InventoryItems::equip(CharacterElement* character)
{
	equipped = true;
	if (!type || !character)
		return;
	if (type->getType() == kItemWeaponMelee)
		character->setMeleeWeapon(type->getName());
	else if (type->getType() == kItemWeaponRanged)
		character->setRangedWeapon(type->getName());
	else
		type->addEquippableCharPieces(character);
}

void InventoryItems::unequip(CharacterElement* character)
{
	equipped = false;
	if (!type || !character)
		return;
	if (type->getType() == kItemWeaponMelee) {
		// Only the weapon that this stack gave: a weapon of another type stays.
		Weapon* weapon = character->getMeleeWeapon();
		if (weapon && weapon->getItemType() == type)
			character->removeMeleeWeapon();
	} else if (type->getType() == kItemWeaponRanged) {
		Weapon* weapon = character->getRangedWeapon();
		if (weapon && weapon->getItemType() == type)
			character->removeRangedWeapon();
	} else {
		type->removeEquippableCharPieces(character);
	}
}

void InventoryItems::drawInInventory(int x1, int y1, int x2, int y2)
{
	if (!type)
		return;
	type->drawInInventory(x1, y1, x2, y2);
	// Types that can't be stacked show no number. The black copy goes down first, one pixel right
	// and below, as a shadow: with x2 100 and y2 60 it is at 96, 41 and the white one at 95, 40.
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
	// Drawn last so that the mark lies over the item's picture and number.
	if (equipped && equippedIcon && equippedIcon->getImageMap()) {
		equippedIcon->setCell();
		OvGUI::ImageMap* map = equippedIcon->getImageMap();
		map->setNormalBlending();
		map->setBlitColour(1, 1, 1, 1);
		map->blitAlphaRect(x2 - 11, y2 - 14);
	}
}
