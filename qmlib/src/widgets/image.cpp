/*
 * Draws one texture in a window sized to fit it. Init turns style keys into flags, a texture
 * request and a scale, then hands over to SetTexture, which stores them and resizes through
 * SizeToTexture; Draw applies the same scale and rotation, so size and picture agree unless the
 * window is resized elsewhere.
 */
#include "widgets/image.h"

#include "app/platform.h"
#include "render/renderer.h"
#include "window/stylereader.h"
#include "render/texture.h"

#include <cmath>
#include <numbers>

namespace {

// A side times the scale, rounded, saturating and never negative (NaN gives 0).
uint32_t ScaledSide(uint32_t side, float scale)
{
	// For example, side 101 at scale 0.5 gives 50.5 + 0.5 = 51. The limits are applied before the
	// cast, which is undefined for values out of range.
	double value = double(side) * double(scale) + 0.5;
	if (!(value > 0.0))
		return 0;
	return value >= double(UINT32_MAX) ? UINT32_MAX : uint32_t(value);
}

} // namespace

TImage::TImage(bool classFlag)
{
	if (classFlag)
		mFlags |= kClassFlag4;
	SetFlags(GetFlags() | kOpaqueFlag);
}

TImage::~TImage() = default;

float TImage::AutoScale(uint32_t width, uint32_t height, uint32_t displayWidth, uint32_t displayHeight)
{
	// An 800 x 600 image on a 1920 x 1080 display gives 1080 / 600 = 1.8. A 2000 x 1000 image on
	// 1000 x 900 gives 0.9 by height, which does not enlarge, so the width decides: 0.5.
	if (height != 0) {
		float byHeight = float(displayHeight) / float(height);
		if (byHeight > 1.0f)
			return byHeight;
	}
	return width == 0 ? 1.0f : float(displayWidth) / float(width);
}

void TImage::Init(TStyleReader& style)
{
	str image = style.GetString("image", str());
	str mask = style.GetString("mask", str());
	float scale = float(style.GetNumber("scale", 1.0));
	bool alpha = style.GetBool("alpha", false);
	bool mipmap = style.GetBool("mipmap", false);
	if (style.GetBool("hflip", false))
		mDrawFlags |= kMirrorX;
	if (style.GetBool("vflip", false))
		mDrawFlags |= kMirrorY;
	// Set directly, not through SetRotate, as SetTexture below does the sizing and needs the value
	// by then.
	mRotate = style.GetBool("rotate", false);

	uint32_t request = 0;
	if (alpha) {
		SetFlags(GetFlags() & ~kOpaqueFlag);
		request = 2;
	}
	if (mipmap)
		request |= 1;

	std::shared_ptr<TTexture> texture;
	if (image.length() && mask.length())
		texture = TTexture::GetMerged(image, mask, request);
	else if (image.length())
		texture = TTexture::Get(image, request);

	if (texture && scale == 1.0f && style.GetBool("autoscale", false)) {
		unsigned displayWidth = 0;
		unsigned displayHeight = 0;
		if (TPlatform* platform = TPlatform::GetInstance())
			platform->GetDisplay(&displayWidth, &displayHeight, nullptr);
		// Before the display exists there is nothing to fit to.
		if (displayWidth != 0 && displayHeight != 0)
			scale = AutoScale(texture->GetWidth(), texture->GetHeight(), displayWidth, displayHeight);
	}
	SetTexture(texture, scale);
	TWindow::Init(style);
}

void TImage::SizeToTexture()
{
	// Without a texture the window keeps its present size.
	if (!mTexture)
		return;
	uint32_t width = ScaledSide(mTexture->GetWidth(), mImageScale);
	uint32_t height = ScaledSide(mTexture->GetHeight(), mImageScale);
	if (mRotate)
		SetWindowSize(height, width);
	else
		SetWindowSize(width, height);
}

void TImage::SetTexture(std::shared_ptr<TTexture> texture, float scale)
{
	mTexture = std::move(texture);
	mImageScale = scale;
	SizeToTexture();
	InvalidateScreen();
}

void TImage::SetDrawFlags(uint32_t flags)
{
	mDrawFlags = flags;
	InvalidateScreen();
}

void TImage::SetRotate(bool rotate)
{
	if (rotate == mRotate)
		return;
	mRotate = rotate;
	SizeToTexture();
	InvalidateScreen();
}

void TImage::Draw()
{
	if (!mTexture)
		return;
	TRenderer* renderer = TRenderer::GetInstance();
	// The 2D pass is ended below only if this call began it, so a pass already open stays open for
	// its owner.
	bool began = renderer->Begin2d();
	TDrawSpec spec(TVec2(0.0f, 0.0f), 1.0f, mImageScale, mDrawFlags | TDrawSpec::kUseOrigin);
	if (mRotate) {
		// The texture's bottom-left corner is the pivot. For a 40 x 20 texture, (0, 20) lands at
		// the window's corner, (0, 0) at (20, 0) and (40, 20) at (0, 40), filling the swapped 20 x
		// 40 window.
		spec.mOrigin = TVec2(0.0f, float(mTexture->GetHeight()));
		spec.mMatrix.Rotate(std::numbers::pi_v<float> / 2.0f);
	}
	mTexture->DrawSprite(spec);
	if (began)
		renderer->End2d();
}
