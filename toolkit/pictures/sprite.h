#pragma once

#include "toolkit/geometry/vector2d.h"

#include <memory>

namespace OvGUI {

class Animation;
class AnimationDef;
class ImageMap;
class Listener;
class Window;

// A picture placed in a window's sprite space: a fixed image-map cell, or the current frame
// of a playing animation, drawn centred on its position with a width (the height follows the
// cell's proportions) or at the cell's own size, turned, mirrored, tinted and optionally
// blended additively. The frame's own flips, offset, angle and scale come on top; the
// offset and angle are mirrored with the sprite.
//
// The sprite owns its animation; the window and image map are only used.
class Sprite {
public:
	explicit Sprite(Window* window);
	~Sprite();
	Sprite(Sprite const&) = delete;
	Sprite& operator=(Sprite const&) = delete;

	void setImageMap(ImageMap* map) { imageMap = map; }
	ImageMap* getImageMap() const { return imageMap; }
	void setCell(int c) { cell = c; }
	int getCell() const { return cell; }
	void setPos(Vector2d p) { pos = p; }
	Vector2d getPos() const { return pos; }
	void setWidth(double w) { width = w; }
	double getWidth() const { return width; }
	// Draw at the cell's own size from now on; there is no way back.
	void setNaturalSize() { naturalSize = true; }
	// Degrees, counter-clockwise on screen.
	void setAngle(double a) { angle = a; }
	double getAngle() const { return angle; }
	void setFlip(bool x, bool y)
	{
		flipX = x;
		flipY = y;
	}
	bool getFlipX() const { return flipX; }
	bool getFlipY() const { return flipY; }
	void setBlitColour(float r, float g, float b, float a);
	void getBlitColour(float& r, float& g, float& b, float& a) const;
	void setAdditiveColour(bool a) { additive = a; }
	bool getAdditiveColour() const { return additive; }

	// Replaces the playing animation with a new one of def (listener not owned).
	void playAnimation(AnimationDef* def, double speedMult, Listener* listener);
	Animation* getAnimation() const { return animation.get(); }
	// The sprite shows its own cell again.
	void removeCurrentAnimation();
	// 1.0 when no animation plays.
	double getAnimSpeedMult() const;

	// Advances the animation, if any.
	void update();
	void draw();
	// Draws normally, then once more additively in white at alpha x factor; the colour and
	// blending are left as they were.
	void drawHighlight(float factor);

private:
	Window* window; // not owned: the window the sprite draws for
	Vector2d pos{0.0, 0.0};
	double width = 10.0;
	bool naturalSize = false;
	int cell = 0;
	double angle = 0.0;
	bool flipX = false;
	bool flipY = false;
	std::unique_ptr<Animation> animation;
	ImageMap* imageMap = nullptr; // not owned: the image map registry's
	float colourR = 1.0f;
	float colourG = 1.0f;
	float colourB = 1.0f;
	float colourA = 1.0f;
	bool additive = false;
};

} // namespace OvGUI
