/*
 * Moves a drop along a slanted line to its landing point, then fades a splash picture there. The
 * constructor works backwards from the landing point to a random start, update advances the fall
 * or the splash, and draw picks streak or picture by the same splashing flag, which is never
 * cleared once set.
 */
#include "game/objects/raindrop.h"

#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/core/shapes.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"
#include "toolkit/core/window.h"

RainDrop::RainDrop(OvGUI::ImageMapCellPair* image, double x, double y)
	: image(image), direction(-1, 8), landing(x, y)
{
	direction.normalize();
	// With 600 to 700 units to fall at 1500 to 1600 units per second, a drop lands after about
	// 0.38 to 0.47 seconds.
	pos = landing - direction * OvGUI::randomDouble(600, 700);
	streakLength = OvGUI::randomDouble(85, 150);
	speed = OvGUI::randomDouble(1500, 1600);
	r = OvGUI::randomFloat(0.78f, 0.82f);
	g = OvGUI::randomFloat(0.78f, 0.82f);
	b = OvGUI::randomFloat(0.95f, 1.0f);
	alpha = OvGUI::randomFloat(0.1f, 0.2f);
}

void RainDrop::update()
{
	update(OvGUI::Timer::instance()->getDeltaT());
}

void RainDrop::update(double dt)
{
	if (!splashing) {
		OvGUI::Vector2d const step = direction * (speed * dt);
		pos += step;
		if (pos.y >= landing.y) {
			// The splash shows where the streak was last drawn.
			splashing = true;
			splashTime = 0;
			splashAlpha = 1;
			pos -= step;
		}
	}
	// Not an else, so the landing frame's whole dt counts as splash time: with dt 0.1, splashAlpha
	// is 0.6 after that update.
	if (splashing) {
		splashTime += dt;
		splashAlpha = 1 - 4 * splashTime;
		if (splashTime > kSplashTime) {
			splashAlpha = 0;
			done = true;
		}
	}
}

void RainDrop::draw(OvGUI::Window* window, double strength)
{
	if (!window)
		return;
	if (!splashing) {
		OvGUI::Vector2d const tail = pos - direction * streakLength;
		OvGUI::Shapes::instance()->drawLineSprite(window, pos.x, pos.y, tail.x, tail.y, r, g, b,
			alpha * strength);
		return;
	}
	OvGUI::ImageMap* map = image ? image->getImageMap() : nullptr;
	if (!map)
		return;
	image->setCell();
	map->setBlitColour(1, 1, 1, 1);
	int const x = window->spriteToScreenX(pos.x - map->getCellWidth() / 2);
	int const y = window->spriteToScreenY(pos.y - map->getCellHeight() / 2);
	map->blitAlphaRectFx(x, y, 0.0f, 1.0f, float(strength * splashAlpha * 0.2));
}
