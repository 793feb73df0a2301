#pragma once

#include "render/renderbackend.h"

#include <memory>

class TGLSurface;

// Puts the OpenGL display handler behind the renderer: frames go through the platform layer
// (which makes the drawing context current), everything else straight to the handler. The
// handler singleton is created with the back end and deleted with it.
class TGLRenderBackEnd : public TRenderBackEnd {
public:
	TGLRenderBackEnd();
	~TGLRenderBackEnd() override;

	// The renderer factory that makes this back end.
	static std::unique_ptr<TRenderBackEnd> Create();

	bool BeginDraw(bool keepPrevious) override;
	void EndDraw(bool present) override;
	void PostEndDraw(bool present) override;
	bool Begin2d() override;
	void End2d() override;
	void DrawVertices(TRenderer::EDrawType type, TVertexSet const& vertices) override;
	void SetBlendMode(TRenderer::EBlendMode mode) override;
	void SetCullMode(TRenderer::ECullMode mode) override;
	void FillRect(TURect const& rect, TColor const& color) override;
	void PushViewport(TRect const& viewport) override;
	void PopViewport() override;
	void GetViewport(TRect* viewport) override;
	void SetClipRect(TURect const& rect) override;
	void SetOption(str name, str value) override;
	bool GetTextureSquareFlag() override;
	void SetTexture(TTexture* texture) override;
	void FillTextureRect(TTexture* texture, TURect const& rect, TColor const& color) override;
	bool BeginRenderTarget(std::shared_ptr<TTexture> texture,
	                       TRenderer::ERenderTargetMode mode) override;
	void EndRenderTarget() override;
	void SetCaptureTexture(std::shared_ptr<TTexture> texture) override;
	bool SetFrameLimit(TRect const* rect) override;
	bool GetOverlayRect(TRect* rect) override;

	// The texture's OpenGL surface, sharing the texture's ownership (so that the handler
	// keeps the texture alive while it holds the surface); empty for an empty texture and for
	// one whose pixels live in main memory, which OpenGL cannot draw into.
	static std::shared_ptr<TGLSurface> SurfaceOf(std::shared_ptr<TTexture> const& texture);
};
