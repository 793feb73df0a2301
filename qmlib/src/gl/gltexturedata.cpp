/*
 * Keeps a texture's image in one of two stores and moves texels between them and the screen.
 * CreateSurface picks the store: kSlow gives mPixels in main memory, otherwise mTextureId names a
 * GL texture, and the other methods branch on whether mPixels is set. Editing a GL texture goes
 * through Lock, which reads it back into mLockBuffer, and Unlock, which uploads that buffer again.
 * CopyPixels sends a copy to one of four Draw methods by where source and destination live.
 * CreateSurface has to come first, since it sets the sizes and the store that the rest rely on.
 */
#include "gl/gltexturedata.h"

#include "render/imagefile.h"
#include "app/platform.h"
#include "render/surfaceclip.h"
#include "render/texture.h"
#include "gl/gldisplayhandler.h"
#include "gl/glinclude.h"
#include "base/debug.h"

#include <GL/glu.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

namespace {

int8_t sFillRectIsBuggy = -1; // -1: not decided yet

// Gives value-initialized texels, or null instead of an exception when memory runs out, so callers
// must test the result.
std::unique_ptr<TColor32[]> NewTexels(size_t count)
{
	return std::unique_ptr<TColor32[]>(new (std::nothrow) TColor32[count]());
}

// Unpack settings belong to the context, not to a texture, so they go back to GL's defaults before
// tightly packed uploads and after one that used a row length.
void ResetUnpack()
{
	glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
	glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
	glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
	glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
}

} // namespace

std::unique_ptr<TTextureData> TGLTextureData::New()
{
	return std::make_unique<TGLTextureData>();
}

TGLTextureData::~TGLTextureData()
{
	// CreateSurface leaves the name in mTextureId even when making the texture image fails, so
	// that name is freed here too.
	if (!mPixels && mTextureId != kNoTexture)
		glDeleteTextures(1, &mTextureId);
}

// Gives 0 without a display handler; CreateSurface then puts a kSimple texture of any width above
// 0 into main memory.
uint32_t TGLTextureData::DisplayWidth() const
{
	unsigned width = 0, height = 0;
	bool fullScreen = false;
	if (TGLDisplayHandler* handler = TGLDisplayHandler::GetInstance())
		handler->GetDisplay(&width, &height, &fullScreen);
	return width;
}

bool TGLTextureData::SquareOnly() const
{
	TGLDisplayHandler* handler = TGLDisplayHandler::GetInstance();
	return handler ? handler->IsSquareOnly() : true;
}

bool TGLTextureData::CreateSurface(uint32_t w, uint32_t h, bool clear)
{
	mLevel = 0;
	if (w > uint32_t(kAbsoluteMaxSide) || h > uint32_t(kAbsoluteMaxSide))
		return false;
	// A simple texture wider than the display becomes a memory surface: 1000 texels on an 800 wide
	// display sets kSlow.
	if (w > DisplayWidth() && (mFlags & kSimple))
		mFlags |= kSlow;
	if (mFlags & kSlow) {
		mWidth = mSurfaceWidth = w;
		mHeight = mSurfaceHeight = h;
		mPadX = mPadY = 0;
		// At least one texel is allocated, even for an empty image, because a set mPixels is what
		// marks a memory surface.
		mPixels = NewTexels(std::max<size_t>(size_t(w) * h, 1));
		if (!mPixels)
			return false;
		if (clear)
			Clear();
		return true;
	}
	mWidth = w;
	mHeight = h;
	SurfaceSize(w, h, SquareOnly(), &mSurfaceWidth, &mSurfaceHeight);
	// Half the spare space on each axis, rounded down: a 100 wide image in a 128 wide surface
	// gives mPadX 14.
	mPadX = int32_t((mSurfaceWidth - mWidth) / 2);
	mPadY = int32_t((mSurfaceHeight - mHeight) / 2);
	glGenTextures(1, &mTextureId);
	glBindTexture(GL_TEXTURE_2D, mTextureId);
	// GL's default minifying filter expects mipmaps, and a texture with level 0 alone would be
	// incomplete under it.
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, (mFlags & kAlpha) ? GL_LINEAR : GL_NEAREST);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	// GL keeps errors of earlier calls until they are read; draining them lets the check below
	// judge glTexImage2D alone.
	while (glGetError() != GL_NO_ERROR) {
	}
	// The null pointer reserves storage without filling it, so the texels are undefined until a
	// clear or an upload.
	glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(mSurfaceWidth), GLsizei(mSurfaceHeight), 0,
	             GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
	if (GLenum error = glGetError(); error != GL_NO_ERROR) {
		WriteDbgError("OpenGL: a %u x %u texture could not be made (error 0x%04x)",
			unsigned(mSurfaceWidth), unsigned(mSurfaceHeight), unsigned(error));
		return false;
	}
	if (clear)
		Clear();
	return true;
}

// Null pixels count as success and change nothing. For a memory surface w is the source's row
// length, and for a mipmapped one w and h are the source's size. In the plain case pixels must
// hold mSurfaceWidth by mSurfaceHeight texels.
bool TGLTextureData::FillSurface(uint32_t w, uint32_t h, TColor32* pixels)
{
	if (!pixels)
		return true;
	if (mPixels) {
		for (uint32_t y = 0; y < mHeight; ++y)
			std::copy_n(pixels + size_t(y) * w, mWidth, mPixels.get() + size_t(y) * mSurfaceWidth);
		return true;
	}
	ResetUnpack();
	if (mFlags & kMipMap) {
		// The texture object is replaced by one with a full mipmap chain. Its name may differ, so
		// a name fetched earlier from GetGLName must not be kept across this call.
		glDeleteTextures(1, &mTextureId);
		glGenTextures(1, &mTextureId);
		glBindTexture(GL_TEXTURE_2D, mTextureId);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
		gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, GLint(w), GLint(h), GL_BGRA,
		                  GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
		glBindTexture(GL_TEXTURE_2D, 0);
		return true;
	}
	glBindTexture(GL_TEXTURE_2D, mTextureId);
	glTexImage2D(GL_TEXTURE_2D, mLevel, GL_RGBA8, GLsizei(mSurfaceWidth), GLsizei(mSurfaceHeight), 0,
	             GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
	return true;
}

// A memory surface hands out its own pixels, so writes take effect at once; a GL texture hands out
// a copy that reaches the texture through Unlock. The pitch counts texels, not bytes.
bool TGLTextureData::Lock(TColor32** pixels, uint32_t* pitch)
{
	if (!pixels || !pitch)
		return false;
	if (mPixels) {
		*pixels = mPixels.get();
		*pitch = mSurfaceWidth;
		return true;
	}
	if (mTextureId == kNoTexture)
		return false;
	// The buffer is kept for later locks, and each read-back overwrites what it held.
	if (!mLockBuffer) {
		mLockBuffer = NewTexels(size_t(mSurfaceWidth) * mSurfaceHeight);
		if (!mLockBuffer)
			return false;
	}
	glFinish();
	glBindTexture(GL_TEXTURE_2D, mTextureId);
	// With 4-byte texels and no row length set, rows arrive without gaps, which is why the pitch
	// equals mSurfaceWidth.
	glPixelStorei(GL_PACK_ALIGNMENT, 4);
	glPixelStorei(GL_PACK_ROW_LENGTH, 0);
	glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, mLockBuffer.get());
	glFinish();
	*pixels = mLockBuffer.get();
	*pitch = mSurfaceWidth;
	return true;
}

// Here pitch may be null, while the two-argument Lock fails without it.
TColor32* TGLTextureData::Lock(uint32_t* pitch)
{
	TColor32* pixels = nullptr;
	uint32_t p = 0;
	if (!Lock(&pixels, &p))
		return nullptr;
	if (pitch)
		*pitch = p;
	return pixels;
}

void TGLTextureData::Unlock()
{
	TColor32* buffer = mPixels ? mPixels.get() : mLockBuffer.get();
	if (!buffer)
		return;
	// Without kAlpha the image must stay opaque whatever was written during the lock. The loop
	// covers the image area and leaves the spare texels to its right and below alone.
	if (!(mFlags & kAlpha))
		for (uint32_t y = 0; y < mHeight; ++y)
			for (uint32_t x = 0; x < mWidth; ++x)
				buffer[size_t(y) * mSurfaceWidth + x].SetAlpha(255);
	if (mPixels)
		return;
	glFinish();
	ResetUnpack();
	glBindTexture(GL_TEXTURE_2D, mTextureId);
	glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(mSurfaceWidth), GLsizei(mSurfaceHeight), 0,
	             GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, mLockBuffer.get());
	glFinish();
}

// A rowLength of 0 means rows are width texels apart. The rectangle must lie inside the texture,
// because glTexSubImage2D rejects one that reaches past it.
void TGLTextureData::Upload(int32_t left, int32_t top, int32_t width, int32_t height,
                            TColor32 const* texels, int32_t rowLength)
{
	if (width <= 0 || height <= 0 || mTextureId == kNoTexture)
		return;
	glFinish();
	glBindTexture(GL_TEXTURE_2D, mTextureId);
	ResetUnpack();
	glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
	glTexSubImage2D(GL_TEXTURE_2D, 0, left, top, width, height, GL_BGRA,
	                GL_UNSIGNED_INT_8_8_8_8_REV, texels);
	ResetUnpack();
}

// Finds the first source texel from the row pitch: source position (3, 2) with a pitch of 256
// starts at texel 2 * 256 + 3 = 515.
void TGLTextureData::Upload(TSurfaceCopy const& copy, TColor32 const* source, uint32_t pitch)
{
	Upload(int32_t(copy.mLeft), int32_t(copy.mTop), int32_t(copy.mRight - copy.mLeft),
	       int32_t(copy.mBottom - copy.mTop),
	       source + size_t(copy.mSourceY) * pitch + size_t(copy.mSourceX), int32_t(pitch));
}

void TGLTextureData::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                              TColor const& color, bool /*avoidIf16Bit*/)
{
	TColor32 const fill = FillTexel(color);
	// Cut to the surface: the rectangle comes from callers' coordinates.
	TRect const cut = ClipToSurface(TRect(left, top, right, bottom), mSurfaceWidth, mSurfaceHeight);
	if (cut.IsEmpty())
		return;
	int32_t const w = cut.right - cut.left;
	int32_t const h = cut.bottom - cut.top;
	if (mPixels) {
		for (int32_t y = cut.top; y < cut.bottom; ++y)
			std::fill_n(mPixels.get() + size_t(y) * mSurfaceWidth + size_t(cut.left), size_t(w),
			            fill);
		return;
	}
	// The upload path on every machine: the same texels as a drawn fill.
	std::vector<TColor32> buffer(size_t(w) * size_t(h), fill);
	Upload(cut.left, cut.top, w, h, buffer.data(), w);
}

void TGLTextureData::Clear()
{
	if (mPixels) {
		std::fill_n(mPixels.get(), size_t(mSurfaceWidth) * mSurfaceHeight, TColor32());
		return;
	}
	// Both ways cover the whole surface, spare texels included, not just the image.
	if (FillRectIsBuggy()) {
		FillRect(0, 0, int32_t(mSurfaceWidth), int32_t(mSurfaceHeight), TColor(0, 0, 0, 0), true);
		return;
	}
	std::vector<TColor32> zero(size_t(mSurfaceWidth) * mSurfaceHeight);
	Upload(0, 0, int32_t(mSurfaceWidth), int32_t(mSurfaceHeight), zero.data(), 0);
}

// The answer is kept in sFillRectIsBuggy until ResetFillRectIsBuggy; without a renderer name it is
// no. Names must match in full and in case.
bool TGLTextureData::FillRectIsBuggy()
{
	if (sFillRectIsBuggy < 0) {
		sFillRectIsBuggy = 0;
		auto const* renderer = reinterpret_cast<char const*>(glGetString(GL_RENDERER));
		std::string names = TPlatform::GetConfig("fillrect_buggy_renderers").c_str();
		if (renderer && !names.empty()) {
			size_t start = 0;
			// Walks the pieces between semicolons. For "A;;B" start takes 0, 2 and 3; the piece at
			// 2 is empty and skipped, and start 5 ends the loop.
			while (start <= names.size()) {
				size_t end = names.find(';', start);
				if (end == std::string::npos)
					end = names.size();
				if (end > start && names.compare(start, end - start, renderer) == 0)
					sFillRectIsBuggy = 1;
				start = end + 1;
			}
		}
	}
	return sFillRectIsBuggy == 1;
}

void TGLTextureData::ResetFillRectIsBuggy()
{
	sFillRectIsBuggy = -1;
}

void TGLTextureData::ProcessColor()
{
	if (mColorKeyed)
		return;
	// Set before the lock, so the key is applied at most once.
	mColorKeyed = true;
	// Must precede Unlock, which would otherwise set the image's alpha to 255 and undo the keying.
	mFlags |= kAlpha;
	TColor32* pixels = nullptr;
	uint32_t pitch = 0;
	if (!Lock(&pixels, &pitch))
		return;
	ApplyColorKey(pixels, size_t(mSurfaceWidth) * mSurfaceHeight);
	Unlock();
}

// A null source means the whole image and a null destination the screen. An empty rectangle, or a
// destination whose data is not a TGLTextureData, copies nothing.
void TGLTextureData::CopyPixels(int32_t x, int32_t y, TRect const* source,
                                std::shared_ptr<TTexture> destination)
{
	TRect rect = source ? *source : TRect(0, 0, int32_t(mWidth), int32_t(mHeight));
	if (rect.right <= rect.left || rect.bottom <= rect.top)
		return;
	auto* target = destination ? dynamic_cast<TGLTextureData*>(destination->GetData()) : nullptr;
	if (destination && !target)
		return;
	if (target && target->mPixels)
		return; // nothing is copied into memory surfaces
	if (!target) {
		if (mPixels)
			DrawSFB(x, y, rect);
		else
			Draw(x, y, rect);
	} else if (mPixels) {
		DrawSV(x, y, rect, target);
	} else {
		DrawVV(x, y, rect, target);
	}
}

void TGLTextureData::CopyPixels(int32_t x, int32_t y)
{
	CopyPixels(x, y, nullptr, nullptr);
}

void TGLTextureData::Draw(int32_t x, int32_t y, TRect const& source)
{
	if (TGLDisplayHandler* handler = TGLDisplayHandler::GetInstance())
		handler->DrawSurface(this, float(x), float(y), &source);
}

void TGLTextureData::DrawSFB(int32_t x, int32_t y, TRect const& source)
{
	// A memory surface reaches the screen through a temporary texture of the rectangle.
	TRect const cut = ClipToSurface(source, mWidth, mHeight);
	if (cut.IsEmpty())
		return;
	size_t const w = size_t(cut.right - cut.left);
	std::vector<TColor32> part(w * size_t(cut.bottom - cut.top));
	for (int32_t row = cut.top; row < cut.bottom; ++row)
		std::copy_n(mPixels.get() + size_t(row) * mSurfaceWidth + size_t(cut.left), w,
		            part.begin() + std::ptrdiff_t(size_t(row - cut.top) * w));
	TGLPlainSurface surface(uint32_t(w), uint32_t(cut.bottom - cut.top), true, part.data());
	// The target moves by as much as clipping cut off: a source left of -4 is cut to 0, so x 10
	// becomes 14.
	if (TGLDisplayHandler* handler = TGLDisplayHandler::GetInstance())
		handler->DrawSurface(&surface, float(x + (cut.left - source.left)),
		                     float(y + (cut.top - source.top)));
}

void TGLTextureData::DrawSV(int32_t x, int32_t y, TRect const& source, TGLTextureData* destination)
{
	// Clipped to the destination's image size, so its spare texels are not written.
	TSurfaceCopy const copy = ClipCopy(x, y, source, destination->mWidth, destination->mHeight);
	if (copy.IsEmpty() || !copy.SourceWithin(mSurfaceWidth, mSurfaceHeight))
		return;
	glBindTexture(GL_TEXTURE_2D, destination->mTextureId);
	// These filters belong to the destination texture and stay nearest after the copy.
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
	destination->Upload(copy, mPixels.get(), mSurfaceWidth);
}

void TGLTextureData::DrawVV(int32_t x, int32_t y, TRect const& source, TGLTextureData* destination)
{
	// Read back this surface and upload the rectangle: the texels a copy through an
	// auxiliary buffer would give.
	TColor32* pixels = nullptr;
	uint32_t pitch = 0;
	// A copy onto the same texture is skipped. The lock needs no Unlock, since the buffer is only
	// read and this texture does not change.
	if (destination == this || !Lock(&pixels, &pitch))
		return;
	TSurfaceCopy const copy =
		ClipCopy(x, y, source, destination->mSurfaceWidth, destination->mSurfaceHeight);
	if (copy.IsEmpty() || !copy.SourceWithin(mSurfaceWidth, mSurfaceHeight))
		return;
	destination->Upload(copy, pixels, pitch);
}
