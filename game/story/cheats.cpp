#include "game/story/cheats.h"

std::unique_ptr<Cheats> Cheats::sInstance;

Cheats* Cheats::instance()
{
	if (!sInstance)
		sInstance.reset(new Cheats());
	return sInstance.get();
}

void Cheats::deleteInstance()
{
	sInstance.reset();
}
