/*
 * Draws a picture through an image map shared with other users, so each draw first sets the clip,
 * cell, blending and colour it depends on. A playing animation supplies the map, cell and frame
 * variables in place of the sprite's own cell; update advances it and draw only reads it. Without
 * a map or window nothing is drawn.
 */
#include "toolkit/pictures/sprite.h"

#include "toolkit/pictures/animation.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/core/window.h"

namespace OvGUI {

Sprite::Sprite(Window* w) : window(w) {}

Sprite::~Sprite() = default;

void Sprite::setBlitColour(float r, float g, float b, float a)
{
	colourR = r;
	colourG = g;
	colourB = b;
	colourA = a;
}

void Sprite::getBlitColour(float& r, float& g, float& b, float& a) const
{
	r = colourR;
	g = colourG;
	b = colourB;
	a = colourA;
}

void Sprite::playAnimation(AnimationDef* def, double speedMult, Listener* listener)
{
	animation = std::make_unique<Animation>(listener, def, speedMult);
}

void Sprite::removeCurrentAnimation()
{
	animation.reset();
}

double Sprite::getAnimSpeedMult() const
{
	return animation ? animation->getSpeedMult() : 1.0;
}

void Sprite::update()
{
	if (animation)
		animation->update();
}

void Sprite::draw()
{
	ImageMap* map = imageMap;
	int drawCell = cell;
	bool frameFlipX = false;
	bool frameFlipY = false;
	float frameScale = 1.0f;
	float frameAngle = 0.0f;
	Vector2d offset(0.0, 0.0);
	if (animation) {
		map = animation->getImageMap();
		drawCell = animation->getCellNum();
		animation->getCurrentVars(frameFlipX, frameFlipY, frameScale, frameAngle, offset);
	}
	if (!map || !window)
		return;

	map->setClip(false, 0, 0, 0, 0);
	map->setCell(drawCell);
	int const cw = map->getCellWidth();
	int const ch = map->getCellHeight();
	// A width of 10 over a cell 40 wide gives 0.25; a cell of zero width takes 1.0, which avoids
	// the division.
	double const scale = naturalSize || cw == 0 ? 1.0 : width / cw;

	bool const drawFlipX = flipX ? !frameFlipX : frameFlipX;
	bool const drawFlipY = flipY ? !frameFlipY : frameFlipY;
	int const x = window->spriteToScreenX(flipX ? pos.x - offset.x : pos.x + offset.x);
	int const y = window->spriteToScreenY(flipY ? pos.y - offset.y : pos.y + offset.y);
	int const left = x - cw / 2;
	int const top = y - ch / 2;
	// One mirror reverses the sense of the frame's turn and two cancel out: angle 30 with frame
	// angle 10 gives 20 under a single flip, 40 under none or both.
	double const drawAngle = flipX != flipY ? angle - frameAngle : angle + frameAngle;

	if (additive)
		map->setAdditiveBlending();
	else
		map->setNormalBlending();
	map->setBlitColour(colourR, colourG, colourB, colourA);
	map->blitAlphaRectFx(left, top, float(drawAngle), float(scale * frameScale), 1.0f, drawFlipX,
	                     drawFlipY);
	// Blending is state of the shared map, so it is put back for whoever draws from it next.
	if (additive)
		map->setNormalBlending();
}

void Sprite::drawHighlight(float factor)
{
	draw();
	float const r = colourR;
	float const g = colourG;
	float const b = colourB;
	float const a = colourA;
	bool const wasAdditive = additive;
	additive = true;
	// The second pass reads the same fields as the first, hence the saved copies; alpha 0.8 with
	// factor 0.5 draws at 0.4.
	setBlitColour(1.0f, 1.0f, 1.0f, a * factor);
	draw();
	setBlitColour(r, g, b, a);
	additive = wasAdditive;
}

} // namespace OvGUI
