/*
 * Supplies the random choices for each new wave and passes updates and drawing on to the looks it
 * owns. The wave maker keeps the drawn index and gives it back when drawing.
 */
#include "game/objects/wavemakertype.h"

#include "game/objects/wavemakerdrawer.h"
#include "toolkit/files/utils.h"

WaveMakerType::WaveMakerType() = default;

WaveMakerType::~WaveMakerType() = default;

void WaveMakerType::addDrawer(WaveMakerDrawer* drawer)
{
	drawers.emplace_back(drawer);
}

WaveMakerDrawer* WaveMakerType::getDrawer(int index) const
{
	if (index < 0 || index >= int(drawers.size()))
		return nullptr;
	return drawers[size_t(index)].get();
}

int WaveMakerType::getRandomIndex()
{
	// With no drawers both bounds are 0; getDrawer then finds nothing at index 0 and nothing is
	// drawn.
	return OvGUI::randomInt(0, int(drawers.size()));
}

double WaveMakerType::getWaveSpeed(int)
{
	return OvGUI::randomDouble(20, 25);
}

double WaveMakerType::getFadeInTimeInc(int)
{
	// The four spans follow one another, so a whole life lasts from 0.1 + 0.5 + 0.01 + 0.5 = 1.11
	// to 1.0 + 0.8 + 0.1 + 0.8 = 2.7 seconds.
	return OvGUI::randomDouble(0.1, 1.0);
}

double WaveMakerType::getFullVisibleTimeInc(int)
{
	return OvGUI::randomDouble(0.5, 0.8);
}

double WaveMakerType::getFadeOutTimeInc(int)
{
	return OvGUI::randomDouble(0.01, 0.1);
}

double WaveMakerType::getFullFadedTimeInc(int)
{
	return OvGUI::randomDouble(0.5, 0.8);
}

void WaveMakerType::update()
{
	for (auto& drawer : drawers)
		drawer->update();
}

void WaveMakerType::draw(OvGUI::Window* window, int drawerIndex, OvGUI::Vector2d position,
                         double direction, double alpha)
{
	if (WaveMakerDrawer* drawer = getDrawer(drawerIndex))
		drawer->draw(window, position, direction, alpha);
}
