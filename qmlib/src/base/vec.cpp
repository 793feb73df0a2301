/*
 * Adds TVec2 values and narrows a TVec4 to its first three components.
 */
#include "base/vec.h"

TVec2& TVec2::operator+=(TVec2 const& other)
{
	x += other.x;
	y += other.y;
	return *this;
}

TVec2 operator+(TVec2 const& a, TVec2 const& b)
{
	return TVec2(a.x + b.x, a.y + b.y);
}

TVec3::TVec3(TVec4 const& v) : x(v.x), y(v.y), z(v.z) {}
