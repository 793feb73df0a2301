/*
 * Loads one level and shows it through a movable view. The constructor loads it, updateSelf shifts
 * the centre by the arrow keys and updates the level, and draw paints it with a caption. placeView
 * turns the centre and the page size into sprite edges, and it has to run before the level is
 * updated or drawn.
 */
#include "game/screens/demolevelpage.h"

#include "game/levels/level.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/core/input.h"
#include "toolkit/core/ovevent.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"

#include <cstdio>

DemoLevelPage::DemoLevelPage()
{
	setName("demolevel");
	setUseVirtCoordPos(true, true);
	setUseVirtCoordDim(true, true);
	setVirtSize(1, 1);
	level = std::make_unique<Level>(this, nullptr);
	loaded = level->load(false, "france");
	placeView();
}

DemoLevelPage::~DemoLevelPage() = default;

void DemoLevelPage::setViewCentre(OvGUI::Vector2d c)
{
	centre = c;
	placeView();
}

void DemoLevelPage::placeView()
{
	// An 800 wide page centred on -9630 gets left -10030 and right -9230.
	int const left = OvGUI::roundToInt(centre.x - getPixWidth() / 2.0);
	int const top = OvGUI::roundToInt(centre.y - getPixHeight() / 2.0);
	setSpriteLeft(left);
	setSpriteTop(top);
	setSpriteRight(left + getPixWidth());
	setSpriteBottom(top + getPixHeight());
}

void DemoLevelPage::updateSelf()
{
	OvGUI::Window::updateSelf();
	// While hidden, the page still fits its view but ignores the keys and does not update the
	// level.
	if (!isVisible()) {
		placeView();
		return;
	}
	OvGUI::Input* input = OvGUI::Input::instance();
	// Scaled by frame time: 0.05 seconds moves 30 pixels. Opposite keys cancel out.
	double const step = kScrollSpeed * OvGUI::Timer::instance()->getDeltaT();
	OvGUI::Vector2d move(0, 0);
	if (input->isDown(OvGUI::Key::kLeft))
		move.x -= step;
	if (input->isDown(OvGUI::Key::kRight))
		move.x += step;
	if (input->isDown(OvGUI::Key::kUp))
		move.y -= step;
	if (input->isDown(OvGUI::Key::kDown))
		move.y += step;
	centre = centre + move;
	// The size of the page may have changed too.
	placeView();
	level->update(false);
}

void DemoLevelPage::draw()
{
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	placeView();
	level->draw();

	OvGUI::Font* font = OvGUI::Fonts::instance()->getFont(0);
	font->setColour(0.24, 0.15, 0.06, getOpacity());
	char line[128];
	std::snprintf(line, sizeof line, "Level \"france\" at (%d, %d): the arrow keys move the view",
		OvGUI::roundToInt(centre.x), OvGUI::roundToInt(centre.y));
	font->drawStringFromLeft(line, getLeft() + 40, getTop() + 30);
	OvGUI::Window::draw();
}
