#pragma once

namespace OvGUI {

class ImageMap;
class ImageMapCellPair;

// One frame of an animation definition: a cell shown for a share of the definition's
// duration, mirrored, moved, turned and scaled, optionally blending its offset, angle and
// scale into the next frame's over its time.
class AnimationFrame {
public:
	// The cell-name map's pair of the frame's cell (null for frames added by image map and
	// number). Neither is owned: both belong to the image map registry.
	ImageMapCellPair* cellPair = nullptr;
	ImageMap* imageMap = nullptr;
	int cell = 0;
	// The share of the total duration once normalised; until then, the weight.
	double timeFraction = 0.0;
	// The weight as given.
	double time = 0.0;
	bool flipX = false;
	bool flipY = false;
	int offsetX = 0;
	int offsetY = 0;
	// Degrees added to the sprite's angle.
	float angle = 0.0f;
	// Factor on the sprite's scale.
	float scale = 1.0f;
	bool interpolate = false;
	// -1: the definition's priority.
	int priority = -1;
};

} // namespace OvGUI
