/*
 * Tests a circle against other shapes using absolute values that computeAbs has to refresh first,
 * and sends both rectangle tests through circleHitsBox, a turned rectangle after its angle is
 * taken out.
 */
#include "toolkit/geometry/circle.h"

#include "toolkit/geometry/aarect.h"
#include "toolkit/geometry/rotrect.h"
#include "toolkit/core/shapes.h"
#include "toolkit/files/utils.h"
#include "toolkit/core/window.h"

namespace OvGUI {

Circle::Circle(Vector2d localPos, double radius)
	: Shape(localPos), localRadius(radius), absRadius(radius)
{
	type = kCircle;
}

Circle::~Circle() = default;

void Circle::computeAbs()
{
	absRadius = localRadius * scale;
	Shape::computeAbs();
}

bool Circle::intersect(Circle* other)
{
	if (!other)
		return false;
	return (absPos - other->absPos).getR() < absRadius + other->absRadius;
}

bool Circle::circleHitsBox(Vector2d c, double r, double x1, double y1, double x2, double y2)
{
	if (y1 < c.y && c.y < y2)
		return c.x + r >= x1 && c.x - r <= x2;
	if (x1 < c.x && c.x < x2)
		return c.y + r >= y1 && c.y - r <= y2;
	// Beside neither pair of sides, the centre is nearest to a corner, so the distance to that
	// corner decides. With a box 0..10 by 0..10 and a circle at (13, 14) of radius 5, 25 > 9 + 16
	// is false: a mere touch.
	double cornerX = c.x >= x2 ? x2 : x1;
	double cornerY = c.y <= y1 ? y1 : y2;
	double dx = c.x - cornerX;
	double dy = c.y - cornerY;
	return r * r > dx * dx + dy * dy;
}

bool Circle::intersect(AARect* other)
{
	if (!other)
		return false;
	return circleHitsBox(absPos, absRadius, other->getAbsX1(), other->getAbsY1(),
		other->getAbsX2(), other->getAbsY2());
}

bool Circle::intersect(RotRect* other)
{
	if (!other)
		return false;
	Vector2d centre = other->getAbsPos();
	Vector2d v = absPos - centre;
	// Turning the circle's centre back about the rectangle's centre keeps their distance, so the
	// rectangle can be tested as if unturned.
	v.setTheta(v.getTheta() - other->getAbsAngle());
	Vector2d turned = v + centre;
	double hw = other->getAbsHalfWidth();
	double hh = other->getAbsHalfHeight();
	return circleHitsBox(turned, absRadius, centre.x - hw, centre.y - hh, centre.x + hw,
		centre.y + hh);
}

void Circle::draw(Window* w, bool fill, double r, double g, double b, double a)
{
	if (!w)
		return;
	int cx = roundToInt(w->spriteToScreenX(absPos.x));
	int cy = roundToInt(w->spriteToScreenY(absPos.y));
	// A zero, negative or NaN radius is drawn as 0.
	int radius = absRadius > 0 ? roundDownToInt(absRadius) : 0;
	if (fill)
		Shapes::instance()->drawFillCircle(cx, cy, radius, r, g, b, a);
	else
		Shapes::instance()->drawCircleEdge(cx, cy, radius, r, g, b, a);
}

} // namespace OvGUI
