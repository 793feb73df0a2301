#include "game/dresser/randomdresser.h"

std::unique_ptr<RandomDresser> RandomDresser::sInstance;

RandomDresser* RandomDresser::instance()
{
	if (!sInstance)
		sInstance.reset(new RandomDresser());
	return sInstance.get();
}

void RandomDresser::deleteInstance() { sInstance.reset(); }

RandomDresser::RandomDresser()
	: hairColours{{0.95f, 0.91f, 0.45f, 1}, {0.75f, 0.65f, 0.56f, 1}, {0.64f, 0.49f, 0.33f, 1},
		  {0.45f, 0.32f, 0.19f, 1}, {0.25f, 0.15f, 0.04f, 1}, {0.6f, 0.6f, 0.6f, 1},
		  {0.84f, 0.56f, 0.25f, 1}},
	  skinColours{{1, 1, 1, 1}, {0.95f, 0.95f, 0.95f, 1}, {0.9f, 0.9f, 0.9f, 1},
		  {0.9f, 0.84f, 0.75f, 1}, {1, 0.91f, 0.91f, 1}}
{
}
