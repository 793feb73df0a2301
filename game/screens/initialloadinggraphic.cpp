#include "game/screens/initialloadinggraphic.h"

#include "game/screens/options.h"
#include "toolkit/ovgame.h"

InitialLoadingGraphic* InitialLoadingGraphic::singleton = nullptr;

InitialLoadingGraphic* InitialLoadingGraphic::instance()
{
	if (!singleton)
		singleton = new InitialLoadingGraphic();
	return singleton;
}

void InitialLoadingGraphic::deleteInstance()
{
	delete singleton;
	singleton = nullptr;
}

void InitialLoadingGraphic::draw(float r, float g, float b)
{
	// Drawn before the toolkit's primitives may exist, so through the host window's own fill.
	int cx = Options::instance()->getWidth() / 2;
	int cy = Options::instance()->getHeight() / 2;
	OvGUI::OvGame::drawFillRect(cx - 60, cy - 4, cx + 60, cy + 4, r, g, b, 1.0);
}
