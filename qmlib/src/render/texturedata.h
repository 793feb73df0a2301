#pragma once

#include "base/color.h"
#include "base/rect.h"
#include "base/str.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class TTexture;

// The pixel surface behind a TTexture. The image sits at the surface's top-left corner; the
// surface may be larger (power-of-two sides). The OpenGL back end implements it with GPU
// textures (TGLTextureData); without OpenGL (tests, tools) TMemoryTextureData keeps the
// pixels in memory.
//
// LoadFile, the image loading shared by every implementation, lives here.
class TTextureData {
public:
	// Data flags (mFlags).
	static constexpr uint8_t kAlpha = 2;      // has an alpha channel
	static constexpr uint8_t kAlphaFromFile = 4; // take kAlpha from the image file
	static constexpr uint8_t kMipMap = 8;     // build mip-maps when filling the surface
	static constexpr uint8_t kSimple = 16;    // pixel copies and locking only, never drawn
	static constexpr uint8_t kSlow = 32;      // pixels in main memory; lifts the size limit
	static constexpr uint8_t kNearest = 64;   // sampled unfiltered: drawn one texel a pixel

	// Makes the texture data of new textures; the renderer's back end installs its own.
	using TFactory = std::unique_ptr<TTextureData> (*)();
	static void SetFactory(TFactory factory);
	// A new, empty texture data from the installed factory (TMemoryTextureData without one).
	static std::unique_ptr<TTextureData> New();

	TTextureData() = default;
	virtual ~TTextureData() = default;
	TTextureData(TTextureData const&) = delete;
	TTextureData& operator=(TTextureData const&) = delete;

	virtual void Release() = 0;
	virtual void Restore() = 0;
	// Uploads a whole decoded image whose rows are w texels apart (w, h: the surface size).
	virtual bool FillSurface(uint32_t w, uint32_t h, TColor32* pixels) = 0;
	// Allocates the surface for an image of w x h; with clear it is cleared.
	virtual bool CreateSurface(uint32_t w, uint32_t h, bool clear) = 0;
	// Copies the source rectangle (already clamped to the image) to (x, y) of the
	// destination, or onto the drawing surface when destination is empty.
	virtual void CopyPixels(int32_t x, int32_t y, TRect const* source,
	                        std::shared_ptr<TTexture> destination) = 0;
	virtual void Clear() = 0;
	// The surface's pixels (top-left texel) and the pitch in texels; false for null
	// arguments.
	virtual bool Lock(TColor32** pixels, uint32_t* pitch) = 0;
	virtual void Unlock() = 0;
	// Sets the texels of the surface rectangle (left/top inclusive, right/bottom exclusive;
	// cut to the surface) to one colour; alpha is forced to 1 without an alpha channel.
	virtual void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
	                      TColor const& color, bool avoidIf16Bit) = 0;
	// The colour key: pure magenta texels become transparent black, all others opaque; the
	// texture gains an alpha channel. Only the first call does anything.
	virtual void ProcessColor() = 0;

	// Loads the image name ("?" options included) into this surface, taking alpha from the
	// image mask when it is given (null or empty: none). The flags are set beforehand.
	bool LoadFile(char const* name, char const* mask);

	// Cache keys: name with backslashes turned into "/", then ":a", ":m", ":s" as asked and
	// ":tex"; the merged form is colour ":" alpha [":m"] [":s"] ":tex" (backslashes kept).
	static str TextureHandle(str name, bool alpha, bool mipmap, bool simple);
	static str TextureHandle(str colour, str alpha, bool mipmap, bool simple);
	// Applies the name options ("slow", "simple", "alpha", "mipmap", each a substring of the
	// options text) to flags.
	static uint8_t ApplyOptions(str options, uint8_t flags);
	// Surface sizes for an image of w x h: with squareOnly, one side for both (w when w
	// equals h and is a power of two, else the larger of the rounded-up sides); otherwise
	// each side rounded up to a power of two (0 stays 0).
	static void SurfaceSize(uint32_t w, uint32_t h, bool squareOnly, uint32_t* sw, uint32_t* sh);

	str mName;
	str mMaskName;
	uint32_t mWidth = 0;
	uint32_t mHeight = 0;
	uint32_t mSurfaceWidth = 0;
	uint32_t mSurfaceHeight = 0;
	int32_t mPadX = 0;
	int32_t mPadY = 0;
	uint8_t mFlags = 0;

protected:
	// The display width surfaces compare simple textures with (wider ones become slow).
	virtual uint32_t DisplayWidth() const { return 0xFFFFFFFFu; }
	// Whether the back end wants square textures.
	virtual bool SquareOnly() const;
	// The texel FillRect sets for the colour: opaque without an alpha channel.
	TColor32 FillTexel(TColor const& color) const;
	// The colour key over count texels: pure magenta becomes transparent black, every other
	// texel opaque.
	static void ApplyColorKey(TColor32* texels, size_t count);

private:
	bool LoadResolved(str file, str mask, str options, str fullName);
};
