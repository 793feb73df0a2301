#include "game/story/cheats.h"

Cheats* Cheats::singleton = nullptr;

Cheats* Cheats::instance()
{
	if (!singleton)
		singleton = new Cheats();
	return singleton;
}

void Cheats::deleteInstance()
{
	delete singleton;
	singleton = nullptr;
}
