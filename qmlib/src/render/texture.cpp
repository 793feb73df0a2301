/*
 * Turns image names into shared textures and draws, copies or locks them, while the pixels stay in
 * the TTextureData each texture owns. The named getters differ in cache key and flags and meet in
 * one helper, which goes through the asset manager when there is one. Created textures are
 * registered under their own address, and the destructor takes that entry out again. A sprite draw
 * builds a quad, may drop it against the clipping rectangle and passes it to the renderer.
 */
#include "render/texture.h"

#include "files/assetmanager.h"
#include "app/platform.h"
#include "render/renderer.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>

TDrawSpec::TDrawSpec(TVec2 const& position, float alpha, float scale, uint32_t flags)
	: mAlpha(alpha), mFlags(flags)
{
	if (scale != 1.0f)
		mMatrix.Scale(scale);
	// Written after the scaling, so the scale does not reach the position.
	mMatrix(2, 0) = position.x;
	mMatrix(2, 1) = position.y;
	mMatrix(2, 2) = 1.0f;
}

namespace {

// The "get" pattern for images: a live texture under the key, else a new one registered at
// once and loaded with the flags set by setFlags. Without an asset manager nothing is cached.
template <class TSetFlags>
std::shared_ptr<TTexture> GetTexture(str key, TSetFlags setFlags, str name, str mask)
{
	auto create = [] { return std::make_shared<TTexture>(); };
	auto load = [&](TTexture& texture) {
		TTextureData* data = texture.GetData();
		if (!data)
			return false;
		// Set before the load: LoadFile reads the flags for the size limit and the alpha choice,
		// and applies the options in the name on top of them.
		data->mFlags = setFlags(data->mFlags);
		return data->LoadFile(name.c_str(), mask.length() > 0 ? mask.c_str() : nullptr);
	};
	if (TAssetManager* manager = TAssetManager::GetInstance())
		return manager->GetOrCreate<TTexture>(key, create, load);
	std::shared_ptr<TTexture> texture = create();
	return load(*texture) ? texture : nullptr;
}

} // namespace

std::shared_ptr<TTexture> TTexture::Get(str name, uint32_t flags)
{
	str key = TTextureData::TextureHandle(name, (flags & 2) != 0, (flags & 1) != 0, false);
	// Flag 2 wins over 4. With neither, kAlphaFromFile leaves the choice to LoadResolved, which
	// sets or clears kAlpha from what the PNG or JPEG 2000 decoder reports.
	auto setFlags = [flags](uint8_t f) {
		if (flags & 2)
			f |= TTextureData::kAlpha;
		else if (flags & 4)
			f &= uint8_t(~TTextureData::kAlpha);
		else
			f |= TTextureData::kAlphaFromFile;
		if (flags & 1)
			f |= TTextureData::kMipMap;
		else
			f &= uint8_t(~TTextureData::kMipMap);
		return f;
	};
	return GetTexture(key, setFlags, name, str());
}

std::shared_ptr<TTexture> TTexture::GetMerged(str colour, str alpha, uint32_t flags)
{
	str key = TTextureData::TextureHandle(colour, alpha, (flags & 1) != 0, false);
	auto setFlags = [flags](uint8_t f) {
		f |= TTextureData::kAlpha;
		if (flags & 1)
			f |= TTextureData::kMipMap;
		return f;
	};
	return GetTexture(key, setFlags, colour, alpha);
}

std::shared_ptr<TTexture> TTexture::GetSimple(str name)
{
	str key = TTextureData::TextureHandle(name, false, false, true);
	auto setFlags = [](uint8_t f) {
		return uint8_t(f | TTextureData::kSimple | TTextureData::kAlphaFromFile);
	};
	return GetTexture(key, setFlags, name, str());
}

str TTexture::RenderTargetKey(TTexture const* texture)
{
	// The whole pointer-sized value, so that no two live textures share a key.
	return str::getFormatted("%" PRIxPTR ":tex:r", reinterpret_cast<uintptr_t>(texture));
}

std::shared_ptr<TTexture> TTexture::Create(uint32_t width, uint32_t height, bool alpha)
{
	auto texture = std::make_shared<TTexture>();
	// The key holds the object's address, so the texture has to exist first. It gets no name here,
	// and the destructor goes by that.
	if (TAssetManager* manager = TAssetManager::GetInstance())
		manager->AddAsset(RenderTargetKey(texture.get()), texture);
	TTextureData* data = texture->GetData();
	if (!data)
		return nullptr;
	if (alpha)
		data->mFlags |= TTextureData::kAlpha;
	else
		data->mFlags &= uint8_t(~TTextureData::kAlpha);
	if (!data->CreateSurface(width, height, true))
		return nullptr;
	return texture;
}

TTexture::TTexture() : mData(TTextureData::New())
{
}

TTexture::~TTexture()
{
	// LoadResolved names the images it loads, so an empty name points to an address key. The entry
	// has to go now, as a later texture may get the same address.
	if (mData && mData->mName.length() == 0) {
		if (TAssetManager* manager = TAssetManager::GetInstance())
			manager->RemoveAsset(RenderTargetKey(this));
	}
	mData.reset();
}

uint64_t TTexture::NextContentSerial()
{
	static std::atomic<uint64_t> next{1};
	// Relaxed order is enough: callers need distinct numbers, and no other data is published
	// through the counter.
	return next.fetch_add(1, std::memory_order_relaxed);
}

void TTexture::Release()
{
	ContentChanged();
	if (mData)
		mData->Release();
}

void TTexture::Restore()
{
	ContentChanged();
	if (mData)
		mData->Restore();
}

uint32_t TTexture::GetWidth() const
{
	return mData ? mData->mWidth : 0;
}

uint32_t TTexture::GetHeight() const
{
	return mData ? mData->mHeight : 0;
}

std::pair<uint32_t, uint32_t> TTexture::GetInternalSize() const
{
	if (!mData)
		return {0, 0};
	// Halving the padding drops an odd texel, and rounding up to even brings it back: 101 wide on
	// a surface of 128 has mPadX 13, and 101 + 26 + 1 = 128. With 100 and 14 the sum 129 is cut to
	// 128.
	uint32_t w = uint32_t(int64_t(mData->mWidth) + 2 * int64_t(mData->mPadX) + 1) & ~1u;
	uint32_t h = uint32_t(int64_t(mData->mHeight) + 2 * int64_t(mData->mPadY) + 1) & ~1u;
	return {w, h};
}

bool TTexture::Lock(TColor32** pixels, uint32_t* pitch)
{
	if (!mData || !pixels || !pitch)
		return false;
	return mData->Lock(pixels, pitch);
}

void TTexture::Unlock()
{
	// Writes through the locked pointer go unnoticed, so an unlock counts as a change even when
	// the pixels were only read.
	ContentChanged();
	if (mData)
		mData->Unlock();
}

bool TTexture::Lock(uint8_t** pixels, int32_t* width, int32_t* height, int32_t* pitchPixels)
{
	TColor32* texels = nullptr;
	uint32_t pitch = 0;
	if (!pixels || !width || !height || !pitchPixels || !Lock(&texels, &pitch) || !texels)
		return false;
	*pixels = reinterpret_cast<uint8_t*>(texels);
	*width = int32_t(std::min<uint32_t>(GetWidth(), INT32_MAX));
	*height = int32_t(std::min<uint32_t>(GetHeight(), INT32_MAX));
	*pitchPixels = int32_t(std::min<uint32_t>(pitch, INT32_MAX));
	return true;
}

void TTexture::GetSpriteQuad(TDrawSpec const& spec, TVec2 corners[4], TVec2 uv[2]) const
{
	TRect src = (spec.mFlags & TDrawSpec::kSourceRect)
	                ? spec.mSourceRect
	                : TRect(0, 0, int32_t(GetWidth()), int32_t(GetHeight()));
	float w = float(src.right - src.left);
	float h = float(src.bottom - src.top);
	TVec2 c = (spec.mFlags & TDrawSpec::kUseOrigin)
	              ? -spec.mOrigin
	              : TVec2(float(src.left - src.right) * 0.5f, float(src.top - src.bottom) * 0.5f);
	corners[0] = c;
	corners[1] = TVec2(c.x + w, c.y);
	corners[2] = TVec2(c.x + w, c.y + h);
	corners[3] = TVec2(c.x, c.y + h);
	// Mirroring swaps corner positions and leaves the texture coordinates alone, so the image
	// flips within the same box, also with an off-centre origin.
	if (spec.mFlags & TDrawSpec::kMirrorY) {
		std::swap(corners[0].y, corners[2].y);
		std::swap(corners[1].y, corners[3].y);
	}
	if (spec.mFlags & TDrawSpec::kMirrorX) {
		std::swap(corners[0].x, corners[1].x);
		std::swap(corners[2].x, corners[3].x);
	}
	// Coordinates are fractions of the surface, not of the image: 100 texels on a surface 128 wide
	// end at 0.78125. Without a surface, 1 avoids a division by zero.
	float sw = mData && mData->mSurfaceWidth ? float(mData->mSurfaceWidth) : 1.0f;
	float sh = mData && mData->mSurfaceHeight ? float(mData->mSurfaceHeight) : 1.0f;
	uv[0] = TVec2(float(src.left) / sw, float(src.top) / sh);
	uv[1] = TVec2(float(src.right) / sw, float(src.bottom) / sh);
}

void TTexture::DrawSprite(TDrawSpec const& spec)
{
	TRenderer* renderer = TRenderer::GetInstance();
	if (!mData || !renderer->In2d() || IsSimple())
		return;
	TVec2 corners[4];
	TVec2 uv[2];
	GetSpriteQuad(spec, corners, uv);
	TTransformedLitVert quad[4];
	CreateVertsFromRect(TVec2(0, 0), quad, corners, uv, spec.mMatrix, spec.mAlpha, spec.mColor);

	if (TPlatform::GetConfig(TPlatform::kSoftwareTextureCulling).to_int() != 0) {
		TURect clip = renderer->GetClippingRectangle();
		if (clip.right > clip.left) {
			TRect viewport;
			renderer->GetViewport(&viewport);
			// Moves the clip into viewport coordinates: clip left 100 with viewport left 20 gives
			// 80.
			float cl = float(int64_t(clip.left) - viewport.left);
			float ct = float(int64_t(clip.top) - viewport.top);
			float cr = float(int64_t(clip.right) - viewport.left);
			float cb = float(int64_t(clip.bottom) - viewport.top);
			float l = corners[0].x, r = corners[0].x, t = corners[0].y, b = corners[0].y;
			for (int i = 1; i < 4; ++i) {
				l = std::min(l, corners[i].x);
				r = std::max(r, corners[i].x);
				t = std::min(t, corners[i].y);
				b = std::max(b, corners[i].y);
			}
			if (l > cr || cl > r || t > cb || ct > b)
				return;
		}
	}
	// shared_from_this needs a shared_ptr that owns the texture, as the getters and Create return.
	renderer->SetTexture(std::static_pointer_cast<TTexture>(shared_from_this()));
	if (spec.mBlendMode != -1)
		renderer->SetBlendMode(TRenderer::EBlendMode(spec.mBlendMode));
	TVertexSet set(quad, 4);
	renderer->DrawVertices(TRenderer::kTriangleFan, set);
}

void TTexture::DrawSprite(float x, float y, float alpha, float scale, float rotation,
                          uint32_t flags)
{
	if (!mData || !TRenderer::GetInstance()->In2d())
		return;
	// This form has no origin or source rectangle to pass on: kUseOrigin puts the top-left corner
	// at (x, y), and kSourceRect would leave an empty quad.
	TDrawSpec spec(TVec2(x, y), alpha, scale, flags);
	spec.mMatrix.Rotate(rotation);
	DrawSprite(spec);
}

void TTexture::CopyPixels(int32_t x, int32_t y, TRect const* source,
                          std::shared_ptr<TTexture> destination)
{
	if (!mData || TRenderer::GetInstance()->InDraw())
		return;
	if (destination)
		destination->ContentChanged();
	if (!source) {
		mData->CopyPixels(x, y, nullptr, std::move(destination));
		return;
	}
	// Clamping does not move x and y: a source starting at -10 and copied to x = 50 puts image
	// column 0 at 50, not 60. A source wholly outside the image comes out with right <= left or
	// bottom <= top.
	TRect clamped = *source;
	clamped.left = std::max(clamped.left, 0);
	clamped.top = std::max(clamped.top, 0);
	clamped.right = int32_t(std::min<int64_t>(clamped.right, mData->mWidth));
	clamped.bottom = int32_t(std::min<int64_t>(clamped.bottom, mData->mHeight));
	mData->CopyPixels(x, y, &clamped, std::move(destination));
}
