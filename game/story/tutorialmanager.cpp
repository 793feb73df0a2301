#include "game/story/tutorialmanager.h"

TutorialManager* TutorialManager::singleton = nullptr;

TutorialManager* TutorialManager::instance()
{
	if (!singleton)
		singleton = new TutorialManager();
	return singleton;
}

void TutorialManager::deleteInstance()
{
	delete singleton;
	singleton = nullptr;
}
