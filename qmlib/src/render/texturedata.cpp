/*
 * Holds what the pixel surfaces share: the factory that makes them, the cache keys, the name
 * options and the image loading. LoadFile splits the options off the name, tries missing
 * extensions by calling itself, and hands over to LoadResolved once the files exist. That decodes
 * picture and mask, settles alpha and surface size, packs the rows and passes them to the back
 * end's CreateSurface and FillSurface. mFlags carries the choices from step to step.
 */
#include "render/texturedata.h"

#include "base/debug.h"
#include "files/file.h"
#include "render/imagefile.h"
#include "render/memorytexturedata.h"
#include "app/platform.h"
#include "render/renderer.h"

#include <cstring>
#include <string>

namespace {

TTextureData::TFactory sFactory = nullptr;

bool Contains(str const& text, char const* what)
{
	return text.find(str(what)) != str::kNotFound;
}

enum EDecoder { kPng, kJpeg, kJp2 };

// Each buffer goes back to the library that decoded it, so the decoder has to be remembered along
// with the pixels.
void FreeImage(EDecoder decoder, unsigned char* pixels)
{
	switch (decoder) {
	case kPng: EzPngFreeImage(pixels); break;
	case kJpeg: EzJpegFreeImage(pixels); break;
	case kJp2: EzJp2FreeImage(pixels); break;
	}
}

} // namespace

void TTextureData::SetFactory(TFactory factory)
{
	sFactory = factory;
}

std::unique_ptr<TTextureData> TTextureData::New()
{
	if (sFactory)
		return sFactory();
	return std::make_unique<TMemoryTextureData>();
}

TColor32 TTextureData::FillTexel(TColor const& color) const
{
	TColor c = color;
	if (!(mFlags & kAlpha))
		c.a = 1.0f;
	return TColor32(c);
}

void TTextureData::ApplyColorKey(TColor32* texels, size_t count)
{
	for (size_t i = 0; i < count; ++i) {
		TColor32& texel = texels[i];
		// Must not run twice over the same texels: a keyed texel is black after the first pass, no
		// longer matches, and would be made opaque by the second.
		if (texel.Red() == 255 && texel.Green() == 0 && texel.Blue() == 255)
			texel = TColor32();
		else
			texel.SetAlpha(255);
	}
}

bool TTextureData::SquareOnly() const
{
	// Needs a live renderer; LoadResolved does not ask for simple textures.
	return TRenderer::GetInstance()->GetTextureSquareFlag();
}

str TTextureData::TextureHandle(str name, bool alpha, bool mipmap, bool simple)
{
	// With alpha and mipmap, "ui\a.png" becomes "ui/a.png:a:m:tex".
	str key = name;
	key.replace("\\", "/", str::kReplaceAll);
	if (alpha)
		key = key + ":a";
	if (mipmap)
		key = key + ":m";
	if (simple)
		key = key + ":s";
	return key + ":tex";
}

str TTextureData::TextureHandle(str colour, str alpha, bool mipmap, bool simple)
{
	str key = colour + ":" + alpha;
	if (mipmap)
		key = key + ":m";
	if (simple)
		key = key + ":s";
	return key + ":tex";
}

uint8_t TTextureData::ApplyOptions(str options, uint8_t flags)
{
	if (Contains(options, "slow"))
		flags |= kSimple | kSlow;
	if (Contains(options, "simple"))
		flags |= kSimple;
	// Clears kAlphaFromFile as well, or LoadResolved could take the alpha away again for a file
	// without any.
	if (Contains(options, "alpha"))
		flags = uint8_t((flags | kAlpha) & ~kAlphaFromFile);
	if (Contains(options, "mipmap"))
		flags |= kMipMap;
	return flags;
}

void TTextureData::SurfaceSize(uint32_t w, uint32_t h, bool squareOnly, uint32_t* sw, uint32_t* sh)
{
	// v & (v - 1) drops the lowest set bit: 64 & 63 is 0, while 100 & 99 leaves 96. An image of
	// 100 x 30 thus gets 128 x 32, or 128 x 128 with squareOnly.
	auto isPow2 = [](uint32_t v) { return v != 0 && (v & (v - 1)) == 0; };
	if (squareOnly) {
		uint32_t side;
		if (w == h && isPow2(w))
			side = w;
		else {
			uint32_t pw = ImagePowerOfTwo(w);
			uint32_t ph = ImagePowerOfTwo(h);
			side = pw > ph ? pw : ph;
		}
		*sw = side;
		*sh = side;
		return;
	}
	*sw = (w == 0 || isPow2(w)) ? w : ImagePowerOfTwo(w);
	*sh = (h == 0 || isPow2(h)) ? h : ImagePowerOfTwo(h);
}

bool TTextureData::LoadFile(char const* name, char const* mask)
{
	str full(name);
	str n = full;
	str m(mask);
	str options;
	// The options keep their "?", so they can be put back behind an extension: "ui/a?slow" is
	// retried as "ui/a.png?slow".
	uint32_t question = full.find('?', str::kReverse);
	if (question != str::kNotFound) {
		options = full.substr(question);
		n = full.substr(0, int32_t(question));
		mFlags = ApplyOptions(options, mFlags);
	}

	// A name without an extension tries PNG, JPEG, then JPEG-2000.
	if (!TFile::Exists(n)) {
		// This also ends the recursion: a retried name has an extension, so it either exists or
		// fails here.
		if (Contains(n, ".png") || Contains(n, ".jpg") || Contains(n, ".jp2"))
			return false;
		for (char const* ext : {".png", ".jpg", ".jp2"}) {
			str attempt = n + ext + options;
			if (LoadFile(attempt.c_str(), m.c_str()))
				return true;
		}
		return false;
	}
	// A mask without an extension tries JPEG, then PNG.
	if (m.length() > 0 && !TFile::Exists(m)) {
		if (Contains(m, ".png") || Contains(m, ".jpg"))
			return false;
		str withOptions = n + options;
		str jpg = m + ".jpg";
		if (LoadFile(withOptions.c_str(), jpg.c_str()))
			return true;
		str png = m + ".png";
		return LoadFile(withOptions.c_str(), png.c_str());
	}
	// full is the name of this call, so after a retry mName holds the name with its extension and
	// options, not the one first asked for.
	return LoadResolved(n, m, options, full);
}

bool TTextureData::LoadResolved(str file, str mask, str /*options*/, str fullName)
{
	// Large images are refused from their headers unless the texture is slow.
	int32_t maxSide = (mFlags & kSlow) ? kAbsoluteMaxSide : kMaxImageSide;
	unsigned char* pixels = nullptr;
	int width = 0, height = 0, side = 0, alpha = 0;
	EDecoder decoder;
	bool decoded = false;
	std::string problem;
	if (Contains(file, ".png")) {
		decoder = kPng;
		unsigned long background = 0;
		decoded = EzPngLoadImage(file.c_str(), &pixels, &width, &height, &side, &background, &alpha,
		                         maxSide, &problem);
	} else if (Contains(file, ".jpg")) {
		decoder = kJpeg;
		// For "a.jpg" the companion is "a.mask.png"; when it exists it replaces a mask given by
		// the caller.
		if (TPlatform::GetConfig(TPlatform::kAutoMergeMask).to_int() != 0) {
			uint32_t dot = file.find(str(".jpg"), str::kReverse);
			str companion = file.substr(0, int32_t(dot)) + ".mask.png";
			if (TFile::Exists(companion)) {
				mFlags = uint8_t((mFlags | kAlpha) & ~kAlphaFromFile);
				mask = companion;
			}
		}
		decoded = EzJpegLoadImage(file.c_str(), &pixels, &width, &height, &side, maxSide, &problem);
	} else if (Contains(file, ".jp2")) {
		decoder = kJp2;
		decoded = EzJp2LoadImage(file.c_str(), &pixels, &width, &height, &side, &alpha, maxSide,
		                         &problem);
	} else {
		WriteDbgError("Image %s could not be read: not a PNG, JPEG or JPEG 2000 file name",
			file.c_str());
		return false;
	}
	// One line per damaged file: an error when it gave no picture, a warning when it gave
	// part of one.
	if (!decoded) {
		WriteDbgError("Image %s could not be read: %s", file.c_str(), problem.c_str());
		return false;
	}
	if (!problem.empty())
		WriteDbgWarning("Image %s is damaged (%s); the part that could be read is shown",
			file.c_str(), problem.c_str());
	// The JPEG loader reports no alpha, so the variable is still 0 there and testing it would
	// clear kAlpha.
	if (decoder != kJpeg && (mFlags & kAlphaFromFile))
		mFlags = alpha ? uint8_t(mFlags | kAlpha) : uint8_t(mFlags & ~kAlpha);

	// The mask's red channel becomes the alpha of every texel, padding included, when its
	// square buffer has the same side; otherwise it is ignored.
	if (mask.length() > 0) {
		unsigned char* maskPixels = nullptr;
		int mw = 0, mh = 0, mside = 0;
		bool isMask = true;
		bool maskDecoded = false;
		EDecoder maskDecoder = kPng;
		std::string maskProblem;
		if (Contains(mask, ".png")) {
			maskDecoded = EzPngLoadImage(mask.c_str(), &maskPixels, &mw, &mh, &mside, nullptr,
			                             nullptr, maxSide, &maskProblem);
		} else if (Contains(mask, ".jpg")) {
			maskDecoder = kJpeg;
			maskDecoded = EzJpegLoadImage(mask.c_str(), &maskPixels, &mw, &mh, &mside, maxSide,
			                              &maskProblem);
		} else {
			isMask = false;
		}
		if (isMask) {
			if (!maskDecoded) {
				WriteDbgError("Image mask %s could not be read: %s", mask.c_str(),
					maskProblem.c_str());
				// The picture is already decoded, so each failure from here on has to free it
				// before returning.
				FreeImage(decoder, pixels);
				return false;
			}
			if (!maskProblem.empty())
				WriteDbgWarning("Image mask %s is damaged (%s); the part that could be read is "
					"used", mask.c_str(), maskProblem.c_str());
			if (mside == side) {
				size_t count = size_t(side) * size_t(side);
				for (size_t i = 0; i < count; ++i)
					pixels[i * 4u + 3u] = maskPixels[i * 4u + 2u];
			}
			FreeImage(maskDecoder, maskPixels);
		}
	}

	uint32_t sw, sh;
	uint32_t p = uint32_t(side);
	if (!(mFlags & kSimple) && SquareOnly()) {
		sw = p;
		sh = p;
	} else {
		sw = ImagePowerOfTwo(uint32_t(width));
		sh = ImagePowerOfTwo(uint32_t(height));
	}
	// Tested again on the surface, since rounding a side up can pass a limit that the image itself
	// kept.
	if ((sw > uint32_t(kMaxImageSide) || sh > uint32_t(kMaxImageSide)) && !(mFlags & kSlow)) {
		FreeImage(decoder, pixels);
		return false;
	}
	// Narrower surfaces take the rows closer together, in place.
	if (p > sw && sh > 1) {
		auto* texels = reinterpret_cast<TColor32*>(pixels);
		// Row 0 is in place already. Going downwards is essential: row i ends at (i + 1) * sw,
		// never past (i + 1) * p where the next unmoved row starts. With p = 256 and sw = 64, row
		// 1 moves from texel 256 to 64.
		for (uint32_t i = 1; i < sh; ++i)
			std::memmove(texels + size_t(i) * sw, texels + size_t(i) * p, size_t(sw) * 4u);
	}
	mName = fullName;
	mMaskName = mask;
	bool created = CreateSurface(sw, sh, false);
	// Set after CreateSurface, which was given the surface size, so that mWidth and mHeight end up
	// as the image's own. An image of 100 x 50 on 128 x 64 gets paddings 14 and 7.
	mPadX = int32_t((sw - uint32_t(width)) / 2);
	mPadY = int32_t((sh - uint32_t(height)) / 2);
	mWidth = uint32_t(width);
	mHeight = uint32_t(height);
	if (!created) {
		FreeImage(decoder, pixels);
		return false;
	}
	// The buffer is freed right afterwards, so a back end has to copy the texels it keeps.
	FillSurface(sw, sh, reinterpret_cast<TColor32*>(pixels));
	FreeImage(decoder, pixels);
	return true;
}
