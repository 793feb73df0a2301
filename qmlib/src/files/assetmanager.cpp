/*
 * Keeps a map of names to weak references, whose lookups promote entries to owning handles, and
 * one static pointer to the installed manager.
 */
#include "files/assetmanager.h"

#include <utility>

TAssetManager* TAssetManager::sInstance = nullptr;

TAssetManager::~TAssetManager()
{
	// A manager destroyed while installed must not stay reachable through GetInstance.
	if (sInstance == this)
		sInstance = nullptr;
}

TAssetManager* TAssetManager::GetInstance()
{
	return sInstance;
}

void TAssetManager::SetInstance(TAssetManager* manager)
{
	sInstance = manager;
}

void TAssetManager::AddAsset(str name, std::shared_ptr<TAsset> asset)
{
	mAssets[name] = asset;
}

std::shared_ptr<TAsset> TAssetManager::GetAsset(str name) const
{
	auto const it = mAssets.find(name);
	if (it == mAssets.end())
		return nullptr;
	// lock() tests and takes ownership in one step, so an expired entry gives an empty handle.
	return it->second.lock();
}

std::vector<std::shared_ptr<TAsset>> TAssetManager::GetLiveAssets() const
{
	std::vector<std::shared_ptr<TAsset>> live;
	// Expired entries are skipped but stay in the map.
	for (auto const& [name, weak] : mAssets)
		if (std::shared_ptr<TAsset> asset = weak.lock())
			live.push_back(std::move(asset));
	return live;
}

void TAssetManager::RemoveAsset(str name)
{
	mAssets.erase(name);
}
