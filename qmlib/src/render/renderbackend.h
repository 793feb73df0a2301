#pragma once

#include "base/color.h"
#include "base/rect.h"
#include "render/renderer.h"
#include "base/str.h"

#include <memory>

class TTexture;
class TVertexSet;

// What TRenderer asks of the machine side of drawing. The renderer keeps the portable state
// (frame and 2D brackets, the clip stack, the frame rate) and refuses misuse before it gets
// here; a back end only carries the calls out: OpenGL in the game, a recording one in tests.
//
// Coordinates are screen pixels, origin top left, y downwards, right and bottom exclusive.
class TRenderBackEnd {
public:
	virtual ~TRenderBackEnd() = default;

	// Opens a frame; with keepPrevious the picture on screen is copied into the drawing
	// buffer first. False when no frame can be drawn now.
	virtual bool BeginDraw(bool keepPrevious) = 0;
	// Closes the frame's drawing: a flush without present, the software cursor with it.
	virtual void EndDraw(bool present) = 0;
	// After the renderer has left the frame: the armed capture, then with present the swap.
	virtual void PostEndDraw(bool present) = 0;

	virtual bool Begin2d() = 0;
	virtual void End2d() = 0;

	virtual void DrawVertices(TRenderer::EDrawType type, TVertexSet const& vertices) = 0;
	virtual void SetBlendMode(TRenderer::EBlendMode mode) = 0;
	virtual void SetCullMode(TRenderer::ECullMode mode) = 0;
	// Replaces the pixels of a rectangle of the drawing surface (already moved into the
	// viewport and cut to it by the renderer) with the colour, without blending.
	virtual void FillRect(TURect const& rect, TColor const& color) = 0;

	// The viewport stack; its bottom entry is the whole display and is never popped.
	virtual void PushViewport(TRect const& viewport) = 0;
	virtual void PopViewport() = 0;
	virtual void GetViewport(TRect* viewport) = 0;

	// The scissor rectangle in force from now on.
	virtual void SetClipRect(TURect const& rect) = 0;

	virtual void SetOption(str name, str value) = 0;
	virtual bool GetTextureSquareFlag() = 0;

	// The texture of the following draws; null draws untextured. The renderer keeps it alive.
	virtual void SetTexture(TTexture* texture) = 0;
	// Fills a rectangle of the texture's own pixels (texture pixels, cut to its surface).
	virtual void FillTextureRect(TTexture* texture, TURect const& rect, TColor const& color);

	// Directs drawing into the texture until EndRenderTarget, which copies the drawn area
	// into it. A back end without render targets refuses (false).
	virtual bool BeginRenderTarget(std::shared_ptr<TTexture> /*texture*/,
	                               TRenderer::ERenderTargetMode /*mode*/)
	{
		return false;
	}
	virtual void EndRenderTarget() {}
	// Arms the one-shot copy of the next finished frame (done by PostEndDraw); empty
	// disarms. A back end without render targets copies nothing.
	virtual void SetCaptureTexture(std::shared_ptr<TTexture> /*texture*/) {}

	// Limits the drawing of the open frame to the rectangle, keeping the rest of the last
	// picture; null lifts the limit (EndDraw lifts it too). A back end that does not keep
	// its last picture refuses (false).
	virtual bool SetFrameLimit(TRect const* rect) { return rect == nullptr; }
	// What the back end draws over every frame by itself (the pointer), where it would draw
	// it now; false when it draws nothing.
	virtual bool GetOverlayRect(TRect* /*rect*/) { return false; }
};
