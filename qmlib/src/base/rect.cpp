#include "base/rect.h"

#include <algorithm>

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
