/*
 * Copies a batch of coloured line vertices into one reusable array and hands it to the renderer as
 * a line list. The constructor fills in the values shared by all vertices, so a draw writes just
 * position and colour. Without a renderer instance nothing is drawn.
 */
#include "text/minivecrenderersink.h"

#include <algorithm>

#include "render/renderer.h"

TMiniVecRendererSink::TMiniVecRendererSink()
{
	for (TPreScaledTransformedLitVert& v : mVertices) {
		v.mPos = TVec3(0.0f, 0.0f, 0.1f);
		v.mRhw = 0.5f;
		v.mSpecular = TColor32(0u);
	}
	mSet = std::make_unique<TVertexSet>(mVertices, 0);
}

TMiniVecRendererSink::~TMiniVecRendererSink() = default;

void TMiniVecRendererSink::DrawLines(TQmMiniVecDraw::TLineVertex const* vertices, int32_t count)
{
	// A batch longer than the array is cut to kBatchSize, not split, so callers must divide longer
	// runs themselves.
	count = std::clamp(count, 0, TQmMiniVecDraw::kBatchSize);
	if (count == 0)
		return;
	for (int32_t i = 0; i < count; ++i) {
		mVertices[i].mPos.x = vertices[i].x;
		mVertices[i].mPos.y = vertices[i].y;
		mVertices[i].mDiffuse = vertices[i].color;
	}
	mSet->SetCount(uint32_t(count));
	if (TRenderer* renderer = TRenderer::GetInstance())
		renderer->DrawVertices(TRenderer::kLineList, *mSet);
}

void TMiniVecRendererSink::BeginUntextured()
{
	if (TRenderer* renderer = TRenderer::GetInstance())
		renderer->SetTexture(nullptr);
}

void TMiniVecRendererSink::InvalidateScreen()
{
	TRenderer::InvalidateScreen();
}
