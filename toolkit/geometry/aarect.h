#pragma once

#include "toolkit/geometry/shape.h"

namespace OvGUI {

// An axis-aligned rectangle. Its local corners are offsets from the shape's position; the
// absolute corners are those offsets (mirrored and scaled) around the absolute position.
// The owner's angle moves the rectangle's position but does not turn it.
class AARect : public Shape {
public:
	AARect(Vector2d localPos, double x1, double y1, double x2, double y2);
	~AARect() override;

	void computeAbs() override;
	bool intersect(Circle* other) override;
	// Overlapping or touching.
	bool intersect(AARect* other) override;
	bool intersect(RotRect* other) override;
	using Shape::intersect;
	void draw(Window* w, bool fill, double r, double g, double b, double a) override;

	double getAbsX1() const { return absX1; }
	double getAbsY1() const { return absY1; }
	double getAbsX2() const { return absX2; }
	double getAbsY2() const { return absY2; }

private:
	double localX1, localY1, localX2, localY2;
	double absX1, absY1, absX2, absY2;
};

} // namespace OvGUI
