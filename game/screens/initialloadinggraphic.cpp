#include "game/screens/initialloadinggraphic.h"

#include "game/screens/options.h"
#include "toolkit/ovgame.h"

std::unique_ptr<InitialLoadingGraphic> InitialLoadingGraphic::sInstance;

InitialLoadingGraphic* InitialLoadingGraphic::instance()
{
	if (!sInstance)
		sInstance.reset(new InitialLoadingGraphic());
	return sInstance.get();
}

void InitialLoadingGraphic::deleteInstance()
{
	sInstance.reset();
}

void InitialLoadingGraphic::draw(float r, float g, float b)
{
	// Drawn before the toolkit's primitives may exist, so through the host window's own fill.
	int cx = Options::instance()->getWidth() / 2;
	int cy = Options::instance()->getHeight() / 2;
	OvGUI::OvGame::drawFillRect(cx - 60, cy - 4, cx + 60, cy + 4, r, g, b, 1.0);
}
