/*
 * Draws a ring of identical icons turning along a flattened, tilted ellipse. update moves one
 * shared angle, getIconOffset turns it into an icon's place, and draw puts the sprite there.
 */
#include "game/levels/targetreticle.h"

#include "game/levels/calltrace.h"

#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/pictures/sprite.h"
#include "toolkit/core/timer.h"
#include "toolkit/core/window.h"

TargetReticle::TargetReticle() : icon(OvGUI::ImageMaps::instance()->getCell("target")) {}

TargetReticle::~TargetReticle() = default;

void TargetReticle::setColour(float r, float g, float b, float a)
{
	colour[0] = r;
	colour[1] = g;
	colour[2] = b;
	colour[3] = a;
}

void TargetReticle::setDimensions(int width, int height, double t)
{
	radius = width * 0.5;
	// Width 200 and height 100 give radius 100 and factor 0.5; zero width gives factor 0 instead
	// of a division by zero.
	verticalFactor = radius != 0 ? (height * 0.5) / radius : 0.0;
	tilt = t;
}

void TargetReticle::update()
{
	CallTrace::note("TargetReticle::update");
	if (numIcons <= 0)
		return;
	double spacing = 360.0 / numIcons;
	angle -= OvGUI::Timer::instance()->getDeltaT() * rotationalVel;
	// The icons are alike, so a step of one spacing leaves the ring looking the same: with 8
	// icons, -46 becomes -1.
	if (angle <= -spacing)
		angle += spacing;
}

OvGUI::Vector2d TargetReticle::getIconOffset(int i) const
{
	double a = angle + i * 360.0 / numIcons;
	OvGUI::Vector2d offset(0, 0);
	offset.setPolar(radius, a);
	// Flattening comes before the tilt, so the whole ellipse turns; the other way round it would
	// always be squashed along the screen's vertical.
	offset.y *= verticalFactor;
	double length = offset.getR();
	offset.setPolar(length, offset.getTheta() + tilt);
	return offset;
}

void TargetReticle::draw(OvGUI::Window* window)
{
	if (!window || !icon || !icon->getImageMap() || numIcons <= 0)
		return;
	icon->setCell();
	OvGUI::ImageMap* map = icon->getImageMap();
	if (map->getCellWidth() <= 0 || map->getCellHeight() <= 0)
		return;
	map->setNormalBlending();
	map->setBlitColour(colour[0], colour[1], colour[2], colour[3]);
	OvGUI::Sprite sprite(window);
	sprite.setImageMap(map);
	sprite.setCell(icon->getCellIndex());
	sprite.setNaturalSize();
	sprite.setBlitColour(colour[0], colour[1], colour[2], colour[3]);
	for (int i = 0; i < numIcons; ++i) {
		double a = angle + i * 360.0 / numIcons;
		sprite.setPos(pos + getIconOffset(i));
		sprite.setAngle(a + tilt);
		sprite.draw();
	}
}
