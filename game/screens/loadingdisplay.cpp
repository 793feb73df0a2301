/*
 * Draws the loading text through one shared object, created on first use and again after
 * deleteInstance.
 */
#include "game/screens/loadingdisplay.h"

#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/files/stringtable.h"

std::unique_ptr<LoadingDisplay> LoadingDisplay::sInstance;

LoadingDisplay* LoadingDisplay::instance()
{
	if (!sInstance)
		sInstance.reset(new LoadingDisplay());
	return sInstance.get();
}

void LoadingDisplay::deleteInstance()
{
	sInstance.reset();
}

void LoadingDisplay::drawLoadingMessage()
{
	str const message = OvGUI::StringTable::instance()->getString("ingameloading");
	OvGUI::Font* font = OvGUI::Fonts::instance()->getFont(0);
	if (!font)
		return;
	// The dark copy goes first, one pixel right and down, so that the white text lands over it.
	font->setColour(0, 0, 0.2, 1);
	font->drawStringFromLeft(message, 21, 21);
	font->setColour(1, 1, 1, 1);
	font->drawStringFromLeft(message, 20, 20);
}
