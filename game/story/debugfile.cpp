/*
 * Makes the single DebugFile on first request and deletes it on demand.
 */
#include "game/story/debugfile.h"

std::unique_ptr<DebugFile> DebugFile::sInstance;

DebugFile* DebugFile::instance()
{
	if (!sInstance)
		sInstance.reset(new DebugFile());
	return sInstance.get();
}

void DebugFile::deleteInstance()
{
	sInstance.reset();
}
