#pragma once

#include "toolkit/geometry/shape.h"

namespace OvGUI {

// A rectangle turned by its own angle plus the owner's, centred on the absolute position.
class RotRect : public Shape {
public:
	RotRect(Vector2d localPos, Vector2d halfSize, double localAngle);
	~RotRect() override;

	void computeAbs() override;
	bool intersect(Circle* other) override;
	bool intersect(AARect* other) override;
	bool intersect(RotRect* other) override;
	using Shape::intersect;
	void draw(Window* w, bool fill, double r, double g, double b, double a) override;

	double getAbsAngle() const { return absAngle; }
	double getAbsHalfWidth() const { return absHalf.x; }
	double getAbsHalfHeight() const { return absHalf.y; }

private:
	Vector2d localHalf;
	Vector2d absHalf;
	double localAngle;
	double absAngle;
};

} // namespace OvGUI
