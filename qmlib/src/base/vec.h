#pragma once

// Float vectors of the framework. Vectors are row vectors: a point is multiplied on the left
// of a matrix (p' = p x M), see mat.h.

class TVec4;

class TVec2 {
public:
	TVec2() = default;
	TVec2(float inX, float inY) : x(inX), y(inY) {}

	TVec2& operator+=(TVec2 const& other);
	TVec2 operator-() const { return TVec2(-x, -y); }
	bool operator==(TVec2 const&) const = default;

	float x = 0.0f;
	float y = 0.0f;
};

TVec2 operator+(TVec2 const& a, TVec2 const& b);

class TVec3 {
public:
	TVec3() = default;
	TVec3(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
	TVec3(TVec2 const& v, float inZ) : x(v.x), y(v.y), z(inZ) {}
	// Drops w: no perspective division.
	explicit TVec3(TVec4 const& v);

	TVec3 operator-() const { return TVec3(-x, -y, -z); }
	bool operator==(TVec3 const&) const = default;

	// Component by index 0..2 (x, y, z), for the matrix code. Member pointers keep this well
	// defined without assuming the fields are laid out like an array.
	float& operator[](int i) { return this->*kAxes[i]; }
	float operator[](int i) const { return this->*kAxes[i]; }

	float x = 0.0f;
	float y = 0.0f;
	float z = 0.0f;

private:
	static constexpr float TVec3::* kAxes[3] = {&TVec3::x, &TVec3::y, &TVec3::z};
};

class TVec4 {
public:
	TVec4() = default;
	TVec4(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
	TVec4(TVec3 const& v, float inW) : x(v.x), y(v.y), z(v.z), w(inW) {}

	bool operator==(TVec4 const&) const = default;

	// Component by index 0..3 (x, y, z, w), for the matrix code.
	float& operator[](int i) { return this->*kAxes[i]; }
	float operator[](int i) const { return this->*kAxes[i]; }

	float x = 0.0f;
	float y = 0.0f;
	float z = 0.0f;
	float w = 0.0f;

private:
	static constexpr float TVec4::* kAxes[4] = {&TVec4::x, &TVec4::y, &TVec4::z, &TVec4::w};
};
