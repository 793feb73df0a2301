#include "game/story/tutorialmanager.h"

#include <lua.hpp>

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

int TutorialManager::luaHasActiveTutorialDialogue(lua_State* L)
{
	lua_pushboolean(L, hasActiveTutorialDialogue());
	return 1;
}
