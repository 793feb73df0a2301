/*
 * Connects the platform's display interface to the OpenGL display handler. Most calls are
 * forwarded to the handler's single instance, which is looked up anew each time, so a replaced
 * handler is picked up without registering again. InstallRenderer instead works on the renderer
 * and gives it the OpenGL back end.
 */
#include "gl/gldisplaybackend.h"

#include "gl/gldisplayhandler.h"
#include "gl/glrenderbackend.h"
#include "platform/displaybackend.h"
#include "render/renderer.h"

namespace {

// The platform's window code reaches the OpenGL display handler through this.
class TGLDisplayBackEnd final : public TDisplayBackEnd {
public:
	void InstallRenderer() override
	{
		TRenderer::SetBackEndFactory(&TGLRenderBackEnd::Create);
		TRenderer* renderer = TRenderer::GetInstance();
		// The stand-in made before the context existed gives way; its options stay.
		if (!dynamic_cast<TGLRenderBackEnd*>(renderer->GetBackEnd()))
			TRenderer::ReplaceInstance(TGLRenderBackEnd::Create());
	}

	// The forwarding methods use the instance without a test, so this must be true before they are
	// called.
	bool HasHandler() override { return TGLDisplayHandler::GetInstance() != nullptr; }

	void GetDisplay(unsigned* width, unsigned* height, bool* fullScreen) override
	{
		Handler()->GetDisplay(width, height, fullScreen);
	}

	void SetDisplay(unsigned width, unsigned height) override
	{
		// The handler ignores the four flags, so their values here do not matter.
		Handler()->SetDisplay(width, height, false, false, false, false);
	}

	bool GetUseHardwareCursors() override { return Handler()->GetUseHardwareCursors(); }

	void SetCursor(std::shared_ptr<TTexture> const& image, TPoint hotSpot, bool hardware) override
	{
		// A null image is passed on as a null surface, which leaves the handler without a cursor.
		Handler()->SetCursor(image ? TGLRenderBackEnd::SurfaceOf(image) : nullptr, hotSpot,
		                     hardware);
	}

	bool BeginDraw(bool keepPrevious) override { return Handler()->BeginDraw(keepPrevious); }
	void EndDraw(bool present) override { Handler()->EndDraw(present); }

	void Present(int32_t drawableWidth, int32_t drawableHeight) override
	{
		Handler()->Present(drawableWidth, drawableHeight);
	}

	void RebuildDisplay() override { Handler()->RebuildDisplay(); }

	bool HasSurface(std::shared_ptr<TTexture> const& texture) override
	{
		return TGLRenderBackEnd::SurfaceOf(texture) != nullptr;
	}

	// Works without a handler instance, as the function called is static.
	std::shared_ptr<TTexture> MakeBuiltInCursor() override
	{
		return TGLDisplayHandler::MakeBuiltInCursor();
	}

private:
	static TGLDisplayHandler* Handler() { return TGLDisplayHandler::GetInstance(); }
};

} // namespace

void RegisterGLBackEnd()
{
	// The static object lives until the program ends, so the registered pointer stays valid, and a
	// second call registers the same object.
	static TGLDisplayBackEnd backEnd;
	TDisplayBackEnd::Register(&backEnd);
}
