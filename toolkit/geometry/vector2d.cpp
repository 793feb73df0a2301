/*
 * Polar, rotation and length arithmetic for vectors whose y axis points down, which is why the
 * angle conversions flip a sign.
 */
#include "toolkit/geometry/vector2d.h"

#include <cmath>

#include "toolkit/files/utils.h"

namespace OvGUI {

void Vector2d::setPolar(double r, double angle)
{
	x = r * cosDeg(angle);
	// An r of 5 at angle 90 gives (0, -5), which is up on the screen.
	y = -r * sinDeg(angle);
}

void Vector2d::setTheta(double angle)
{
	setPolar(getR(), angle);
}

double Vector2d::getR() const
{
	return std::sqrt(x * x + y * y);
}

double Vector2d::getTheta() const
{
	// 0 - y rather than -y: a zero y gives +0, so the negative x axis is 180, not -180.
	return aTan2Deg(0.0 - y, x);
}

void Vector2d::rotatePoint(double angle)
{
	rotatePoint(cosDeg(-angle), sinDeg(-angle));
}

void Vector2d::rotatePoint(double cosine, double sine)
{
	// Both old coordinates are saved because y still needs the x that is overwritten first.
	double oldX = x;
	double oldY = y;
	x = cosine * oldX - sine * oldY;
	y = sine * oldX + cosine * oldY;
}

void Vector2d::normalize()
{
	double r = getR();
	if (r > 0.0001) {
		x /= r;
		y /= r;
	} else {
		x = 0;
		y = 0;
	}
}

bool Vector2d::roughlyEqual(Vector2d other, double tolerance) const
{
	return std::fabs(x - other.x) < tolerance && std::fabs(y - other.y) < tolerance;
}

} // namespace OvGUI
