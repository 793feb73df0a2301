#pragma once

#include <map>
#include <memory>
#include <vector>

#include "files/asset.h"
#include "base/str.h"

// The registry of shared assets: names (keys) to the assets loaded under them. It holds only
// weak references, so it never keeps an asset alive: an asset is freed when its last user
// lets go, and the next request for its key loads it again.
//
// Each asset class builds its own keys (textures end theirs in ":tex") and does its own
// loading through GetOrCreate, the one "get" pattern of every asset class. Keys compare byte
// by byte, case-sensitive. An entry whose asset has been freed stays as an expired weak
// reference until it is overwritten or removed; lookups treat it as absent.
//
// Used from the main thread only; it has no lock. The handles' reference counts are atomic,
// so handles themselves may be copied and dropped on other threads.
class TAssetManager {
public:
	TAssetManager() = default;
	// Drops the weak references; assets still held by users live on.
	virtual ~TAssetManager();
	TAssetManager(TAssetManager const&) = delete;
	TAssetManager& operator=(TAssetManager const&) = delete;

	// The asset manager of the running platform, or null when there is none (before start-up
	// and after shut-down): test for null, in destructors above all.
	static TAssetManager* GetInstance();
	// The platform installs its manager at start-up and null at shut-down.
	static void SetInstance(TAssetManager* manager);

	// Registers a weak reference to asset under name, replacing the name's entry: an asset
	// registered earlier under it lives on for its holders but is no longer found by name.
	void AddAsset(str name, std::shared_ptr<TAsset> asset);
	// The live asset registered under name, or an empty handle when the name was never
	// added, was removed or its asset has been freed.
	std::shared_ptr<TAsset> GetAsset(str name) const;
	// The live asset under name when it is a T (by IsKindOf), else an empty handle.
	template <class T>
	std::shared_ptr<T> GetAssetAs(str name) const;
	// Erases the name's entry; nothing happens when there is none.
	void RemoveAsset(str name);

	// The "get" pattern: the live T registered under key; otherwise a new asset from
	// create(), registered at once under key and then loaded with load(T&) -> bool. When
	// create gives nothing or the load fails the result is empty and the new asset is freed,
	// leaving its entry expired. The asset is registered before it loads so that the load
	// itself can already find it.
	template <class T, class TCreate, class TLoad>
	std::shared_ptr<T> GetOrCreate(str key, TCreate&& create, TLoad&& load);

	// Number of entries, expired ones included.
	size_t GetEntryCount() const { return mAssets.size(); }
	// Handles to every live asset, in key order (an asset under two keys comes twice): a
	// holder that keeps them keeps what is loaded now from being loaded again.
	std::vector<std::shared_ptr<TAsset>> GetLiveAssets() const;

private:
	static TAssetManager* sInstance; // not owned: the platform owns its manager
	std::map<str, std::weak_ptr<TAsset>> mAssets;
};

template <class T>
std::shared_ptr<T> TAssetManager::GetAssetAs(str name) const
{
	std::shared_ptr<TAsset> asset = GetAsset(name);
	if (!asset || !asset->IsKindOf(T::ClassId()))
		return nullptr;
	return std::static_pointer_cast<T>(std::move(asset));
}

template <class T, class TCreate, class TLoad>
std::shared_ptr<T> TAssetManager::GetOrCreate(str key, TCreate&& create, TLoad&& load)
{
	if (std::shared_ptr<T> found = GetAssetAs<T>(key))
		return found;
	std::shared_ptr<T> asset = create();
	if (!asset)
		return nullptr;
	AddAsset(key, asset);
	if (!load(*asset))
		return nullptr;
	return asset;
}
