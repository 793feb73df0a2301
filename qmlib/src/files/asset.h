#pragma once

#include <memory>

#include "base/classid.h"

// Base of the framework's shared named assets (textures, sounds, compiled scripts): objects
// that are expensive to load, looked up by a name in the asset manager and shared by everyone
// who asks for the same name while at least one user still holds them.
//
// Assets live in std::shared_ptr handles. Through enable_shared_from_this an asset that a
// handle owns can hand out further handles to itself (a texture makes itself the renderer's
// current texture this way).
class TAsset : public std::enable_shared_from_this<TAsset> {
	QM_ROOT_CLASS(TAsset)

public:
	TAsset() = default;
	virtual ~TAsset();
	TAsset(TAsset const&) = delete;
	TAsset& operator=(TAsset const&) = delete;

	// Hooks for giving up and rebuilding device resources (when the drawing context is lost,
	// for instance). The base versions do nothing.
	virtual void Release();
	virtual void Restore();
};
