#include "render/renderer.h"
#include "render/texture.h"
#include "render/vertexset.h"

#include "app/platform.h"
#include "render/recordingrenderer.h"
#include "render/renderbackend.h"
#include "base/debug.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void (*gPostDrawFunc)() = nullptr;

std::unique_ptr<TRenderer> TRenderer::sInstance;
TRenderer::TBackEndFactory TRenderer::sFactory = nullptr;
TRenderer::TOverlayTextOps const* TRenderer::sOverlayTextOps = nullptr;
TRenderer::TScreenRectSource TRenderer::sScreenRectSource = nullptr;
TRenderer::TScreenInvalidator TRenderer::sScreenInvalidator = nullptr;

TRenderer* TRenderer::GetInstance()
{
	if (!sInstance) {
		std::unique_ptr<TRenderBackEnd> backEnd;
		if (sFactory)
			backEnd = sFactory();
		if (!backEnd) {
			WriteDbgWarning("TRenderer: no drawing back end installed; drawing is only recorded");
			backEnd = std::make_unique<TRecordingRenderer>();
		}
		sInstance.reset(new TRenderer(std::move(backEnd)));
	}
	return sInstance.get();
}

void TRenderer::DeleteInstance()
{
	sInstance.reset();
}

TRenderer* TRenderer::CreateInstance(std::unique_ptr<TRenderBackEnd> backEnd)
{
	DeleteInstance();
	sInstance.reset(new TRenderer(std::move(backEnd)));
	return sInstance.get();
}

TRenderer* TRenderer::ReplaceInstance(std::unique_ptr<TRenderBackEnd> backEnd)
{
	std::vector<std::pair<str, str>> options;
	if (sInstance)
		options = std::move(sInstance->mOptions);
	TRenderer* renderer = CreateInstance(std::move(backEnd));
	for (auto const& [name, value] : options)
		renderer->SetOption(name, value);
	return renderer;
}

void TRenderer::SetBackEndFactory(TBackEndFactory factory)
{
	sFactory = factory;
}

void TRenderer::SetOverlayTextOps(TOverlayTextOps const* ops)
{
	sOverlayTextOps = ops;
}

void TRenderer::SetScreenRectSource(TScreenRectSource source)
{
	sScreenRectSource = source;
}

void TRenderer::SetScreenInvalidator(TScreenInvalidator invalidator)
{
	sScreenInvalidator = invalidator;
}

void TRenderer::InvalidateScreen()
{
	if (sScreenInvalidator)
		sScreenInvalidator();
}

void TRenderer::TOverlayTextDeleter::operator()(TTextGraphic* text) const
{
	if (sOverlayTextOps)
		sOverlayTextOps->destroy(text);
}

TRenderer::TRenderer(std::unique_ptr<TRenderBackEnd> backEnd) : mBackEnd(std::move(backEnd))
{
}

TRenderer::~TRenderer()
{
	mBackEnd.reset();
	mOverlayText.reset();
	mClipStack.clear();
	mCaptureTexture.reset();
	mTexture.reset();
}

namespace {

constexpr uint64_t kHashSeed = 0xcbf29ce484222325ull;
constexpr uint64_t kHashPrime = 0x100000001b3ull;

} // namespace

void TRenderer::Fold(void const* bytes, size_t count)
{
	auto const* p = static_cast<unsigned char const*>(bytes);
	uint64_t h = mFrameHash;
	for (; count >= 8; p += 8, count -= 8) {
		uint64_t word;
		std::memcpy(&word, p, 8);
		h = (h ^ word) * kHashPrime;
		h ^= h >> 29;
	}
	for (; count > 0; ++p, --count)
		h = (h ^ *p) * kHashPrime;
	mFrameHash = h;
}

namespace {

uint64_t HashBytes(uint64_t h, void const* bytes, size_t count)
{
	auto const* p = static_cast<unsigned char const*>(bytes);
	for (; count >= 8; p += 8, count -= 8) {
		uint64_t word;
		std::memcpy(&word, p, 8);
		h = (h ^ word) * kHashPrime;
		h ^= h >> 29;
	}
	for (; count > 0; ++p, --count)
		h = (h ^ *p) * kHashPrime;
	return h;
}

uint64_t HashValue(uint64_t h, uint64_t value)
{
	return HashBytes(h, &value, sizeof value);
}

void Unite(TRect& into, bool& any, TRect const& box)
{
	if (box.IsEmpty())
		return;
	if (!any) {
		into = box;
		any = true;
		return;
	}
	into.left = std::min(into.left, box.left);
	into.top = std::min(into.top, box.top);
	into.right = std::max(into.right, box.right);
	into.bottom = std::max(into.bottom, box.bottom);
}

} // namespace

bool TRenderer::BeginDraw(bool keepPrevious)
{
	mInDraw = mBackEnd->BeginDraw(keepPrevious);
	mFrameHash = kHashSeed;
	mItems.clear();
	mItemsUnsure = false;
	mOverlay = mBackEnd->GetOverlayRect(&mOverlayRect);
	// A frame drawn over the previous one shows both.
	if (keepPrevious) {
		mShownValid = false;
		mItemsUnsure = true;
	}
	return mInDraw;
}

void TRenderer::BeginProbe()
{
	if (mInDraw || mInRenderTarget || mProbing) {
		mProbeUnsure = true;
		return;
	}
	mProbing = true;
	mProbeUnsure = false;
	mFrameHash = kHashSeed;
	mProbeClipStack = mClipStack;
	mProbeTexture = mTexture;
	mProbeViewports.clear();
	mItems.clear();
	mItemsUnsure = false;
	mOverlay = mBackEnd->GetOverlayRect(&mOverlayRect);
}

bool TRenderer::EndProbe()
{
	if (!mProbing)
		return false;
	mProbing = false;
	if (mIn2d) {
		mIn2d = false;
		mProbeUnsure = true;
	}
	mClipStack.swap(mProbeClipStack);
	mProbeClipStack.clear();
	mTexture = std::move(mProbeTexture);
	mProbeTexture.reset();
	if (!mProbeViewports.empty())
		mProbeUnsure = true;
	mProbeViewports.clear();
	bool const unchanged = !mProbeUnsure && mShownValid && mFrameHash == mShownHash;
	mChangedValid = false;
	if (!unchanged)
		ComputeChangedRect();
	return unchanged;
}

void TRenderer::ComputeChangedRect()
{
	if (mProbeUnsure || !mShownValid || !mShownItemsValid || mItemsUnsure)
		return;
	// Draws are matched by their place in the frame: a draw that changed, or one that
	// appeared or went, counts where it was and where it is. Everything else drew the same
	// pixels, so redrawing the union of those places redraws every pixel that differs.
	bool any = false;
	TRect changed;
	std::vector<TRect>& areas = mChangedAreas;
	areas.clear();
	auto add = [&](TRect const& box) {
		if (box.IsEmpty())
			return;
		Unite(changed, any, box);
		areas.push_back(box);
	};
	size_t const count = std::max(mItems.size(), mShownItems.size());
	for (size_t i = 0; i < count; ++i) {
		bool const shown = i < mShownItems.size();
		bool const now = i < mItems.size();
		if (shown && now && mShownItems[i].hash == mItems[i].hash &&
		    mShownItems[i].box == mItems[i].box)
			continue;
		if (shown)
			add(mShownItems[i].box);
		if (now)
			add(mItems[i].box);
	}
	if (mOverlay != mShownOverlay || (mOverlay && !(mOverlayRect == mShownOverlayRect))) {
		if (mShownOverlay)
			add(mShownOverlayRect);
		if (mOverlay)
			add(mOverlayRect);
	}
	// A change that touches no pixel (a state change alone) leaves nothing to limit to.
	if (!any)
		return;
	mChanged = changed;
	mChangedValid = true;
	// The pointer is drawn once, at the end of the frame, within the last limit only: a
	// frame that shows it is drawn as one area.
	if (mOverlay) {
		areas.assign(1, changed);
		return;
	}
	// Areas that touch or lie close together become one; then the pair whose union adds the
	// least becomes one until few are left.
	auto area = [](TRect const& r) { return int64_t(r.right - r.left) * int64_t(r.bottom - r.top); };
	auto united = [](TRect a, TRect const& b) {
		bool any = true;
		Unite(a, any, b);
		return a;
	};
	// The areas stay in their order as a list over their places, so that taking one out does
	// not move the rest: a frame whose every draw moved has a thousand areas or more.
	constexpr int32_t kNear = 16;
	size_t const end = areas.size();
	std::vector<size_t> next(end);
	for (size_t k = 0; k < end; ++k)
		next[k] = k + 1;
	for (bool merged = true; merged;) {
		merged = false;
		for (size_t i = 0; i != end && !merged; i = next[i])
			for (size_t before = i, j = next[i]; j != end; before = j, j = next[j]) {
				TRect const& a = areas[i];
				TRect const& b = areas[j];
				if (a.left - kNear < b.right && b.left - kNear < a.right && a.top - kNear < b.bottom &&
				    b.top - kNear < a.bottom) {
					areas[i] = united(a, b);
					next[before] = next[j];
					merged = true;
					break;
				}
			}
	}
	// The first area is never taken out: merges only take out areas after the one they grow.
	size_t kept = 0;
	for (size_t i = 0; i != end; i = next[i])
		areas[kept++] = areas[i];
	areas.resize(kept);
	while (areas.size() > kMaxChangedAreas) {
		size_t bestI = 0, bestJ = 1;
		int64_t best = INT64_MAX;
		for (size_t i = 0; i < areas.size(); ++i)
			for (size_t j = i + 1; j < areas.size(); ++j) {
				int64_t const growth = area(united(areas[i], areas[j])) - area(areas[i]) - area(areas[j]);
				if (growth < best) {
					best = growth;
					bestI = i;
					bestJ = j;
				}
			}
		areas[bestI] = united(areas[bestI], areas[bestJ]);
		areas.erase(areas.begin() + std::ptrdiff_t(bestJ));
	}
	// Areas that cover most of their union are drawn as that union: each area costs a walk
	// of the whole frame.
	int64_t sum = 0;
	for (TRect const& r : areas)
		sum += area(r);
	if (areas.size() > 1 && sum * 10 > area(changed) * 6)
		areas.assign(1, changed);
}

bool TRenderer::GetChangedAreas(std::vector<TRect>* areas) const
{
	if (!mChangedValid)
		return false;
	*areas = mChangedAreas;
	return true;
}

bool TRenderer::GetChangedRect(TRect* rect) const
{
	if (!mChangedValid)
		return false;
	*rect = mChanged;
	return true;
}

bool TRenderer::SetFrameLimit(TRect const* rect)
{
	if (!mInDraw || mInRenderTarget)
		return rect == nullptr;
	if (!mBackEnd->SetFrameLimit(rect))
		return false;
	mLimitOn = rect != nullptr;
	if (rect) {
		mLimit = *rect;
		// What this pass draws is the frame: an earlier pass drew the same.
		mItems.clear();
		mItemsUnsure = false;
		mFrameHash = kHashSeed;
	}
	return true;
}

bool TRenderer::OutsideLimit(TRect const& box) const
{
	return mLimitOn && !(box.left < mLimit.right && mLimit.left < box.right &&
	                     box.top < mLimit.bottom && mLimit.top < box.bottom);
}

void TRenderer::AddItem(uint64_t hash, TRect box)
{
	// Drawing into a texture is not part of the screen's frame.
	if (mInRenderTarget)
		return;
	// The state a draw is made in belongs to what it draws.
	hash = HashValue(hash, mTexture ? mTexture->GetContentSerial() : 0);
	hash = HashValue(hash, (uint64_t(uint32_t(mBlendMode)) << 32) | uint32_t(mCullMode));
	TURect const clip = GetClippingRectangle();
	hash = HashBytes(hash, &clip, sizeof clip);
	mItems.push_back(TDrawItem{hash, box});
}

void TRenderer::EndDraw(bool present)
{
	if (present && mInDraw && !mInRenderTarget) {
		mShownHash = mFrameHash;
		mShownValid = true;
		mShownItems.swap(mItems);
		mShownItemsValid = !mItemsUnsure;
		mShownOverlay = mOverlay;
		mShownOverlayRect = mOverlayRect;
	}
	mLimitOn = false;
	if (gPostDrawFunc)
		gPostDrawFunc();
	mBackEnd->EndDraw(present);
	RecordFrameTime();
	if (mOverlayOn)
		DrawOverlay();
	mInDraw = false;
	// The back end copies the finished frame into the armed capture texture here: one copy
	// per arming.
	mBackEnd->PostEndDraw(present);
	if (mCaptureTexture) {
		mCaptureTexture.reset();
		mBackEnd->SetCaptureTexture(nullptr);
	}
}

void TRenderer::DrawOverlay()
{
	if (!mOverlayText && sOverlayTextOps)
		mOverlayText.reset(sOverlayTextOps->create());
	auto config = [](char const* key) { return TPlatform::GetConfig(key, "0").to_int(); };
	int32_t const sprites = config("current_sprite_count");
	int32_t const textureMemory = config("texture_ram_allocated");
	int32_t const maxTextureMemory = config("max_texture_ram_allocated");
	// Byte counts in kB, computed in 64 bits: a count near the 32-bit limit stays positive.
	auto kB = [](int64_t bytes) { return int(bytes / 1024); };
	str text = str::getFormatted(
		"Vellumkit Version %d.%d.%d.%d<br>%f FPS<tab pos='150'>Sprites: %d<br>Mem: %dkB"
		"<tab pos='150'>TexMem: %dkB<br>MaxMem: %dkB<tab pos='150'>MaxTexMem: %dkB<br>",
		4, 0, 24, 2, double(mFrameRate), int(sprites), kB(qmGetTotalAllocated()),
		kB(textureMemory), kB(qmGetMaxAllocated()), kB(maxTextureMemory));
	bool const in2d = Begin2d();
	// The corner behind the text is blacked out so that it reads on any picture.
	FillRect(TURect(0, 0, 300, 64), TColor(0, 0, 0, 0));
	if (mOverlayText)
		sOverlayTextOps->draw(mOverlayText.get(), text);
	if (in2d)
		End2d();
}

bool TRenderer::BeginRenderTarget(std::shared_ptr<TTexture> texture, ERenderTargetMode mode)
{
	if (mProbing) {
		mProbeUnsure = true;
		return false;
	}
	if (!texture || texture->IsSimple() || mInDraw || mInRenderTarget)
		return false;
	texture->ContentChanged();
	bool const opened = mBackEnd->BeginRenderTarget(std::move(texture), mode);
	mInRenderTarget = opened;
	mInDraw = opened;
	return opened;
}

void TRenderer::EndRenderTarget()
{
	// Nothing was opened: the back end has no target to copy.
	if (!mInRenderTarget)
		return;
	mBackEnd->EndRenderTarget();
	mInRenderTarget = false;
	mInDraw = false;
}

void TRenderer::SetCaptureTexture(std::shared_ptr<TTexture> texture)
{
	if (texture) {
		TRect rect;
		if (!sScreenRectSource || !sScreenRectSource(&rect))
			return;
		if (int64_t(texture->GetWidth()) != int64_t(rect.right) - rect.left ||
		    int64_t(texture->GetHeight()) != int64_t(rect.bottom) - rect.top)
			return;
	}
	mCaptureTexture = texture;
	// A simple texture stays armed here but is never drawn into, as a render target.
	mBackEnd->SetCaptureTexture(texture && !texture->IsSimple() ? texture : nullptr);
}

void TRenderer::RecordFrameTime()
{
	uint32_t now = TPlatform::Timer();
	mFrameTimes[mFrameIndex] = now;
	mFrameIndex = (mFrameIndex + 1) % kFrameRing;
	if (mFrameIndex == 0) {
		// Unsigned difference: the rate survives the wrap of the millisecond timer.
		uint32_t span = now - mFrameTimes[0];
		if (span != 0)
			mFrameRate = 15000.0f / float(span);
	}
}

bool TRenderer::Begin2d()
{
	if (mIn2d) {
		WriteDbgWarning("Begin2d called when already in Begin2d state");
		return false;
	}
	if (mIn3d) {
		WriteDbgWarning("Begin2d called when already in Begin3d state");
		return false;
	}
	if (!mInDraw && !mInRenderTarget && !mProbing) {
		WriteDbgError("ERROR: Calling Begin2d outside of a BeginDraw or BeginRenderTarget block!");
		return false;
	}
	Fold(uint64_t(0x2d));
	if (mProbing) {
		mIn2d = true;
		return true;
	}
	mIn2d = mBackEnd->Begin2d();
	return mIn2d;
}

void TRenderer::End2d()
{
	if (!mIn2d) {
		WriteDbgWarning("End2d called when not in Begin2d state");
		return;
	}
	if (!mInDraw && !mInRenderTarget && !mProbing)
		WriteDbgError("ERROR: Calling End2d after EndDraw or EndRenderTarget!");
	Fold(uint64_t(0x2e));
	if (!mProbing)
		mBackEnd->End2d();
	mIn2d = false;
}

void TRenderer::DrawVertices(EDrawType type, TVertexSet const& vertices)
{
	if (!mIn2d && !mIn3d) {
		WriteDbgWarning("DrawVertices called when not in Begin2d or Begin3d state");
		return;
	}
	uint64_t hash = HashValue(kHashSeed, (uint64_t(uint32_t(type)) << 32) | uint32_t(vertices.GetKind()));
	hash = HashValue(hash, vertices.GetCount());
	auto const* const verts = static_cast<TTransformedLitVert const*>(vertices.GetVertices());
	if (verts)
		hash = HashBytes(hash, verts, size_t(vertices.GetCount()) * sizeof(TTransformedLitVert));
	Fold(hash);
	if (mIn3d || !verts) {
		mItemsUnsure = true;
	} else {
		// Where the draw can reach: its vertices (relative to the viewport unless they are
		// pre-scaled to the whole surface) with a margin for edges and wide lines, cut to
		// the clip and the viewport.
		float minX = 0, minY = 0, maxX = 0, maxY = 0;
		for (uint32_t i = 0; i < vertices.GetCount(); ++i) {
			float const x = verts[i].mPos.x;
			float const y = verts[i].mPos.y;
			if (i == 0 || x < minX)
				minX = x;
			if (i == 0 || x > maxX)
				maxX = x;
			if (i == 0 || y < minY)
				minY = y;
			if (i == 0 || y > maxY)
				maxY = y;
		}
		TRect viewport;
		GetViewport(&viewport);
		double const dx = vertices.GetKind() == TVertexSet::kPreScaledTransformedLit ? 0 : viewport.left;
		double const dy = vertices.GetKind() == TVertexSet::kPreScaledTransformedLit ? 0 : viewport.top;
		auto toInt = [](double v) {
			return int32_t(std::clamp(v, double(INT32_MIN / 2), double(INT32_MAX / 2)));
		};
		constexpr int32_t kMargin = 3;
		TRect box;
		// Not a number anywhere makes the box the whole viewport.
		if (std::isfinite(minX) && std::isfinite(maxX) && std::isfinite(minY) && std::isfinite(maxY))
			box = TRect(toInt(std::floor(minX + dx)) - kMargin, toInt(std::floor(minY + dy)) - kMargin,
			            toInt(std::ceil(maxX + dx)) + kMargin, toInt(std::ceil(maxY + dy)) + kMargin);
		else
			box = viewport;
		TRect limit = viewport;
		// An empty stack clips nothing.
		if (!mClipStack.empty()) {
			TURect const clip = mClipStack.back();
			limit.Intersect(viewport, TRect(int32_t(std::min<uint32_t>(clip.left, INT32_MAX)),
			                                int32_t(std::min<uint32_t>(clip.top, INT32_MAX)),
			                                int32_t(std::min<uint32_t>(clip.right, INT32_MAX)),
			                                int32_t(std::min<uint32_t>(clip.bottom, INT32_MAX))));
		}
		box.Intersect(box, limit);
		AddItem(hash, box);
		if (OutsideLimit(box))
			return;
	}
	if (mProbing)
		return;
	mBackEnd->DrawVertices(type, vertices);
}

void TRenderer::SetBlendMode(EBlendMode mode)
{
	mBlendMode = int32_t(mode);
	Fold(uint64_t(0x100) + uint32_t(mode));
	if (mProbing)
		return;
	mBackEnd->SetBlendMode(mode);
}

void TRenderer::SetCullMode(ECullMode mode)
{
	mCullMode = int32_t(mode);
	Fold(uint64_t(0x200) + uint32_t(mode));
	if (mProbing)
		return;
	mBackEnd->SetCullMode(mode);
}

void TRenderer::FillRect(TURect const& rect, TColor const& color)
{
	TRect viewport;
	GetViewport(&viewport);
	// Moved into the viewport in 64 bits so that no sum of a large rectangle overflows.
	auto clampToInt = [](int64_t v) {
		return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
	};
	TRect moved(clampToInt(int64_t(rect.left) + viewport.left),
	            clampToInt(int64_t(rect.top) + viewport.top),
	            clampToInt(int64_t(rect.right) + viewport.left),
	            clampToInt(int64_t(rect.bottom) + viewport.top));
	TRect cut;
	cut.Intersect(moved, viewport);
	// Nothing lies left of or above the drawing surface.
	cut.left = std::max(cut.left, 0);
	cut.top = std::max(cut.top, 0);
	if (cut.IsEmpty())
		return;
	Fold(uint64_t(0x300));
	Fold(&cut, sizeof cut);
	Fold(&color, sizeof color);
	AddItem(HashBytes(HashBytes(kHashSeed + 0x300, &cut, sizeof cut), &color, sizeof color), cut);
	if (mProbing || OutsideLimit(cut))
		return;
	mBackEnd->FillRect(TURect(uint32_t(cut.left), uint32_t(cut.top), uint32_t(cut.right),
	                          uint32_t(cut.bottom)),
	                   color);
}

void TRenderer::PushViewport(TRect const& viewport)
{
	Fold(uint64_t(0x400));
	Fold(&viewport, sizeof viewport);
	if (mProbing) {
		mProbeViewports.push_back(viewport);
		return;
	}
	mBackEnd->PushViewport(viewport);
}

void TRenderer::PopViewport()
{
	Fold(uint64_t(0x401));
	if (mProbing) {
		if (mProbeViewports.empty())
			mProbeUnsure = true;
		else
			mProbeViewports.pop_back();
		return;
	}
	mBackEnd->PopViewport();
}

void TRenderer::GetViewport(TRect* viewport)
{
	if (mProbing && !mProbeViewports.empty()) {
		*viewport = mProbeViewports.back();
		return;
	}
	mBackEnd->GetViewport(viewport);
}

void TRenderer::PushClippingRectangle(TURect const& rect)
{
	mClipStack.push_back(rect);
	Fold(uint64_t(0x500));
	Fold(&rect, sizeof rect);
	if (!mProbing)
		mBackEnd->SetClipRect(rect);
}

void TRenderer::PopClippingRectangle()
{
	if (mClipStack.size() < 2)
		return;
	mClipStack.pop_back();
	Fold(uint64_t(0x501));
	if (!mProbing)
		mBackEnd->SetClipRect(mClipStack.back());
}

void TRenderer::SetClippingRectangle(TURect const& rect)
{
	if (mClipStack.empty())
		mClipStack.push_back(rect);
	else
		mClipStack.back() = rect;
	Fold(uint64_t(0x502));
	Fold(&rect, sizeof rect);
	if (!mProbing)
		mBackEnd->SetClipRect(rect);
}

TURect TRenderer::GetClippingRectangle() const
{
	return mClipStack.empty() ? TURect() : mClipStack.back();
}

void TRenderer::SetOption(str name, str value)
{
	if (name == str("fps"))
		mFpsOption = value.to_int() != 0;
	if (name == str("skip_hidden"))
		mSkipHiddenOption = value.to_int() != 0;
	auto known = std::find_if(mOptions.begin(), mOptions.end(),
		[&name](auto const& option) { return option.first == name; });
	if (known != mOptions.end())
		known->second = value;
	else
		mOptions.emplace_back(name, value);
	// An option may change how the same calls draw.
	mShownValid = false;
	mBackEnd->SetOption(name, value);
}

void TRenderBackEnd::FillTextureRect(TTexture* texture, TURect const& rect, TColor const& color)
{
	if (TTextureData* data = texture ? texture->GetData() : nullptr) {
		auto toInt = [](uint32_t v) { return int32_t(std::min<uint32_t>(v, INT32_MAX)); };
		data->FillRect(toInt(rect.left), toInt(rect.top), toInt(rect.right), toInt(rect.bottom),
		               color, false);
	}
}

void TRenderer::SetTexture(std::shared_ptr<TTexture> texture)
{
	if (texture && texture->IsSimple())
		texture.reset();
	mTexture = std::move(texture);
	Fold(uint64_t(0x600));
	Fold(mTexture ? mTexture->GetContentSerial() : 0);
	if (mProbing)
		return;
	mBackEnd->SetTexture(mTexture.get());
}

void TRenderer::FillRect(TURect const& rect, TColor const& color, std::shared_ptr<TTexture> target)
{
	if (!target) {
		FillRect(rect, color);
		return;
	}
	if (mProbing) {
		mProbeUnsure = true;
		return;
	}
	target->ContentChanged();
	mBackEnd->FillTextureRect(target.get(), rect, color);
}

bool TRenderer::GetTextureSquareFlag()
{
	return mBackEnd->GetTextureSquareFlag();
}
