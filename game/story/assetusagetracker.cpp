/*
 * Makes the one tracker on first use; instance() after deleteInstance() builds a new one.
 */
#include "game/story/assetusagetracker.h"

std::unique_ptr<AssetUsageTracker> AssetUsageTracker::sInstance;

AssetUsageTracker* AssetUsageTracker::instance()
{
	if (!sInstance)
		sInstance.reset(new AssetUsageTracker());
	return sInstance.get();
}

void AssetUsageTracker::deleteInstance()
{
	sInstance.reset();
}
