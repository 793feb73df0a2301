#pragma once

#include "files/asset.h"
#include "base/color.h"
#include "base/mat.h"
#include "render/pixeltarget.h"
#include "base/rect.h"
#include "base/str.h"
#include "render/texturedata.h"
#include "base/vec.h"
#include "render/vertexset.h"

#include <cstdint>
#include <memory>
#include <utility>

// The parameters of one sprite draw.
class TDrawSpec {
public:
	// Draw flags (mFlags).
	static constexpr uint32_t kMirrorX = 1;    // mirror left to right
	static constexpr uint32_t kMirrorY = 2;    // mirror top to bottom
	static constexpr uint32_t kSourceRect = 4; // draw only mSourceRect
	static constexpr uint32_t kUseOrigin = 8;  // place mOrigin at the position, not the centre

	// Identity matrix (scaled by scale unless it is exactly 1) translated to position;
	// origin (0, 0), white, the alpha, an empty source rectangle, the flags, blend mode -1.
	TDrawSpec(TVec2 const& position, float alpha, float scale, uint32_t flags);

	TMat3 mMatrix;        // 2 x 2 scale and rotation; row 2 holds the position
	TVec2 mOrigin;        // image point put at the position with kUseOrigin
	TColor mColor{1, 1, 1, 1}; // red, green, blue scale the texels; alpha unused
	float mAlpha = 1.0f;
	TRect mSourceRect;    // image pixels, used with kSourceRect
	uint32_t mFlags = 0;
	int32_t mBlendMode = -1; // a renderer blend mode set before the draw; -1 keeps the current
};

// The framework's image: a shared asset obtained by image name (cached in the asset manager
// under keys ending in ":tex"), drawn as sprites, copied, locked for pixel access, or made
// empty as a render target. Its pixels live in a TTextureData from the renderer's back end.
//
// A texture is also a pixel target of the glyph rasteriser, so text can be drawn into it.
//
// Main thread only.
class TTexture : public TAsset, public TPixelTarget {
	QM_CLASS(TTexture, TAsset)

public:
	// ---- obtaining textures (empty handle on failure) ----
	// Request flags: 1 mip-maps, 2 alpha, 4 opaque (ignored with 2).
	static std::shared_ptr<TTexture> Get(str name, uint32_t flags);
	// Colour from one image, alpha from the red channel of another; only flag 1 is used.
	static std::shared_ptr<TTexture> GetMerged(str colour, str alpha, uint32_t flags);
	// A texture for pixel copies and locking only, never drawn as a sprite.
	static std::shared_ptr<TTexture> GetSimple(str name);
	// A new, cleared texture, never shared by name (a render target).
	static std::shared_ptr<TTexture> Create(uint32_t width, uint32_t height, bool alpha);
	// The key of a created texture: its address in lower-case hexadecimal, then ":tex:r".
	static str RenderTargetKey(TTexture const* texture);

	TTexture();
	~TTexture() override;

	void Release() override;
	void Restore() override;

	// Draws the texture as a quad centred on (x, y) (or with its top-left corner there with
	// flag 8), scaled and turned (radians) about that point. Only between Begin2d and End2d.
	virtual void DrawSprite(float x, float y, float alpha, float scale, float rotation,
	                        uint32_t flags);
	virtual void DrawSprite(TDrawSpec const& spec);
	// Copies the source rectangle (the whole image when null; clamped to the image) to
	// (x, y) of destination, or onto the drawing surface when destination is empty. Not
	// while the renderer is drawing a frame or a render target.
	virtual void CopyPixels(int32_t x, int32_t y, TRect const* source,
	                        std::shared_ptr<TTexture> destination);
	virtual uint32_t GetWidth() const;
	virtual uint32_t GetHeight() const;

	// ((width + 2 padX + 1) & ~1, (height + 2 padY + 1) & ~1).
	std::pair<uint32_t, uint32_t> GetInternalSize() const;
	bool IsSimple() const { return mData && (mData->mFlags & TTextureData::kSimple); }
	bool HasAlpha() const { return mData && (mData->mFlags & TTextureData::kAlpha); }

	// The surface's top-left texel and the pitch in texels; false for null arguments.
	bool Lock(TColor32** pixels, uint32_t* pitch);
	void Unlock() override;
	// The glyph rasteriser's view: pixels as bytes, the image size, the pitch in pixels.
	bool Lock(uint8_t** pixels, int32_t* width, int32_t* height, int32_t* pitchPixels) override;

	TTextureData* GetData() const { return mData.get(); }

	// Names the texture's present contents: unique among all textures, and new after every
	// change made through this class (unlock, copy, restore) or through the renderer (a
	// render target, a fill). The renderer tells unchanged frames by it.
	uint64_t GetContentSerial() const { return mContentSerial; }
	void ContentChanged() { mContentSerial = NextContentSerial(); }

	// The four corners (relative to the position, before the matrix) and the two texture
	// coordinates (top-left, bottom-right) that DrawSprite uses for spec.
	void GetSpriteQuad(TDrawSpec const& spec, TVec2 corners[4], TVec2 uv[2]) const;

private:
	static uint64_t NextContentSerial();

	std::unique_ptr<TTextureData> mData;
	uint64_t mContentSerial = NextContentSerial();
};
