#include "files/assetmanager.h"

#include <utility>

namespace {

TAssetManager* gInstance = nullptr;

} // namespace

TAssetManager::~TAssetManager()
{
	// A manager destroyed while installed must not stay reachable through GetInstance.
	if (gInstance == this)
		gInstance = nullptr;
}

TAssetManager* TAssetManager::GetInstance()
{
	return gInstance;
}

void TAssetManager::SetInstance(TAssetManager* manager)
{
	gInstance = manager;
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
	return it->second.lock();
}

void TAssetManager::RemoveAsset(str name)
{
	mAssets.erase(name);
}
