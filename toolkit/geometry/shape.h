#pragma once

#include "toolkit/geometry/vector2d.h"

namespace OvGUI {

class Circle;
class AARect;
class RotRect;
class Window;

// A simple analytic collision shape placed at a local position inside an owner with a world
// position, an angle (degrees, kept in 0..360), a scale and two mirror flags. computeAbs()
// brings the absolute (world) values up to date; the tests use absolute values only, so
// callers run computeAbs on both shapes first.
class Shape {
public:
	enum Type { kBase = 0, kCircle = 1, kAARect = 2, kRotRect = 3 };

	explicit Shape(Vector2d localPos);
	virtual ~Shape();

	virtual void setLocalPos(Vector2d p) { localPos = p; }
	virtual Vector2d getLocalPos() { return localPos; }
	virtual void setWorldPos(Vector2d p) { worldPos = p; }
	virtual void setAngle(double a);
	virtual void setScale(double s) { scale = s; }
	virtual void setFlip(bool x, bool y)
	{
		flipX = x;
		flipY = y;
	}
	// Local position mirrored, scaled, turned by the angle and moved to the world position.
	virtual void computeAbs();
	virtual Vector2d getAbsPos() { return absPos; }
	// Double dispatch on the other shape's type; false for an unknown type or null.
	virtual bool intersect(Shape* other);
	virtual bool intersect(Circle* other) = 0;
	virtual bool intersect(AARect* other) = 0;
	virtual bool intersect(RotRect* other) = 0;
	// Debug drawing in the window's sprite space, colour r, g, b, a from 0 to 1.
	virtual void draw(Window* w, bool fill, double r, double g, double b, double a) = 0;

	int getType() const { return type; }
	double getAngle() const { return angle; }
	double getScale() const { return scale; }

protected:
	Vector2d localPos;
	Vector2d worldPos{0, 0};
	double angle = 0;
	double scale = 1.0;
	bool flipX = false;
	bool flipY = false;
	Vector2d absPos;
	int type = kBase;
};

} // namespace OvGUI
