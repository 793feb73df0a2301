/*
 * Stands in for a drawing back end by appending a record for each drawing or state call. The blend
 * mode and texture set last are also remembered, so that each vertex draw can be stamped with the
 * state it was made under. Viewports live on a stack that answers GetViewport, which itself leaves
 * no record.
 */
#include "render/recordingrenderer.h"

#include "render/texture.h"

TRecordingRenderer::TRecordingRenderer(int32_t width, int32_t height)
{
	// This bottom entry is never popped, so back() on the stack is valid at any time.
	mViewports.push_back(TRect(0, 0, width, height));
}

TRecordingRenderer* TRecordingRenderer::Install(int32_t width, int32_t height)
{
	auto backEnd = std::make_unique<TRecordingRenderer>(width, height);
	// Taken before the move below hands ownership to the renderer.
	TRecordingRenderer* recorder = backEnd.get();
	TRenderer* renderer = TRenderer::CreateInstance(std::move(backEnd));
	renderer->SetClippingRectangle(TURect(0, 0, uint32_t(width), uint32_t(height)));
	// Drops whatever the setup recorded, so the list starts empty for the caller.
	recorder->Clear();
	return recorder;
}

std::vector<TRecordingRenderer::TRecord> TRecordingRenderer::GetRecords(EKind kind) const
{
	std::vector<TRecord> result;
	for (TRecord const& record : mRecords)
		if (record.mKind == kind)
			result.push_back(record);
	return result;
}

uint32_t TRecordingRenderer::Count(EKind kind) const
{
	uint32_t n = 0;
	for (TRecord const& record : mRecords)
		if (record.mKind == kind)
			++n;
	return n;
}

// Viewports, blend mode and current texture are kept; only the records and the frame count start
// over.
void TRecordingRenderer::Clear()
{
	mRecords.clear();
	mFrames = 0;
}

// The reference holds only until the next Add, which may reallocate the list.
TRecordingRenderer::TRecord& TRecordingRenderer::Add(EKind kind)
{
	mRecords.emplace_back();
	mRecords.back().mKind = kind;
	return mRecords.back();
}

bool TRecordingRenderer::BeginDraw(bool keepPrevious)
{
	TRecord& record = Add(kBeginDraw);
	record.mFlag = keepPrevious;
	// A refused frame is recorded too, with 0, but does not count in mFrames.
	record.mValue = mBeginDrawResult ? 1 : 0;
	if (mBeginDrawResult)
		++mFrames;
	return mBeginDrawResult;
}

void TRecordingRenderer::EndDraw(bool present)
{
	Add(kEndDraw).mFlag = present;
}

void TRecordingRenderer::PostEndDraw(bool present)
{
	Add(kPostEndDraw).mFlag = present;
}

bool TRecordingRenderer::Begin2d()
{
	Add(kBegin2d);
	return true;
}

void TRecordingRenderer::End2d()
{
	Add(kEnd2d);
}

void TRecordingRenderer::DrawVertices(TRenderer::EDrawType type, TVertexSet const& vertices)
{
	TRecord& record = Add(kDrawVertices);
	record.mValue = type;
	record.mVertexKind = vertices.GetKind();
	record.mBlend = mBlend;
	record.mTexture = mTexture;
	uint32_t count = vertices.GetCount();
	// An empty draw still leaves its record, only without vertices.
	if (!vertices.GetVertices() || count == 0)
		return;
	record.mVertices.reserve(count);
	// The kind decides how the untyped vertex pointer is read; any other kind is taken as
	// TTransformedLitVert. The vertices are copied, so the record does not depend on the caller's
	// array.
	if (vertices.GetKind() == TVertexSet::kPreScaledTransformedLit) {
		auto const* v = static_cast<TPreScaledTransformedLitVert const*>(vertices.GetVertices());
		record.mVertices.assign(v, v + count);
	} else {
		auto const* v = static_cast<TTransformedLitVert const*>(vertices.GetVertices());
		record.mVertices.assign(v, v + count);
	}
}

void TRecordingRenderer::SetTexture(TTexture* texture)
{
	mTexture = texture;
	TRecord& record = Add(kTexture);
	record.mTexture = texture;
	if (texture && texture->GetData())
		record.mName = texture->GetData()->mName;
}

void TRecordingRenderer::SetBlendMode(TRenderer::EBlendMode mode)
{
	mBlend = mode;
	Add(kBlendMode).mValue = mode;
}

void TRecordingRenderer::SetCullMode(TRenderer::ECullMode mode)
{
	Add(kCullMode).mValue = mode;
}

void TRecordingRenderer::FillRect(TURect const& rect, TColor const& color)
{
	TRecord& record = Add(kFillRect);
	record.mURect = rect;
	record.mColor = color;
}

void TRecordingRenderer::PushViewport(TRect const& viewport)
{
	mViewports.push_back(viewport);
	Add(kPushViewport).mRect = viewport;
}

void TRecordingRenderer::PopViewport()
{
	// With two entries the first pop leaves one; a second pop removes nothing but is still
	// recorded, with the bottom viewport.
	if (mViewports.size() > 1)
		mViewports.pop_back();
	Add(kPopViewport).mRect = mViewports.back();
}

void TRecordingRenderer::GetViewport(TRect* viewport)
{
	*viewport = mViewports.back();
}

void TRecordingRenderer::SetClipRect(TURect const& rect)
{
	Add(kClipRect).mURect = rect;
}

void TRecordingRenderer::SetOption(str name, str value)
{
	TRecord& record = Add(kOption);
	record.mName = name;
	record.mText = value;
}
