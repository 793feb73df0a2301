/*
 * Builds and combines 2D and 3D transforms for row vectors: a point stands left of its matrix, and
 * the last row holds the translation. Scale and the rotations multiply on the right, so each acts
 * after what the matrix already does. The TMat3 ones go through Multiply2x2 and leave the
 * translation alone, while the TMat4 ones use the full product and transform it too.
 */
#include "base/mat.h"

#include <cmath>

TMat3::TMat3() : TMat3(1, 0, 0, 0, 1, 0, 0, 0, 1) {}

TMat3::TMat3(float m00, float m01, float m02,
             float m10, float m11, float m12,
             float m20, float m21, float m22)
	: mRow{TVec3(m00, m01, m02), TVec3(m10, m11, m12), TVec3(m20, m21, m22)}
{
}

void TMat3::Scale(float s)
{
	*this = Multiply2x2(*this, TMat3(s, 0, 0, 0, s, 0, 0, 0, 1));
}

// The angle is in radians; a quarter turn takes (1, 0) to (0, 1).
void TMat3::Rotate(float angle)
{
	float const cs = std::cos(angle);
	float const sn = std::sin(angle);
	*this = Multiply2x2(*this, TMat3(cs, sn, 0, -sn, cs, 0, 0, 0, 1));
}

TVec2 operator*(TVec2 const& p, TMat3 const& m)
{
	return TVec2(p.x * m(0, 0) + p.y * m(1, 0) + m(2, 0),
	             p.x * m(0, 1) + p.y * m(1, 1) + m(2, 1));
}

TMat3 Multiply2x2(TMat3 const& a, TMat3 const& b)
{
	TMat3 p;
	for (int i = 0; i < 2; ++i) {
		for (int j = 0; j < 2; ++j)
			p(i, j) = a(i, 0) * b(0, j) + a(i, 1) * b(1, j);
		p(i, 2) = 0;
	}
	// The translation comes from a alone; that of b is ignored.
	p.mRow[2] = a.mRow[2];
	return p;
}

TMat4::TMat4() : TMat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1) {}

TMat4::TMat4(float m00, float m01, float m02, float m03,
             float m10, float m11, float m12, float m13,
             float m20, float m21, float m22, float m23,
             float m30, float m31, float m32, float m33)
	: mRow{TVec4(m00, m01, m02, m03), TVec4(m10, m11, m12, m13), TVec4(m20, m21, m22, m23),
	       TVec4(m30, m31, m32, m33)}
{
}

void TMat4::Scale(float x, float y, float z)
{
	*this = *this * TMat4(x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1);
}

// The axis must have unit length, or the result also distorts. A quarter turn about (0, 1, 0)
// takes (0, 0, 1) to (1, 0, 0).
void TMat4::RotateAxis(TVec3 const& axis, float angle)
{
	float const cs = std::cos(angle);
	float const sn = std::sin(angle);
	float const t = 1.0f - cs;
	float const x = axis.x;
	float const y = axis.y;
	float const z = axis.z;
	TMat4 const r(t * x * x + cs, t * x * y + sn * z, t * x * z - sn * y, 0,
	              t * x * y - sn * z, t * y * y + cs, t * y * z + sn * x, 0,
	              t * x * z + sn * y, t * y * z - sn * x, t * z * z + cs, 0,
	              0, 0, 0, 1);
	*this = *this * r;
}

void TMat4::RotateY(float angle)
{
	RotateAxis(TVec3(0, 1, 0), angle);
}

namespace {

// The shear that moves the projection centre by an offset o in half-view units. At |o| = 1
// the exact value is infinite; a large fixed value stands in for it.
float OffsetShear(float o)
{
	float const rest = 1.0f - std::fabs(o);
	if (rest == 0.0f)
		return -10000.0f;
	return o / rest;
}

} // namespace

// Replaces the matrix instead of multiplying it. The resulting w is the view z, so depth after the
// divide runs from 0 at nearZ to 1 at farZ: with 1 and 5, z = 5 gives (5 * 1.25 - 1.25) / 5 = 1.
// nearZ and farZ must differ.
void TMat4::OffsetPerspective(float nearZ, float farZ, float fov, float aspect, TVec2 const& offset)
{
	float const cot = std::cos(fov / 2) / std::sin(fov / 2);
	float const depth = farZ / (farZ - nearZ);
	*this = TMat4(cot / aspect, 0, 0, 0,
	              0, cot, 0, 0,
	              OffsetShear(offset.x), OffsetShear(offset.y), depth, 1,
	              0, 0, -nearZ * farZ / (farZ - nearZ), 0);
}

TVec4 operator*(TVec4 const& v, TMat4 const& m)
{
	TVec4 r;
	for (int j = 0; j < 4; ++j)
		r[j] = v.x * m(0, j) + v.y * m(1, j) + v.z * m(2, j) + v.w * m(3, j);
	return r;
}

TVec3 operator*(TVec3 const& p, TMat4 const& m)
{
	return TVec3(TVec4(p, 1.0f) * m);
}

TMat4 operator*(TMat4 const& a, TMat4 const& b)
{
	TMat4 p;
	// Each row of a goes through b, so a acts first.
	for (int i = 0; i < 4; ++i)
		p.mRow[i] = a.mRow[i] * b;
	return p;
}
