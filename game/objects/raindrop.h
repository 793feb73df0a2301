#pragma once

#include "toolkit/geometry/vector2d.h"

namespace OvGUI {
class ImageMapCellPair;
class Window;
} // namespace OvGUI

// One drop of a weather spot's rain: a streak that falls down and slightly left from above
// its landing point, then splashes there for a quarter of a second and is done. The spot
// deletes it once it is done.
class RainDrop {
public:
	// The splash picture is not owned (null: the splash shows nothing). x, y: the landing
	// point in level coordinates.
	RainDrop(OvGUI::ImageMapCellPair* image, double x, double y);

	// Advances the drop by the frame time of the toolkit timer.
	void update();
	void update(double dt);
	// Falling: a line along the streak in the window's sprite space. Splashing: the splash
	// picture centred on the drop. Both faded by the spot's strength.
	void draw(OvGUI::Window* window, double strength);
	bool isDone() const { return done; }

	OvGUI::Vector2d getPos() const { return pos; }
	OvGUI::Vector2d getLandingPoint() const { return landing; }
	// Unit length: down and slightly left.
	OvGUI::Vector2d getDirection() const { return direction; }
	double getStreakLength() const { return streakLength; }
	double getSpeed() const { return speed; }
	float getAlpha() const { return alpha; }
	bool isSplashing() const { return splashing; }
	double getSplashAlpha() const { return splashAlpha; }

	static constexpr double kSplashTime = 0.25;

private:
	OvGUI::ImageMapCellPair* image; // not owned: the image maps'
	OvGUI::Vector2d pos{0, 0};
	OvGUI::Vector2d direction;
	OvGUI::Vector2d landing;
	double streakLength;
	double speed;
	float r, g, b, alpha;
	bool splashing = false;
	double splashTime = 0;
	double splashAlpha = 0;
	bool done = false;
};
