/*
 * Keeps a turned rectangle's absolute half size and angle and tests it against the other shapes.
 * The tests and draw read only absolute values, so computeAbs has to follow a change of placement.
 * Rectangle tests compare corners, while the circle test is handed to Circle.
 */
#include "toolkit/geometry/rotrect.h"

#include "toolkit/geometry/aarect.h"
#include "toolkit/geometry/circle.h"
#include "toolkit/geometry/rectcorners.h"
#include "toolkit/core/shapes.h"
#include "toolkit/files/utils.h"

namespace OvGUI {

RotRect::RotRect(Vector2d localPos, Vector2d halfSize, double localAngle)
	: Shape(localPos), localHalf(halfSize), absHalf(halfSize), localAngle(localAngle),
	  absAngle(localAngle)
{
	// Shape::intersect picks its cast from this value, so it must match the class.
	type = kRotRect;
	set0To360(this->absAngle);
}

RotRect::~RotRect() = default;

void RotRect::computeAbs()
{
	Shape::computeAbs();
	absHalf = localHalf * scale;
	absAngle = localAngle + angle;
	// A local angle of 300 and an owner angle of 100 add up to 400, stored as 40.
	set0To360(absAngle);
}

bool RotRect::intersect(Circle* other)
{
	return other && other->intersect(this);
}

bool RotRect::intersect(AARect* other)
{
	if (!other)
		return false;
	return cornersOverlap(rectCorners(*this), rectCorners(*other));
}

bool RotRect::intersect(RotRect* other)
{
	if (!other)
		return false;
	return cornersOverlap(rectCorners(*this), rectCorners(*other));
}

void RotRect::draw(Window* w, bool fill, double r, double g, double b, double a)
{
	if (!w)
		return;
	RectCorners c = rectCorners(*this);
	Shapes* shapes = Shapes::instance();
	if (fill) {
		// Two triangles sharing the diagonal from corner 0 to corner 2 fill the rectangle.
		shapes->drawFillTriangleSprite(w, c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, r, g, b, a);
		shapes->drawFillTriangleSprite(w, c[0].x, c[0].y, c[2].x, c[2].y, c[3].x, c[3].y, r, g, b, a);
	} else {
		for (size_t i = 0; i < 4; ++i)
			shapes->drawLineSprite(w, c[i].x, c[i].y, c[(i + 1) % 4].x, c[(i + 1) % 4].y, r, g, b, a);
	}
}

} // namespace OvGUI
