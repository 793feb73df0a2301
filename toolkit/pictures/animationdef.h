#pragma once

#include <memory>
#include <vector>

#include "base/str.h"
#include "toolkit/pictures/animationframe.h"
#include "toolkit/geometry/vector2d.h"

namespace OvGUI {

class ImageMap;
class ImageMapCellPair;

// A named frame animation of image-map cells, shared by every animation that plays it and
// never changed after loading: a total duration split between the frames by their weights,
// a looping flag and a drawing priority.
class AnimationDef {
public:
	AnimationDef();
	~AnimationDef();
	AnimationDef(AnimationDef const&) = delete;
	AnimationDef& operator=(AnimationDef const&) = delete;

	void setTime(double t) { totalTime = t; }
	double getTime() const { return totalTime; }
	void setLooping(bool l) { looping = l; }
	bool getLooping() const { return looping; }
	void setPriority(int p) { priority = p; }
	int getPriority() const { return priority; }

	// Appends a frame; time is its weight (and its fraction until normalizeTimes).
	void addFrame(ImageMap* map, int cell, double time, bool flipX, bool flipY, int offsetX,
	              int offsetY, float angle, float scale, bool interpolate, int priority);
	// Appends a frame of the named cell of the image maps' cell-name map; adds nothing when
	// the name is not there.
	void addFrame(str cellName, double time, bool flipX, bool flipY, int offsetX, int offsetY,
	              float angle, float scale, bool interpolate, int priority);
	// The same with the cell pair already looked up; adds nothing for null.
	void addFrame(ImageMapCellPair* pair, double time, bool flipX, bool flipY, int offsetX,
	              int offsetY, float angle, float scale, bool interpolate, int priority);

	// Each frame's fraction = its weight / the sum of the weights. When the weights do not
	// add up to a positive number the frames share the duration equally.
	void normalizeTimes();
	// totalTime x frame i's fraction; 0 for a frame that does not exist.
	double getRealFrameTime(int i) const;

	int getNumFrames() const { return int(frames.size()); }
	// Null for a frame that does not exist.
	AnimationFrame* getFrame(int i) const;
	ImageMap* getImageMap(int i) const;

	// Equal duration, looping flag and frame count.
	bool sameTimingAs(AnimationDef const* other) const;

	// Flips, scale, angle and offset of frame i at timeIntoFrame seconds into it, blended
	// towards the next frame when frame i interpolates (the next of the last frame is the
	// first when looping, else the last itself). A frame of zero time counts as finished
	// (t = 1). Leaves the outputs alone for a frame that does not exist.
	void getCurrentVars(int frame, float timeIntoFrame, bool& flipX, bool& flipY, float& scale,
	                    float& angle, Vector2d& offset) const;

private:
	double totalTime = 1.0;
	bool looping = false;
	int priority = 0;
	std::vector<std::unique_ptr<AnimationFrame>> frames;
};

} // namespace OvGUI
