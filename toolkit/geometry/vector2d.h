#pragma once

namespace OvGUI {

// A position, offset or velocity in world or screen pixels: x grows to the right, y grows
// downwards. Angles are degrees, counter-clockwise as seen on the screen, so 90 points up.
class Vector2d {
public:
	Vector2d(double x, double y) : x(x), y(y) {}

	void setX(double v) { x = v; }
	void setY(double v) { y = v; }
	double getX() const { return x; }
	double getY() const { return y; }

	Vector2d& setCartesian(double newX, double newY)
	{
		x = newX;
		y = newY;
		return *this;
	}
	// x = r cos(angle), y = -r sin(angle).
	void setPolar(double r, double angle);
	// Keeps the length.
	void setTheta(double angle);
	double getR() const;
	double getRSquared() const { return x * x + y * y; }
	// In -180..180.
	double getTheta() const;
	// Rotates about the origin by angle degrees, counter-clockwise on screen.
	void rotatePoint(double angle);
	// The same turn given cosDeg(-angle) and sinDeg(-angle), worked out once for many points;
	// the result is rotatePoint's to the last bit.
	void rotatePoint(double cosine, double sine);
	// Unit length; a vector of length 0.0001 or less becomes (0, 0).
	void normalize();
	// Both differences strictly below the tolerance.
	bool roughlyEqual(Vector2d other, double tolerance) const;

	Vector2d& operator+=(Vector2d const& o)
	{
		x += o.x;
		y += o.y;
		return *this;
	}
	Vector2d& operator-=(Vector2d const& o)
	{
		x -= o.x;
		y -= o.y;
		return *this;
	}
	Vector2d& operator*=(double f)
	{
		x *= f;
		y *= f;
		return *this;
	}
	Vector2d& operator/=(double f)
	{
		x /= f;
		y /= f;
		return *this;
	}
	Vector2d operator+(Vector2d const& o) const { return Vector2d(x + o.x, y + o.y); }
	Vector2d operator-(Vector2d const& o) const { return Vector2d(x - o.x, y - o.y); }
	Vector2d operator*(double f) const { return Vector2d(x * f, y * f); }
	Vector2d operator/(double f) const { return Vector2d(x / f, y / f); }
	bool operator==(Vector2d const& o) const { return x == o.x && y == o.y; }
	bool operator!=(Vector2d const& o) const { return !(*this == o); }

	double x;
	double y;
};

} // namespace OvGUI
