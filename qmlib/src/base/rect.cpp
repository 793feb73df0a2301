/*
 * Overlaps two rectangles by taking the larger left and top and the smaller right and bottom, and
 * converts unsigned rectangles to signed ones.
 */
#include "base/rect.h"

#include <algorithm>
#include <cstdint>

void TRect::Intersect(TRect const& a, TRect const& b)
{
	// Computed in full before storing: a or b may be this rectangle.
	TRect const r(std::max(a.left, b.left), std::max(a.top, b.top),
	              std::min(a.right, b.right), std::min(a.bottom, b.bottom));
	*this = r;
}

TURect::TURect(uint32_t inLeft, uint32_t inTop, uint32_t inRight, uint32_t inBottom)
	: left(inLeft), top(inTop), right(inRight), bottom(inBottom)
{
	Check();
}

TRect ToRect(TURect const& rect)
{
	// Clamped before the cast, so 0x80000000 gives INT32_MAX, not a negative side.
	auto side = [](uint32_t v) { return int32_t(std::min<uint32_t>(v, INT32_MAX)); };
	return TRect(side(rect.left), side(rect.top), side(rect.right), side(rect.bottom));
}
