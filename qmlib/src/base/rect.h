#pragma once

#include <cstdint>

// Integer pixel rectangles and points: origin top left, y downwards, right and bottom
// exclusive.

class TRect {
public:
	TRect() = default;
	TRect(int32_t inLeft, int32_t inTop, int32_t inRight, int32_t inBottom)
		: left(inLeft), top(inTop), right(inRight), bottom(inBottom)
	{
	}

	bool operator==(TRect const&) const = default;

	// this = the overlap of a and b (either may be *this). The result is not normalised:
	// rectangles that do not meet give right < left or bottom < top, which IsEmpty reports.
	void Intersect(TRect const& a, TRect const& b);
	bool IsEmpty() const { return right <= left || bottom <= top; }

	int32_t left = 0;
	int32_t top = 0;
	int32_t right = 0;
	int32_t bottom = 0;
};

// Same layout as TRect, unsigned.
class TURect {
public:
	TURect() = default;
	TURect(uint32_t inLeft, uint32_t inTop, uint32_t inRight, uint32_t inBottom);

	bool operator==(TURect const&) const = default;

	// Validity hook run by the constructor; it accepts everything.
	void Check() const {}

	uint32_t left = 0;
	uint32_t top = 0;
	uint32_t right = 0;
	uint32_t bottom = 0;
};

// The unsigned rectangle as a signed one, each side held at INT32_MAX.
TRect ToRect(TURect const& rect);

class TPoint {
public:
	TPoint() = default;
	TPoint(int32_t inX, int32_t inY) : x(inX), y(inY) {}

	bool operator==(TPoint const&) const = default;

	int32_t x = 0;
	int32_t y = 0;
};
