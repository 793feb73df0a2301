#pragma once

#include "toolkit/geometry/shape.h"

namespace OvGUI {

// A circle shape; its absolute radius is the local radius times the scale.
class Circle : public Shape {
public:
	Circle(Vector2d localPos, double radius);
	~Circle() override;

	void computeAbs() override;
	// Strictly closer than the sum of the radii: touching circles do not intersect.
	bool intersect(Circle* other) override;
	// Touching a side counts, touching a corner does not.
	bool intersect(AARect* other) override;
	// The axis-aligned test in the rectangle's own frame.
	bool intersect(RotRect* other) override;
	using Shape::intersect;
	void draw(Window* w, bool fill, double r, double g, double b, double a) override;

	double getLocalRadius() const { return localRadius; }
	double getAbsRadius() const { return absRadius; }

	// The axis-aligned test on absolute values: centre c, radius r, rectangle x1..x2, y1..y2.
	static bool circleHitsBox(Vector2d c, double r, double x1, double y1, double x2, double y2);

private:
	double localRadius;
	double absRadius;
};

} // namespace OvGUI
