#pragma once

#include "base/rect.h"

#include <cstdint>
#include <memory>

class TTexture;

// The drawing back end as the window side of the platform sees it: the display handler that
// owns the OpenGL state, its frames and its drawn cursor. The back end lies above this layer
// and registers itself at start-up (the platform's construction calls the GL back end's
// registration), so that the window code never includes its headers. Until one is
// registered, and while the back end has no live display handler, there is none to use.
class TDisplayBackEnd {
public:
	virtual ~TDisplayBackEnd() = default;

	// The registered back end; null before registration.
	static TDisplayBackEnd* Get();
	// Not owned: the back end lives for the whole program.
	static void Register(TDisplayBackEnd* backEnd);

	// Makes the renderer draw through this back end from now on.
	virtual void InstallRenderer() = 0;
	// Whether the display handler exists; every call below needs it.
	virtual bool HasHandler() = 0;
	virtual void GetDisplay(unsigned* width, unsigned* height, bool* fullScreen) = 0;
	virtual void SetDisplay(unsigned width, unsigned height) = 0;
	virtual bool GetUseHardwareCursors() = 0;
	// The drawn cursor: the picture's surface, or none (null) while the system draws it.
	virtual void SetCursor(std::shared_ptr<TTexture> const& image, TPoint hotSpot,
	                       bool hardware) = 0;
	virtual bool BeginDraw(bool keepPrevious) = 0;
	virtual void EndDraw(bool present) = 0;
	// The finished frame onto the drawable of this size, before the buffers swap.
	virtual void Present(int32_t drawableWidth, int32_t drawableHeight) = 0;
	virtual void RebuildDisplay() = 0;

	// Whether the back end can draw the picture (it has a surface of its own).
	virtual bool HasSurface(std::shared_ptr<TTexture> const& texture) = 0;
	// The drawn arrow, for when the built-in cursor picture cannot be had.
	virtual std::shared_ptr<TTexture> MakeBuiltInCursor() = 0;
};
