/*
 * Keeps the initialised and active flags of a sound system that plays nothing.
 */
#include "core/soundmanager.h"

TSoundManager::TSoundManager() = default;

TSoundManager::~TSoundManager() = default;

bool TSoundManager::Init()
{
	mInitialised = true;
	return true;
}

void TSoundManager::HandleNotifications()
{
}

void TSoundManager::AppActivate(bool active)
{
	if (active == mActive)
		return;
	mActive = active;
}
