#include "game/screens/highlighteddisplay.h"

#include "game/session/calltrace.h"

#include <algorithm>

#include "game/levels/element.h"
#include "game/screens/mouseovertag.h"
#include "toolkit/graphicprogressbar.h"

namespace {

std::unique_ptr<OvGUI::GraphicProgressBar> makeMiniBar()
{
	auto bar = std::make_unique<OvGUI::GraphicProgressBar>("mini_health_bar_left",
		"mini_health_bar_middle", "mini_health_bar_right", "mini_health_back_left",
		"mini_health_back_middle", "mini_health_back_right", 1, 1, -2);
	bar->setActualDisplayRatioFull(0.0);
	bar->setPixSize(HighlightedDisplay::kBarWidth, 20);
	bar->setAlign(OvGUI::Window::kAlignLeft, OvGUI::Window::kAlignTop);
	bar->setPixAlPos(10, 10);
	bar->setVisible(true);
	return bar;
}

} // namespace

HighlightedDisplay::HighlightedDisplay(GameWindow* game)
	: game(game),
	  highlightedTag(std::make_unique<MouseOverTag>(game)),
	  comparisonTag(std::make_unique<MouseOverTag>(game)),
	  highlightedBar(makeMiniBar()),
	  targetBar(makeMiniBar())
{
}

HighlightedDisplay::~HighlightedDisplay() = default;

void HighlightedDisplay::setNewHighlightedElement(Element* e)
{
	if (!e || e->getElementType() != kElementCharacter)
		return;
	// highlightedBar->setActualDisplayRatioFull(hit points / maximum): wired when
	// CharacterElement exists.
}

void HighlightedDisplay::setNewTargetedElement(Element* e)
{
	if (!e || e->getElementType() != kElementCharacter)
		return;
	// targetBar->setActualDisplayRatioFull(hit points / maximum): wired when
	// CharacterElement exists.
}

void HighlightedDisplay::update()
{
	CallTrace::note("HighlightedDisplay::update");
	// The highlighted element and the target come from the game window (wired when
	// GameWindow exists); without them both tags are hidden.
	highlightedTag->setVisible(false);
	comparisonTag->setVisible(false);
}

void HighlightedDisplay::drawStats(Element* e, OvGUI::ProgressBar* bar)
{
	if (!e || !bar || e->getElementType() != kElementCharacter)
		return;
	// Drawn when the character's health bar needs showing (CharacterElement): wired when it
	// exists.
}

float HighlightedDisplay::tagOpacity(double cameraFade)
{
	return float(std::clamp(2.0 * (1.0 - cameraFade), 0.0, 1.0));
}

void HighlightedDisplay::draw()
{
	// The camera's fade comes from the game window (wired when GameWindow exists); with no
	// fade the tags are opaque.
	float opacity = tagOpacity(0.0);
	comparisonTag->draw(opacity);
	highlightedTag->draw(opacity);
}
