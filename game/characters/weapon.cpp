#include "game/characters/weapon.h"

Weapon::Weapon(CharacterElement* o, ItemType* t) : owner(o), itemType(t) {}

Weapon::Weapon(CharacterElement* o, ItemType* t, int kind) : owner(o), itemType(t), itemKind(kind)
{
}
