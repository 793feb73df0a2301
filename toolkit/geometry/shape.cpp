/*
 * Works out a shape's world position and routes a test to the overload for the other shape's type.
 */
#include "toolkit/geometry/shape.h"

#include "toolkit/geometry/aarect.h"
#include "toolkit/geometry/circle.h"
#include "toolkit/geometry/rotrect.h"
#include "toolkit/files/utils.h"

namespace OvGUI {

Shape::Shape(Vector2d localPos) : localPos(localPos), absPos(localPos) {}

Shape::~Shape() = default;

void Shape::setAngle(double a)
{
	set0To360(a);
	angle = a;
}

void Shape::computeAbs()
{
	absPos = localPos;
	if (flipX)
		absPos.x = -absPos.x;
	if (flipY)
		absPos.y = -absPos.y;
	// Mirroring comes before the turn, so it acts on the owner's own axes: (10, 0) with flipX,
	// scale 2 and angle 90 becomes (-20, 0), then (0, 20).
	absPos *= scale;
	absPos.setTheta(absPos.getTheta() + angle);
	absPos += worldPos;
}

bool Shape::intersect(Shape* other)
{
	if (!other)
		return false;
	switch (other->type) {
	case kCircle: return intersect(static_cast<Circle*>(other));
	case kAARect: return intersect(static_cast<AARect*>(other));
	case kRotRect: return intersect(static_cast<RotRect*>(other));
	default: return false;
	}
}

} // namespace OvGUI
