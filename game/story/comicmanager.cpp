#include "game/story/comicmanager.h"

void ComicManager::setFadeFrom(float r, float g, float b)
{
	fadeFrom = true;
	fadeFromColour[0] = r;
	fadeFromColour[1] = g;
	fadeFromColour[2] = b;
}

void ComicManager::setFadeTo(float r, float g, float b)
{
	fadeTo = true;
	fadeToColour[0] = r;
	fadeToColour[1] = g;
	fadeToColour[2] = b;
}
