#pragma once

#include "base/color.h"

#include <cstdint>
#include <memory>
#include <vector>

// What the OpenGL back end needs of a texture's pixel surface: its OpenGL texture, its sizes,
// pixel access and the two operations render targets use. The image sits at the surface's
// top-left corner; the surface may be larger (power-of-two sizes).
class TGLSurface {
public:
	virtual ~TGLSurface() = default;

	virtual uint32_t GetWidth() const = 0;
	virtual uint32_t GetHeight() const = 0;
	virtual uint32_t GetSurfaceWidth() const = 0;
	virtual uint32_t GetSurfaceHeight() const = 0;
	virtual uint32_t GetGLName() const = 0;
	virtual bool HasMipMaps() const = 0;
	virtual bool HasAlpha() const = 0;
	// Sampled unfiltered whatever the filtering mode (drawn one texel a pixel).
	virtual bool IsNearest() const { return false; }

	// The surface's pixels, row by row, *pitch pixels a row; valid until Unlock, which hands
	// the changes to OpenGL. Null when the surface holds no pixels.
	virtual TColor32* Lock(uint32_t* pitch) = 0;
	virtual void Unlock() = 0;
	// Writes the colour into the pixels of the rectangle (cut to the image).
	virtual void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
	                      TColor const& color, bool avoidFillRect) = 0;
	// Draws the image unblended into the drawing buffer with its top-left corner at (x, y)
	// of the current viewport.
	virtual void CopyPixels(int32_t x, int32_t y) = 0;
	// The colour key of cursor images: pure magenta becomes transparent, the rest opaque.
	virtual void ProcessColor() {}
};

// A surface kept both as an OpenGL texture and, while locked, as pixels in memory: Lock reads
// the texture back, Unlock uploads it again. Needs the OpenGL context to be current for its
// whole life.
class TGLPlainSurface : public TGLSurface {
public:
	// An image of width x height; the surface is rounded up to powers of two. The pixels
	// (width x height, row by row) are optional: without them the image is transparent black.
	TGLPlainSurface(uint32_t width, uint32_t height, bool alpha, TColor32 const* pixels = nullptr);
	~TGLPlainSurface() override;

	uint32_t GetWidth() const override { return mWidth; }
	uint32_t GetHeight() const override { return mHeight; }
	uint32_t GetSurfaceWidth() const override { return mSurfaceWidth; }
	uint32_t GetSurfaceHeight() const override { return mSurfaceHeight; }
	uint32_t GetGLName() const override { return mName; }
	bool HasMipMaps() const override { return false; }
	bool HasAlpha() const override { return mAlpha; }

	TColor32* Lock(uint32_t* pitch) override;
	void Unlock() override;
	void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, TColor const& color,
	              bool avoidFillRect) override;
	void CopyPixels(int32_t x, int32_t y) override;

	// The image's pixels read back from OpenGL, width x height, row by row.
	std::vector<TColor32> ReadImage();

private:
	uint32_t mWidth;
	uint32_t mHeight;
	uint32_t mSurfaceWidth;
	uint32_t mSurfaceHeight;
	bool mAlpha;
	uint32_t mName = 0;
	std::vector<TColor32> mPixels; // surface-sized while locked
	bool mLocked = false;
};
