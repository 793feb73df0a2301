/*
 * Adapts the renderer's calls to the single display handler, which does the drawing. Beginning and
 * ending a frame go through the platform data when there is some, while the other drawing calls
 * reach the handler directly. Textures are handed over as their OpenGL data or, for render targets
 * and captures, as a surface that shares their ownership. The forwarding methods rely on the
 * handler that exists from the constructor to the destructor.
 */
#include "gl/glrenderbackend.h"

#include "app/platform.h"
#include "render/texture.h"
#include "gl/gldisplayhandler.h"
#include "gl/gltexturedata.h"
#include "platform/platformdata.h"

#include <algorithm>

namespace {

// Null without a platform instance or without platform data, so callers test the result on each
// use.
TPlatformData* RenderPlatformData()
{
	TPlatform* platform = TPlatform::GetInstance();
	return platform ? platform->GetPlatformData() : nullptr;
}

// Callers use the result unchecked, which holds only while the singleton exists.
TGLDisplayHandler* Handler()
{
	return TGLDisplayHandler::GetInstance();
}

} // namespace

TGLRenderBackEnd::TGLRenderBackEnd()
{
	if (!TGLDisplayHandler::GetInstance())
		TGLDisplayHandler::CreateInstance();
	// Textures made from now on keep their pixels in OpenGL.
	TTextureData::SetFactory(TGLTextureData::New);
}

TGLRenderBackEnd::~TGLRenderBackEnd()
{
	// The factory is withdrawn first, so it makes no more OpenGL texture data once the handler is
	// gone.
	TTextureData::SetFactory(nullptr);
	TGLDisplayHandler::DeleteInstance();
}

std::unique_ptr<TRenderBackEnd> TGLRenderBackEnd::Create()
{
	return std::make_unique<TGLRenderBackEnd>();
}

bool TGLRenderBackEnd::BeginDraw(bool keepPrevious)
{
	if (TPlatformData* data = RenderPlatformData())
		return data->BeginDraw(keepPrevious);
	return Handler()->BeginDraw(keepPrevious);
}

void TGLRenderBackEnd::EndDraw(bool present)
{
	// The same test as in BeginDraw, so a frame ends on the route it began on as long as the
	// platform data stays in place.
	if (TPlatformData* data = RenderPlatformData())
		data->EndDraw(present);
	else
		Handler()->EndDraw(present);
}

void TGLRenderBackEnd::PostEndDraw(bool present)
{
	Handler()->PostEndDraw(present);
}

bool TGLRenderBackEnd::Begin2d()
{
	return Handler()->Begin2d();
}

void TGLRenderBackEnd::End2d()
{
	Handler()->End2d();
}

void TGLRenderBackEnd::DrawVertices(TRenderer::EDrawType type, TVertexSet const& vertices)
{
	Handler()->DrawVertices(type, vertices);
}

void TGLRenderBackEnd::SetBlendMode(TRenderer::EBlendMode mode)
{
	Handler()->SetBlendMode(mode);
}

void TGLRenderBackEnd::SetCullMode(TRenderer::ECullMode mode)
{
	Handler()->SetCullMode(mode);
}

void TGLRenderBackEnd::FillRect(TURect const& rect, TColor const& color)
{
	TRect const r = ToRect(rect);
	Handler()->FillRect(r.left, r.top, r.right, r.bottom, color, nullptr);
}

void TGLRenderBackEnd::PushViewport(TRect const& viewport)
{
	Handler()->PushViewport(viewport.left, viewport.top, viewport.right, viewport.bottom);
}

void TGLRenderBackEnd::PopViewport()
{
	Handler()->PopViewport();
}

void TGLRenderBackEnd::GetViewport(TRect* viewport)
{
	Handler()->GetViewport(&viewport->left, &viewport->top, &viewport->right, &viewport->bottom);
}

bool TGLRenderBackEnd::SetFrameLimit(TRect const* rect)
{
	return Handler()->SetFrameLimit(rect);
}

bool TGLRenderBackEnd::GetOverlayRect(TRect* rect)
{
	return Handler()->GetCursorRect(rect);
}

void TGLRenderBackEnd::SetClipRect(TURect const& rect)
{
	Handler()->SetClipRectangle(rect);
}

void TGLRenderBackEnd::SetOption(str name, str value)
{
	// Read before the option is applied: the handler decides which names and values change this
	// flag, and comparing both states spares the cursor for unrelated options.
	bool const hardware = Handler()->GetUseHardwareCursors();
	Handler()->SetOption(name, value);
	// The cursor in use is made again the other way.
	if (Handler()->GetUseHardwareCursors() != hardware)
		if (TPlatformData* data = RenderPlatformData())
			data->ApplyCursor();
}

bool TGLRenderBackEnd::GetTextureSquareFlag()
{
	return Handler()->GetTextureSquareFlag();
}

void TGLRenderBackEnd::SetTexture(TTexture* texture)
{
	// A null texture, or data of another kind, ends up as a null pointer for the handler.
	TTextureData* data = texture ? texture->GetData() : nullptr;
	Handler()->SetTexture(dynamic_cast<TGLTextureData*>(data));
}

void TGLRenderBackEnd::FillTextureRect(TTexture* texture, TURect const& rect, TColor const& color)
{
	// No cast to the OpenGL type here: the fill goes through the base class.
	TTextureData* data = texture ? texture->GetData() : nullptr;
	if (!data)
		return;
	TRect const r = ToRect(rect);
	data->FillRect(r.left, r.top, r.right, r.bottom, color, Handler()->GetAvoidFillRect());
}

std::shared_ptr<TGLSurface> TGLRenderBackEnd::SurfaceOf(std::shared_ptr<TTexture> const& texture)
{
	auto* data = texture ? dynamic_cast<TGLTextureData*>(texture->GetData()) : nullptr;
	// OpenGL never gives out the name 0, so it marks data without a texture.
	if (!data || data->IsSlow() || data->GetGLName() == 0)
		return nullptr;
	// Aliasing: the surface lives inside the texture and is kept alive through it.
	return std::shared_ptr<TGLSurface>(texture, static_cast<TGLSurface*>(data));
}

bool TGLRenderBackEnd::BeginRenderTarget(std::shared_ptr<TTexture> texture,
                                         TRenderer::ERenderTargetMode mode)
{
	// With an empty surface the result is false and the handler is never called.
	std::shared_ptr<TGLSurface> surface = SurfaceOf(texture);
	return surface && Handler()->BeginRenderTarget(std::move(surface), mode);
}

void TGLRenderBackEnd::EndRenderTarget()
{
	Handler()->EndRenderTarget();
}

void TGLRenderBackEnd::SetCaptureTexture(std::shared_ptr<TTexture> texture)
{
	Handler()->SetCaptureSurface(SurfaceOf(texture));
}
