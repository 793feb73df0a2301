/*
 * Draws the experience bar near the bottom left of the screen, with the level numbers above its
 * ends. The constructor takes the place from the screen height once, so a later change of height
 * doesn't move it. Each update() passes fade and position to the bar, and draw() uses the same
 * values for the numbers, keeping the two together.
 */
#include "game/screens/xpprogressdisplay.h"

#include "game/session/calltrace.h"

#include <string>

#include "game/screens/options.h"
#include "toolkit/font.h"
#include "toolkit/fonts.h"
#include "toolkit/graphicprogressbar.h"
#include "toolkit/manager.h"

XPProgressDisplay::XPProgressDisplay(GameWindow* game)
	: game(game),
	  bar(std::make_unique<OvGUI::GraphicProgressBar>("xp_bar_left", "xp_bar_middle",
		  "xp_bar_right", "xp_back_left", "xp_back_middle", "xp_back_right", 3, 3, -8)),
	  x(10),
	  y(Options::instance()->getHeight() - 85)
{
	bar->setActualDisplayRatioFull(0.0);
	bar->setPixSize(width, 20);
	bar->setAlign(OvGUI::Window::kAlignLeft, OvGUI::Window::kAlignTop);
	bar->setPixAlPos(x, y);
	bar->setVisible(true);
}

XPProgressDisplay::~XPProgressDisplay() = default;

void XPProgressDisplay::update()
{
	CallTrace::note("XPProgressDisplay::update");
	// The fade states follow the player's experience and level (the experience system):
	// wired when the characters' experience system exists. Until then the bar stays hidden.
	bar->setOpacitySelf(fade);
	bar->setPixAlPos(x, y);
	bar->update();
}

void XPProgressDisplay::draw()
{
	if (state == kHidden)
		return;
	bar->draw();
	OvGUI::Font* font = OvGUI::Fonts::instance()->getFont(4);
	// Without the font the bar is still drawn and just the numbers are left out.
	if (!font)
		return;
	using OvGUI::Manager;
	// With shownLevel 4 the left end reads 4 and the right end 5.
	str left(std::to_string(shownLevel).c_str());
	str right(std::to_string(shownLevel + 1).c_str());
	font->setColour(Manager::titleColourR, Manager::titleColourG, Manager::titleColourB,
		Manager::titleColourA * fade);
	font->drawStringFromLeft(left, x + 1, y - 24);
	font->drawStringFromRight(right, x + width - 7, y - 24);
	font->setColour(Manager::textShadowColourR, Manager::textShadowColourG,
		Manager::textShadowColourB, Manager::textShadowColourA * fade);
	// One pixel up and left of the first pass and painted over it.
	font->drawStringFromLeft(left, x, y - 25);
	font->drawStringFromRight(right, x + width - 8, y - 25);
}
