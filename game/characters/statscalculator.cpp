#include "game/characters/statscalculator.h"
