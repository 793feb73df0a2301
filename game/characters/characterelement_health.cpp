#include "game/characters/characterelement.h"

void CharacterElement::takeDamage(CharacterElement*, int, bool) {}
void CharacterElement::setDead() {}
void CharacterElement::giveHealth(int) {}
void CharacterElement::setHitPointsRatioFull(double) {}
float CharacterElement::getHitPointsRatioFull() const { return 0; }
bool CharacterElement::isVirtualDamageOverThreshhold() const { return false; }
void CharacterElement::takeVirtualDamage(CharacterElement*) {}
void CharacterElement::playCry(char const*, float) {}
void CharacterElement::dropLoot() {}
