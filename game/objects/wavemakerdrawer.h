#pragma once

#include <memory>

#include "base/str.h"
#include "toolkit/geometry/vector2d.h"

namespace OvGUI {
class Animation;
class ImageMapCellPair;
class Window;
} // namespace OvGUI

// One look of a wave: an animation of the animation definitions (or a fixed picture) drawn
// translucent, turned to the direction the wave drifts. Every wave drawn with one drawer
// shows the same frame.
class WaveMakerDrawer {
public:
	WaveMakerDrawer();
	virtual ~WaveMakerDrawer();
	WaveMakerDrawer(WaveMakerDrawer const&) = delete;
	WaveMakerDrawer& operator=(WaveMakerDrawer const&) = delete;

	// The animation of that name, playing at speed 1; an unknown name leaves the drawer
	// without one, and it draws nothing.
	void setAnimationName(str name);
	// A fixed picture drawn instead of the animation; not owned; null for none.
	void setImage(OvGUI::ImageMapCellPair* cell) { image = cell; }
	OvGUI::Animation* getAnimation() const { return animation.get(); }
	// Advances the animation.
	void update();
	// The picture's centre on the position, turned by direction - 90 degrees, with the blit
	// colour (1, 1, 1, 0.35) and the alpha.
	void draw(OvGUI::Window* window, OvGUI::Vector2d position, double direction, double alpha);

private:
	OvGUI::ImageMapCellPair* image = nullptr;
	std::unique_ptr<OvGUI::Animation> animation;
};
