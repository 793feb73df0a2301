/*
 * Turns two local corners into sorted world corners, which the overlap tests and drawing read as
 * they stand, so computeAbs has to run after the position, scale or flip changes.
 */
#include "toolkit/geometry/aarect.h"

#include <algorithm>

#include "toolkit/geometry/circle.h"
#include "toolkit/geometry/rectcorners.h"
#include "toolkit/geometry/rotrect.h"
#include "toolkit/core/shapes.h"

namespace OvGUI {

AARect::AARect(Vector2d localPos, double x1, double y1, double x2, double y2)
	: Shape(localPos), localX1(std::min(x1, x2)), localY1(std::min(y1, y2)),
	  localX2(std::max(x1, x2)), localY2(std::max(y1, y2))
{
	type = kAARect;
	absX1 = absPos.x + localX1;
	absY1 = absPos.y + localY1;
	absX2 = absPos.x + localX2;
	absY2 = absPos.y + localY2;
}

AARect::~AARect() = default;

void AARect::computeAbs()
{
	Shape::computeAbs();
	double ax = (flipX ? -localX1 : localX1) * scale;
	double bx = (flipX ? -localX2 : localX2) * scale;
	double ay = (flipY ? -localY1 : localY1) * scale;
	double by = (flipY ? -localY2 : localY2) * scale;
	// A flip swaps which corner is the smaller: local x 2..5 becomes -2 and -5, and min and max
	// restore -5..-2 around the position. The overlap tests rely on x1 <= x2 and y1 <= y2.
	absX1 = absPos.x + std::min(ax, bx);
	absX2 = absPos.x + std::max(ax, bx);
	absY1 = absPos.y + std::min(ay, by);
	absY2 = absPos.y + std::max(ay, by);
}

bool AARect::intersect(Circle* other)
{
	// Handing over to the circle gives both call orders the same edge rules; null overlaps
	// nothing.
	return other && other->intersect(this);
}

bool AARect::intersect(AARect* other)
{
	if (!other)
		return false;
	return !(absX1 > other->absX2 || other->absX1 > absX2 || absY1 > other->absY2 ||
		other->absY1 > absY2);
}

bool AARect::intersect(RotRect* other)
{
	if (!other)
		return false;
	return cornersOverlap(rectCorners(*this), rectCorners(*other));
}

void AARect::draw(Window* w, bool fill, double r, double g, double b, double a)
{
	if (!w)
		return;
	if (fill)
		Shapes::instance()->drawFillRectSprite(w, absX1, absY1, absX2, absY2, r, g, b, a);
	else
		Shapes::instance()->drawRectEdgeSprite(w, absX1, absY1, absX2, absY2, r, g, b, a);
}

} // namespace OvGUI
