#pragma once

#include "base/color.h"
#include "base/mat.h"
#include "base/vec.h"

#include <cstdint>
#include <memory>

// One corner of a screen-space, already lit primitive. Positions are pixels relative to the
// current viewport's top-left corner, y downwards. The layout (32 bytes, packed in this
// order) is read in place by the OpenGL back end with a stride of 32 bytes.
class TTransformedLitVert {
public:
	// Position, colours and texture coordinate zero.
	TTransformedLitVert() = default;

	TVec3 mPos;           // z goes to OpenGL unchanged; depth testing is off in 2D
	float mRhw = 0.0f;    // carried for the vertex format, not used for drawing
	TColor32 mDiffuse;    // the vertex colour
	TColor32 mSpecular;   // carried, not used for drawing
	TVec2 mUV;            // 0..1 across the texture's surface, v downwards
};

// The same record with positions in absolute pixels of the whole drawing surface (or of the
// open render target), whatever the viewport; draws are still clipped to the viewport and
// the clipping rectangle.
class TPreScaledTransformedLitVert : public TTransformedLitVert {
public:
	TPreScaledTransformedLitVert() = default;
};

static_assert(sizeof(TTransformedLitVert) == 32, "vertices are read with a 32-byte stride");
static_assert(sizeof(TPreScaledTransformedLitVert) == 32, "vertices are read with a 32-byte stride");

// A light handle on a caller-owned vertex array for one draw. Not copied: pass it by const
// reference; the array stays the caller's.
class TVertexSet {
public:
	enum EKind : int32_t {
		kTransformedLit = 2,          // TTransformedLitVert
		kPreScaledTransformedLit = 3, // TPreScaledTransformedLitVert
	};

	TVertexSet(TTransformedLitVert* vertices, uint32_t count);
	TVertexSet(TPreScaledTransformedLitVert* vertices, uint32_t count);
	~TVertexSet();
	TVertexSet(TVertexSet const&) = delete;
	TVertexSet& operator=(TVertexSet const&) = delete;

	// Number of vertices the next draw uses (a fixed array may be refilled and redrawn).
	void SetCount(uint32_t count) { mData->mCount = count; }
	uint32_t GetCount() const { return mData->mCount; }
	int32_t GetKind() const { return mData->mKind; }
	void const* GetVertices() const { return mData->mVertices; }

private:
	struct TData {
		int32_t mKind = kTransformedLit;
		void* mVertices = nullptr; // not owned
		uint32_t mCount = 0;
	};
	std::unique_ptr<TData> mData;
};

// Fills out[0..3] with the quad of four corners (top-left, top-right, bottom-right,
// bottom-left): each corner is transformed by m (and written back into corners), moved by
// position, given z 0.1 and reciprocal w 0.5, the colour with alpha * 255 clamped to
// 0..255, opaque black specular, and the texture coordinate from uv[0] (top-left) and uv[1]
// (bottom-right). Callers draw the result as a triangle fan.
void CreateVertsFromRect(TVec2 const& position, TTransformedLitVert* out, TVec2* corners,
                         TVec2 const* uv, TMat3 const& m, float alpha, TColor const& color);
