#pragma once

#include "render/texturedata.h"
#include "gl/glsurface.h"

#include <memory>

struct TSurfaceCopy;

// A texture's surface in OpenGL: an RGBA8 texture object (the normal case) or, for slow
// textures, pixels in main memory. All transfers use 32-bit texels stored blue, green, red,
// alpha (TColor32's layout), that is BGRA with UNSIGNED_INT_8_8_8_8_REV. The image sits at
// the surface's top-left corner, row 0 first.
//
// Copies between textures and rectangle fills go through the CPU (read back, upload), which
// gives the same texels as drawing through an auxiliary buffer and works on every driver.
//
// Main thread only, with the OpenGL context current.
class TGLTextureData : public TTextureData, public TGLSurface {
public:
	TGLTextureData() = default;
	~TGLTextureData() override;

	// The factory the OpenGL back end installs for new textures.
	static std::unique_ptr<TTextureData> New();

	// ---- TTextureData ----
	void Release() override {}
	void Restore() override {}
	bool FillSurface(uint32_t w, uint32_t h, TColor32* pixels) override;
	bool CreateSurface(uint32_t w, uint32_t h, bool clear) override;
	void CopyPixels(int32_t x, int32_t y, TRect const* source,
	                std::shared_ptr<TTexture> destination) override;
	void Clear() override;
	bool Lock(TColor32** pixels, uint32_t* pitch) override;
	void Unlock() override;
	void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, TColor const& color,
	              bool avoidIf16Bit) override;
	void ProcessColor() override;

	// ---- TGLSurface ----
	uint32_t GetWidth() const override { return mWidth; }
	uint32_t GetHeight() const override { return mHeight; }
	uint32_t GetSurfaceWidth() const override { return mSurfaceWidth; }
	uint32_t GetSurfaceHeight() const override { return mSurfaceHeight; }
	uint32_t GetGLName() const override { return mTextureId == kNoTexture ? 0 : mTextureId; }
	bool HasMipMaps() const override { return (mFlags & kMipMap) != 0; }
	bool HasAlpha() const override { return (mFlags & kAlpha) != 0; }
	bool IsNearest() const override { return (mFlags & kNearest) != 0; }
	TColor32* Lock(uint32_t* pitch) override;
	// Draws the image unblended with its top-left corner at (x, y) of the viewport.
	void CopyPixels(int32_t x, int32_t y) override;

	bool IsSlow() const { return mPixels != nullptr; }
	bool IsColorKeyed() const { return mColorKeyed; }

	// Whether rectangle fills and clears must avoid the drawing path on this machine: true
	// when the OpenGL renderer's name is one of the ";"-separated names of the configuration
	// key "fillrect_buggy_renderers" (empty by default). Decided once per run.
	static bool FillRectIsBuggy();
	// Forgets the cached answer (tests change the configuration).
	static void ResetFillRectIsBuggy();

	static constexpr uint32_t kNoTexture = 0xFFFFFFFFu;

protected:
	uint32_t DisplayWidth() const override;
	bool SquareOnly() const override;

private:
	// Draws the source rectangle of the image onto the drawing surface at (x, y).
	void Draw(int32_t x, int32_t y, TRect const& source);
	// Memory surface to the drawing surface, into a GPU texture; GPU texture to GPU texture.
	void DrawSFB(int32_t x, int32_t y, TRect const& source);
	void DrawSV(int32_t x, int32_t y, TRect const& source, TGLTextureData* destination);
	void DrawVV(int32_t x, int32_t y, TRect const& source, TGLTextureData* destination);
	// Replaces a rectangle of level 0 with the texels (rows `rowLength` apart).
	void Upload(int32_t left, int32_t top, int32_t width, int32_t height, TColor32 const* texels,
	            int32_t rowLength);
	// The texels of a clipped copy, from a source surface whose rows are pitch texels apart.
	void Upload(TSurfaceCopy const& copy, TColor32 const* source, uint32_t pitch);

	uint32_t mTextureId = kNoTexture;
	int32_t mLevel = 0;
	std::unique_ptr<TColor32[]> mLockBuffer;
	std::unique_ptr<TColor32[]> mPixels;
	bool mColorKeyed = false;
};
