#pragma once

#include "toolkit/geometry/vector2d.h"

namespace OvGUI {

class AnimationDef;
class ImageMap;
class Listener;

// One playing instance of an animation definition, with its own clock and speed, advanced
// once per frame by update(). A non-looping animation stops on its last frame and tells its
// listener once. Its first update only arms the clock, so a new animation shows its first
// frame for one whole frame.
//
// A definition without frames (all of its cells missing) shows nothing: the animation has no
// image map and counts as done at its first update, which tells the listener.
class Animation {
public:
	// Frame updates skip at most this many frames, however long the frame time was.
	static constexpr int kMaxFrameSkip = 30;

	// Neither the listener nor the definition is owned.
	Animation(Listener* listener, AnimationDef* def, double speedMult);

	void update();

	// Of the current frame; null or 0 and false when the definition has no frames.
	ImageMap* getImageMap() const;
	int getCellNum() const;
	bool getFlipX() const;
	bool getFlipY() const;
	// The current frame's priority, or the definition's when the frame says -1.
	int getPriority() const;
	void getCurrentVars(bool& flipX, bool& flipY, float& scale, float& angle,
	                    Vector2d& offset) const;

	AnimationDef* getAnimationDef() const { return definition; }
	double getSpeedMult() const { return speedMult; }
	double getTimePosition() const { return timePosition; }
	int getFrameNum() const { return frame; }
	bool isDone() const { return done; }

	// When both definitions have the same timing, takes over the other's clock (time, frame,
	// speed, frame start, done and first-update flags) and answers true; else changes nothing.
	bool matchTimingWith(Animation const* other);

private:
	void finish();

	AnimationDef* definition; // not owned: the animation registry's
	Listener* listener; // not owned
	double timePosition = 0.0;
	int frame = 0;
	double frameStartTime = 0.0;
	bool done = false;
	bool firstUpdate = true;
	double speedMult;
};

} // namespace OvGUI
