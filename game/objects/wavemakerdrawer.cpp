/*
 * Draws one look of a wave, taking the cell from the fixed picture if there is one and otherwise
 * from the animation. The animation moves on only in update, so several draws between two updates
 * show the same frame.
 */
#include "game/objects/wavemakerdrawer.h"

#include <cmath>

#include "toolkit/pictures/animation.h"
#include "toolkit/pictures/animationdefs.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/core/window.h"

WaveMakerDrawer::WaveMakerDrawer() = default;

WaveMakerDrawer::~WaveMakerDrawer() = default;

void WaveMakerDrawer::setAnimationName(str name)
{
	// Dropped before the lookup, so an unknown name does not leave the previous animation playing.
	animation.reset();
	OvGUI::AnimationDef* def = OvGUI::AnimationDefs::instance()->get(name);
	if (def)
		animation = std::make_unique<OvGUI::Animation>(nullptr, def, 1.0);
}

void WaveMakerDrawer::update()
{
	if (animation)
		animation->update();
}

void WaveMakerDrawer::draw(OvGUI::Window* window, OvGUI::Vector2d position, double direction,
                           double alpha)
{
	OvGUI::ImageMap* map = nullptr;
	int cell = -1;
	if (image) {
		map = image->getImageMap();
		cell = image->getCellIndex();
	} else if (animation) {
		map = animation->getImageMap();
		cell = animation->getCellNum();
	}
	if (!map || !window)
		return;
	// fmod keeps the sign of its first argument, hence the correction below: direction 270 gives
	// 180, while direction 0 gives -90 and then 270.
	double angle = std::fmod(direction - 90.0, 360.0);
	if (angle < 0)
		angle += 360.0;
	map->setCell(cell);
	map->setBlitColour(1, 1, 1, 0.35f);
	map->blitAlphaFloatWithCenter(window->spriteToScreenXDouble(position.x),
	                              window->spriteToScreenYDouble(position.y),
	                              map->getCellWidth() * 0.5, map->getCellHeight() * 0.5,
	                              float(angle), 1.0f, float(alpha));
}
