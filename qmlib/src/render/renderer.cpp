#include "render/renderer.h"
#include "render/texture.h"

#include "app/platform.h"
#include "render/recordingrenderer.h"
#include "render/renderbackend.h"
#include "base/debug.h"

#include <algorithm>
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

bool TRenderer::BeginDraw(bool keepPrevious)
{
	mInDraw = mBackEnd->BeginDraw(keepPrevious);
	mFrameHash = kHashSeed;
	// A frame drawn over the previous one shows both.
	if (keepPrevious)
		mShownValid = false;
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
	return !mProbeUnsure && mShownValid && mFrameHash == mShownHash;
}

void TRenderer::EndDraw(bool present)
{
	if (present && mInDraw && !mInRenderTarget) {
		mShownHash = mFrameHash;
		mShownValid = true;
	}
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
	Fold((uint64_t(uint32_t(type)) << 32) | uint32_t(vertices.GetKind()));
	Fold(vertices.GetCount());
	if (vertices.GetVertices())
		Fold(vertices.GetVertices(), size_t(vertices.GetCount()) * sizeof(TTransformedLitVert));
	if (mProbing)
		return;
	mBackEnd->DrawVertices(type, vertices);
}

void TRenderer::SetBlendMode(EBlendMode mode)
{
	Fold(uint64_t(0x100) + uint32_t(mode));
	if (mProbing)
		return;
	mBackEnd->SetBlendMode(mode);
}

void TRenderer::SetCullMode(ECullMode mode)
{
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
	if (mProbing)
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
