#include "game/characters/characterelement.h"

void CharacterElement::draw(OvGUI::Window*) {}
void CharacterElement::playStandAnimation() {}
void CharacterElement::playDieAnimation() {}
