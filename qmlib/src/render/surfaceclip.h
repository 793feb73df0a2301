#pragma once

#include "base/rect.h"

#include <algorithm>
#include <cstdint>

// The clipping of texel fills and copies, shared by the texture surfaces of every back end
// (OpenGL and memory), so that a rectangle reaching past a surface sets the same texels on
// each of them.

// The part of rect (right and bottom exclusive) on a surface of width x height texels;
// IsEmpty() when nothing of it is.
inline TRect ClipToSurface(TRect const& rect, uint32_t width, uint32_t height)
{
	return TRect(std::max(rect.left, 0), std::max(rect.top, 0),
	             int32_t(std::min<int64_t>(rect.right, width)),
	             int32_t(std::min<int64_t>(rect.bottom, height)));
}

// Where a copy of a source rectangle to (x, y) lands on a destination of width x height
// texels: the destination texels it sets (right and bottom exclusive) and the source texel
// that lands on the first of them. Computed in 64 bits: no position overflows.
struct TSurfaceCopy {
	int64_t mLeft = 0;
	int64_t mTop = 0;
	int64_t mRight = 0;
	int64_t mBottom = 0;
	int64_t mSourceX = 0;
	int64_t mSourceY = 0;

	bool IsEmpty() const { return mRight <= mLeft || mBottom <= mTop; }
	// Whether every source texel of the copy lies on a surface of width x height.
	bool SourceWithin(uint32_t width, uint32_t height) const
	{
		return mSourceX >= 0 && mSourceY >= 0 && mSourceX + (mRight - mLeft) <= width &&
		       mSourceY + (mBottom - mTop) <= height;
	}
};

inline TSurfaceCopy ClipCopy(int32_t x, int32_t y, TRect const& source, uint32_t width,
                             uint32_t height)
{
	TSurfaceCopy copy;
	copy.mLeft = std::max<int64_t>(x, 0);
	copy.mTop = std::max<int64_t>(y, 0);
	copy.mRight = std::min<int64_t>(int64_t(x) + (int64_t(source.right) - source.left), width);
	copy.mBottom = std::min<int64_t>(int64_t(y) + (int64_t(source.bottom) - source.top), height);
	copy.mSourceX = copy.mLeft - x + source.left;
	copy.mSourceY = copy.mTop - y + source.top;
	return copy;
}
