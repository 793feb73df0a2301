#pragma once

// Text in the recording renderer's list. Text graphics reach the renderer as one draw each:
// a triangle list of pre-scaled quads over a texture of the rasterised spans (layers of it
// where spans overlap), or, when no such picture can be made, the rasteriser's line lists.
// These helpers give the spans of either form back as line-list vertex pairs: the first and
// the end pixel's centre on the row's centre, in the span's colour.
//
// A picture's texels are read when asked for: ask before the graphic draws again.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "render/recordingrenderer.h"
#include "render/texture.h"
#include "render/vertexset.h"

namespace recordedtext {

inline bool IsTextDraw(TRecordingRenderer::TRecord const& record)
{
	if (record.mKind != TRecordingRenderer::kDrawVertices)
		return false;
	if (record.mValue == TRenderer::kLineList)
		return true;
	return record.mValue == TRenderer::kTriangleList && record.mTexture &&
	       record.mVertexKind == TVertexSet::kPreScaledTransformedLit;
}

inline std::vector<TTransformedLitVert> TextSpanVertices(TRecordingRenderer::TRecord const& record)
{
	std::vector<TTransformedLitVert> out;
	if (!IsTextDraw(record))
		return out;
	if (record.mValue == TRenderer::kLineList)
		return record.mVertices;
	TTextureData* data = record.mTexture->GetData();
	TColor32* texels = nullptr;
	uint32_t pitch = 0;
	if (!data || !data->Lock(&texels, &pitch))
		return out;
	auto vertex = [](float x, float y, TColor32 colour) {
		TTransformedLitVert v;
		v.mPos = TVec3(x, y, 0.1f);
		v.mDiffuse = colour;
		return v;
	};
	for (size_t q = 0; q + 5 < record.mVertices.size(); q += 6) {
		float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f, u = 1e9f, v = 1e9f;
		for (size_t i = q; i < q + 6; ++i) {
			TTransformedLitVert const& c = record.mVertices[i];
			left = std::min(left, c.mPos.x);
			top = std::min(top, c.mPos.y);
			right = std::max(right, c.mPos.x);
			bottom = std::max(bottom, c.mPos.y);
			u = std::min(u, c.mUV.x);
			v = std::min(v, c.mUV.y);
		}
		int32_t const tx = int32_t(std::lround(u * float(data->mSurfaceWidth)));
		int32_t const ty = int32_t(std::lround(v * float(data->mSurfaceHeight)));
		int32_t const w = int32_t(std::lround(right - left));
		int32_t const h = int32_t(std::lround(bottom - top));
		for (int32_t y = 0; y < h; ++y) {
			TColor32 const* row = texels + size_t(ty + y) * pitch + size_t(tx);
			for (int32_t x = 0; x < w;) {
				int32_t end = x + 1;
				while (end < w && row[end].Value() == row[x].Value())
					++end;
				if (row[x].Value() != 0) {
					float const py = top + float(y) + 0.5f;
					out.push_back(vertex(left + float(x) + 0.5f, py, row[x]));
					out.push_back(vertex(left + float(end) + 0.5f, py, row[x]));
				}
				x = end;
			}
		}
	}
	data->Unlock();
	return out;
}

} // namespace recordedtext
