/*
 * Creates the shared sound group counter on first request; after a deletion, numbering restarts at
 * 1000.
 */
#include "game/objects/tsoundhelper.h"

std::unique_ptr<TSoundHelper> TSoundHelper::sInstance;

TSoundHelper* TSoundHelper::instance()
{
	if (!sInstance)
		sInstance.reset(new TSoundHelper());
	return sInstance.get();
}

void TSoundHelper::deleteInstance()
{
	sInstance.reset();
}
