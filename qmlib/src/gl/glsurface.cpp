/*
 * Keeps an image in the top-left corner of a power-of-two OpenGL texture and gives access to its
 * pixels. Edits make a round trip: Lock copies the whole texture into memory, the caller changes
 * it, and Unlock uploads it and frees the copy; FillRect uses this pair itself. The methods that
 * touch the texture leave it bound.
 */
#include "gl/glsurface.h"

#include "gl/gldisplayhandler.h"
#include "gl/glinclude.h"

#include <algorithm>

namespace {

// Smallest power of two not below v: 0 gives 1, 300 gives 512, 512 stays 512. The bound keeps the
// shift from overflowing to 0, which would loop forever.
uint32_t PowerOfTwo(uint32_t v)
{
	uint32_t p = 1;
	while (p < v && p < (1u << 30))
		p <<= 1;
	return p;
}

} // namespace

TGLPlainSurface::TGLPlainSurface(uint32_t width, uint32_t height, bool alpha,
                                 TColor32 const* pixels)
	: mWidth(std::min<uint32_t>(width, 8192)), mHeight(std::min<uint32_t>(height, 8192)),
	  mSurfaceWidth(PowerOfTwo(mWidth)), mSurfaceHeight(PowerOfTwo(mHeight)), mAlpha(alpha)
{
	std::vector<TColor32> surface(size_t(mSurfaceWidth) * mSurfaceHeight,
	                              alpha ? TColor32() : TColor32(0, 0, 0, 255));
	// Source rows are stepped by the caller's full width even when the image is cut to 8192, so a
	// cropped image keeps its rows aligned.
	if (pixels)
		for (uint32_t y = 0; y < std::min(height, mHeight); ++y)
			std::copy_n(pixels + size_t(y) * width, std::min(width, mWidth),
			            surface.begin() + std::ptrdiff_t(size_t(y) * mSurfaceWidth));
	glGenTextures(1, &mName);
	glBindTexture(GL_TEXTURE_2D, mName);
	// The default minifying filter expects mipmaps; with level 0 alone the texture would be
	// incomplete.
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
	glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
	glTexImage2D(GL_TEXTURE_2D, 0, alpha ? GL_RGBA8 : GL_RGB8, GLsizei(mSurfaceWidth),
	             GLsizei(mSurfaceHeight), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, surface.data());
}

TGLPlainSurface::~TGLPlainSurface()
{
	if (mName)
		glDeleteTextures(1, &mName);
}

// Locking again before Unlock reads the texture anew and drops the pending edits.
TColor32* TGLPlainSurface::Lock(uint32_t* pitch)
{
	mPixels.assign(size_t(mSurfaceWidth) * mSurfaceHeight, TColor32());
	glBindTexture(GL_TEXTURE_2D, mName);
	glPixelStorei(GL_PACK_ALIGNMENT, 4);
	glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, mPixels.data());
	mLocked = true;
	if (pitch)
		*pitch = mSurfaceWidth;
	return mPixels.data();
}

void TGLPlainSurface::Unlock()
{
	// Without a lock mPixels is empty, and the upload would have nothing to read.
	if (!mLocked)
		return;
	glBindTexture(GL_TEXTURE_2D, mName);
	glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
	glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(mSurfaceWidth), GLsizei(mSurfaceHeight),
	                GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, mPixels.data());
	mLocked = false;
	mPixels.clear();
	mPixels.shrink_to_fit();
}

void TGLPlainSurface::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                               TColor const& color, bool /*avoidFillRect*/)
{
	int32_t l = std::max(left, 0);
	int32_t t = std::max(top, 0);
	// Compared in 64 bits, so a negative edge isn't taken for a huge unsigned one. With mWidth
	// 100, left -5 and right 150 give 0 to 100; right -3 gives an empty span.
	int32_t r = std::min<int64_t>(right, mWidth) < l ? l : int32_t(std::min<int64_t>(right, mWidth));
	int32_t b = std::min<int64_t>(bottom, mHeight) < t ? t : int32_t(std::min<int64_t>(bottom, mHeight));
	if (r <= l || b <= t)
		return;
	uint32_t pitch = 0;
	TColor32* pixels = Lock(&pitch);
	TColor32 fill(color);
	for (int32_t y = t; y < b; ++y)
		std::fill_n(pixels + size_t(y) * pitch + size_t(l), size_t(r - l), fill);
	Unlock();
}

void TGLPlainSurface::CopyPixels(int32_t x, int32_t y)
{
	if (TGLDisplayHandler* handler = TGLDisplayHandler::GetInstance())
		handler->DrawSurface(this, float(x), float(y));
}

// Uses a buffer of its own, so a lock in progress is undisturbed, and its edits don't show here
// until Unlock.
std::vector<TColor32> TGLPlainSurface::ReadImage()
{
	std::vector<TColor32> all(size_t(mSurfaceWidth) * mSurfaceHeight);
	glBindTexture(GL_TEXTURE_2D, mName);
	glPixelStorei(GL_PACK_ALIGNMENT, 4);
	glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, all.data());
	std::vector<TColor32> image(size_t(mWidth) * mHeight);
	for (uint32_t y = 0; y < mHeight; ++y)
		std::copy_n(all.begin() + std::ptrdiff_t(size_t(y) * mSurfaceWidth), mWidth,
		            image.begin() + std::ptrdiff_t(size_t(y) * mWidth));
	return image;
}
