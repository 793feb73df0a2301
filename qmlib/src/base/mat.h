#pragma once

#include "base/vec.h"

// Float matrices, stored row by row. Points are row vectors multiplied on the left
// (p' = p x M), so a translation sits in the last row. Angles are in radians; with screen y
// pointing down, a positive rotation turns clockwise on the screen.

// 2D affine transform of sprites and quads: rows 0 and 1 hold the linear part, row 2 the
// translation (x, y, 1).
class TMat3 {
public:
	// Identity.
	TMat3();
	TMat3(float m00, float m01, float m02,
	      float m10, float m11, float m12,
	      float m20, float m21, float m22);

	bool operator==(TMat3 const&) const = default;

	float& operator()(int row, int col) { return mRow[row][col]; }
	float operator()(int row, int col) const { return mRow[row][col]; }

	// Scales the linear part by s; the translation stays where it is.
	void Scale(float s);
	// Turns the linear part by angle; the translation stays where it is.
	void Rotate(float angle);

	TVec3 mRow[3];
};

// The point is affine: x' = x*m00 + y*m10 + m20, y' = x*m01 + y*m11 + m21.
TVec2 operator*(TVec2 const& p, TMat3 const& m);

// Product of the upper-left 2 x 2 parts of a and b; the result keeps a's translation row as
// it is (not transformed by b) and has zeros in column 2 of rows 0 and 1.
TMat3 Multiply2x2(TMat3 const& a, TMat3 const& b);

// The display handler's world, view and projection matrices; row 3 holds the translation.
class TMat4 {
public:
	// Identity.
	TMat4();
	TMat4(float m00, float m01, float m02, float m03,
	      float m10, float m11, float m12, float m13,
	      float m20, float m21, float m22, float m23,
	      float m30, float m31, float m32, float m33);

	bool operator==(TMat4 const&) const = default;

	float& operator()(int row, int col) { return mRow[row][col]; }
	float operator()(int row, int col) const { return mRow[row][col]; }

	// this = this x diag(x, y, z, 1): the translation row is scaled too.
	void Scale(float x, float y, float z);
	// this = this x R, the rotation by angle about the axis. The axis is used as given (not
	// normalised); pass a unit axis for a pure rotation.
	void RotateAxis(TVec3 const& axis, float angle);
	void RotateY(float angle);
	// Overwrites the matrix with a left-handed perspective projection for row vectors (depth
	// 0 at the near plane, 1 at the far plane) whose centre is shifted by offset, in units of
	// the half view (an offset of +-1 moves the centre to the edge).
	void OffsetPerspective(float nearZ, float farZ, float fov, float aspect, TVec2 const& offset);

	TVec4 mRow[4];
};

TVec4 operator*(TVec4 const& v, TMat4 const& m);
// The point (x, y, z, 1) times m, keeping the first three components (no division by w).
TVec3 operator*(TVec3 const& p, TMat4 const& m);
TMat4 operator*(TMat4 const& a, TMat4 const& b);
