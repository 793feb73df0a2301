#include "game/story/tutorialmanager.h"

std::unique_ptr<TutorialManager> TutorialManager::sInstance;

TutorialManager* TutorialManager::instance()
{
	if (!sInstance)
		sInstance.reset(new TutorialManager());
	return sInstance.get();
}

void TutorialManager::deleteInstance()
{
	sInstance.reset();
}
