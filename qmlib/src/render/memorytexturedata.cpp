/*
 * Keeps a texture surface as one row-major array of texels and does fills, copies and rectangle
 * drawing on it with plain loops. CreateSurface settles the sizes and allocates the array; the
 * other methods find a texel at row times mSurfaceWidth plus column, so it has to run before them.
 * Direct access is bracketed by Lock and Unlock, and the kAlpha flag decides whether written alpha
 * survives.
 */
#include "render/memorytexturedata.h"

#include "render/imagefile.h"
#include "render/surfaceclip.h"
#include "render/texture.h"

#include <algorithm>

bool TMemoryTextureData::CreateSurface(uint32_t w, uint32_t h, bool clear)
{
	// Checked before any member changes, so a refused size leaves the previous surface intact.
	if (w > uint32_t(kAbsoluteMaxSide) || h > uint32_t(kAbsoluteMaxSide))
		return false;
	mWidth = w;
	mHeight = h;
	if (mFlags & kSlow) {
		mSurfaceWidth = w;
		mSurfaceHeight = h;
	} else {
		SurfaceSize(w, h, SquareOnly(), &mSurfaceWidth, &mSurfaceHeight);
	}
	// An image of 100 x 60 on a 128 x 128 surface gets 14 and 34; a slow texture gets 0 for both.
	mPadX = int32_t((mSurfaceWidth - mWidth) / 2);
	mPadY = int32_t((mSurfaceHeight - mHeight) / 2);
	// This may reallocate, so pointers from an earlier Lock must not be used afterwards.
	mPixels.assign(size_t(mSurfaceWidth) * mSurfaceHeight, TColor32());
	if (clear)
		Clear();
	return true;
}

bool TMemoryTextureData::FillSurface(uint32_t w, uint32_t /*h*/, TColor32* pixels)
{
	if (!pixels)
		return true;
	// The source is packed w texels to a row, and slow textures take only the image area.
	uint32_t rows = std::min(mHeight, mSurfaceHeight);
	uint32_t cols = std::min({mWidth, mSurfaceWidth, w});
	if (!(mFlags & kSlow)) {
		// A GPU upload takes the whole surface, padding included.
		rows = mSurfaceHeight;
		// The height passed in is ignored, so the caller's buffer must hold mSurfaceHeight rows
		// here.
		cols = std::min(mSurfaceWidth, w);
	}
	for (uint32_t y = 0; y < rows; ++y)
		std::copy_n(pixels + size_t(y) * w, cols, mPixels.begin() + std::ptrdiff_t(size_t(y) * mSurfaceWidth));
	return true;
}

void TMemoryTextureData::CopyPixels(int32_t x, int32_t y, TRect const* source,
                                    std::shared_ptr<TTexture> destination)
{
	TRect rect = source ? *source : TRect(0, 0, int32_t(mWidth), int32_t(mHeight));
	if (!destination)
		return;
	TColor32* out = nullptr;
	uint32_t pitch = 0;
	if (!destination->Lock(&out, &pitch))
		return;
	TSurfaceCopy const copy =
		ClipCopy(x, y, rect, destination->GetWidth(), destination->GetHeight());
	for (int64_t ty = copy.mTop; ty < copy.mBottom; ++ty) {
		// Source positions outside this surface are skipped, leaving those destination texels as
		// they were.
		int64_t sy = copy.mSourceY + (ty - copy.mTop);
		if (sy < 0 || sy >= int64_t(mSurfaceHeight))
			continue;
		for (int64_t tx = copy.mLeft; tx < copy.mRight; ++tx) {
			int64_t sx = copy.mSourceX + (tx - copy.mLeft);
			if (sx < 0 || sx >= int64_t(mSurfaceWidth))
				continue;
			out[size_t(ty) * pitch + size_t(tx)] = mPixels[size_t(sy) * mSurfaceWidth + size_t(sx)];
		}
	}
	destination->Unlock();
}

void TMemoryTextureData::Clear()
{
	std::fill(mPixels.begin(), mPixels.end(), TColor32());
}

bool TMemoryTextureData::Lock(TColor32** pixels, uint32_t* pitch)
{
	if (!pixels || !pitch)
		return false;
	*pixels = mPixels.empty() ? nullptr : mPixels.data();
	*pitch = mSurfaceWidth;
	return *pixels != nullptr;
}

void TMemoryTextureData::Unlock()
{
	if (mFlags & kAlpha)
		return;
	// Without kAlpha the image area is made opaque again, whatever alpha was written under the
	// lock.
	for (uint32_t y = 0; y < std::min(mHeight, mSurfaceHeight); ++y)
		for (uint32_t x = 0; x < std::min(mWidth, mSurfaceWidth); ++x)
			mPixels[size_t(y) * mSurfaceWidth + x].SetAlpha(255);
}

void TMemoryTextureData::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                  TColor const& color, bool /*avoidIf16Bit*/)
{
	TColor32 const fill = FillTexel(color);
	TRect const cut = ClipToSurface(TRect(left, top, right, bottom), mSurfaceWidth, mSurfaceHeight);
	for (int32_t y = cut.top; y < cut.bottom; ++y)
		for (int32_t x = cut.left; x < cut.right; ++x)
			mPixels[size_t(y) * mSurfaceWidth + size_t(x)] = fill;
}

void TMemoryTextureData::ProcessColor()
{
	if (mColorKeyed)
		return;
	mColorKeyed = true;
	// Set so that a later Unlock does not overwrite the alpha with 255.
	mFlags |= kAlpha;
	ApplyColorKey(mPixels.data(), mPixels.size());
}
