#include "game/characters/weapon.h"

#include "game/characters/characterelement.h"
#include "game/economy/itemtype.h"
#include "toolkit/utils.h"

Weapon::Weapon(CharacterElement* o, ItemType* t) : owner(o), itemType(t) {}

Weapon::Weapon(CharacterElement* o, ItemType* t, int kind) : owner(o), itemType(t), itemKind(kind)
{
}

bool Weapon::doesFencing() const { return itemType && itemType->getFencing(); }

void Weapon::drawWeapon(bool draw)
{
	if (draw) {
		keepDrawnTime = OvGUI::randomDouble(1.0, 3.0);
		if (drawn || owner->getDrivingVehicle())
			return;
		drawn = true;
		return;
	}
	drawn = false;
}
