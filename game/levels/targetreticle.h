#pragma once

#include "toolkit/geometry/vector2d.h"

namespace OvGUI {
class ImageMapCellPair;
class Window;
} // namespace OvGUI

// The ring of turning target icons round the player's target. One per session; the game
// window turns it each frame while the game is not frozen, and the targeted element sets
// its colour, ellipse, icon count, speed and centre and draws it in its own place in the
// level's drawing order.
class TargetReticle {
public:
	TargetReticle();
	~TargetReticle();
	TargetReticle(TargetReticle const&) = delete;
	TargetReticle& operator=(TargetReticle const&) = delete;

	void setColour(float r, float g, float b, float a);
	void setPos(OvGUI::Vector2d p) { pos = p; }
	// Radius width / 2, vertical factor (height / 2) / radius, the tilt in degrees.
	void setDimensions(int width, int height, double tilt);
	void setNumIcons(int n) { numIcons = n; }
	void setRotationalVel(double v) { rotationalVel = v; }
	// angle -= frame time x speed; at or below minus one icon spacing (360 / icons), one
	// spacing is added back, so the angle stays within one spacing of 0.
	void update();
	// The icons on the ellipse in the window's level space.
	void draw(OvGUI::Window* window);

	double getAngle() const { return angle; }
	void setAngle(double a) { angle = a; }
	double getRadius() const { return radius; }
	double getVerticalFactor() const { return verticalFactor; }
	double getTilt() const { return tilt; }
	int getNumIcons() const { return numIcons; }
	// Icon i's offset from the centre (before the sprite's own turn).
	OvGUI::Vector2d getIconOffset(int i) const;

private:
	OvGUI::ImageMapCellPair* icon; // not owned
	OvGUI::Vector2d pos{0, 0};
	float colour[4] = {1, 1, 1, 1};
	double rotationalVel = 180.0;
	double angle = 0.0;
	int numIcons = 5;
	double radius = 30.0;
	double verticalFactor = 0.6;
	double tilt = 0.0;
};
