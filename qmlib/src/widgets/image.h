#pragma once

#include "base/classid.h"
#include "window/window.h"

#include <cstdint>
#include <memory>

class TTexture;

// The framework's image window: draws one texture at its top-left corner, scaled, mirrored
// or turned a quarter, and sizes itself to that texture. Made from window tables of type
// "Bitmap"; buttons use image windows for their state images and sliders for their thumb.
//
// Style keys read by Init (the window's own keys follow, so an explicit size wins):
//   "image"     image name            "mask"    separate alpha image merged with "image"
//   "scale"     number, default 1     "alpha"   texture with alpha; the window is not opaque
//   "mipmap"    mip-mapped texture    "hflip"/"vflip"  mirror left-right / top-bottom
//   "rotate"    turn a quarter clockwise, the window's sides swapped
//   "autoscale" only with a texture and "scale" exactly 1: fit to the display (see
//               AutoScale)
class TImage : public TWindow {
	QM_CREATABLE_CLASS(TImage, TWindow)

public:
	// Draw flags: mirror left to right, mirror top to bottom.
	static constexpr uint32_t kMirrorX = 1;
	static constexpr uint32_t kMirrorY = 2;

	// classFlag also sets window flag 4; the window is opaque in every case. Every image
	// window of the framework, the one made by type name included, sets the flag.
	explicit TImage(bool classFlag = true);
	~TImage() override;

	void Init(TStyleReader& style) override;
	void Draw() override;

	// Stores both and, with a texture, sizes the window to the texture's sides times the
	// scale, rounded (swapped when rotated). Invalidates the screen.
	void SetTexture(std::shared_ptr<TTexture> texture, float scale);
	void SetDrawFlags(uint32_t flags);
	// Resizes as SetTexture does when the value changes and a texture is set.
	void SetRotate(bool rotate);

	std::shared_ptr<TTexture> const& GetTexture() const { return mTexture; }
	float GetImageScale() const { return mImageScale; }
	uint32_t GetDrawFlags() const { return mDrawFlags; }
	bool GetRotate() const { return mRotate; }

	// The scale that fits an image of width x height to a display: the display's height
	// over the image's when that enlarges it, else the display's width over the image's
	// (1 for a zero width).
	static float AutoScale(uint32_t width, uint32_t height, uint32_t displayWidth,
	                       uint32_t displayHeight);

protected:
	std::shared_ptr<TTexture> mTexture;
	float mImageScale = 1.0f;
	uint32_t mDrawFlags = 0;
	bool mRotate = false;

private:
	void SizeToTexture();
};
