#pragma once

#include <memory>

#include "text/minivecdraw.h"
#include "render/vertexset.h"

// Delivers the rasteriser's screen spans to the renderer: each batch becomes a line list of
// pre-scaled vertices (absolute pixels of the drawing surface, z 0.1, reciprocal w 0.5, no
// specular colour) drawn through TRenderer::DrawVertices. Pixel targets changed by the
// rasteriser invalidate the window manager's screen.
class TMiniVecRendererSink : public TQmMiniVecDraw::TLineSink {
public:
	TMiniVecRendererSink();
	~TMiniVecRendererSink() override;

	// No texture may be current while spans are drawn: the renderer's texture is cleared.
	void BeginUntextured() override;
	void DrawLines(TQmMiniVecDraw::TLineVertex const* vertices, int32_t count) override;
	void InvalidateScreen() override;

private:
	TPreScaledTransformedLitVert mVertices[TQmMiniVecDraw::kBatchSize];
	std::unique_ptr<TVertexSet> mSet;
};
