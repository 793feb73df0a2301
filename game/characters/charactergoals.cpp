#include "game/characters/charactergoals.h"

void CharacterGoals::update() {}

void CharacterGoals::clearGoals() {}
