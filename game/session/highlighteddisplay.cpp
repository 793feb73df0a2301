/*
 * Keeps two floating health bars, one for the highlighted element and one for the player's target,
 * and two text tags, one for the highlighted element and one for the player's own horse as a
 * comparison. update() asks the game for the current elements, then moves the bars and fills the
 * tags; draw() asks again and picks which bars to show. Positions come from the last update(), so
 * it has to run before draw(). When the subject changes, the setNew calls set the displayed ratio
 * to the new character's health.
 */
#include "game/session/highlighteddisplay.h"
#include "base/saturate.h"

#include "game/levels/calltrace.h"

#include <algorithm>

#include "game/characters/characterelement.h"
#include "game/economy/horseelement.h"
#include "game/levels/element.h"
#include "game/story/mouseovertag.h"
#include "game/characters/camera.h"
#include "game/session/gamewindow.h"
#include "toolkit/widgets/graphicprogressbar.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/files/utils.h"

namespace {

std::unique_ptr<OvGUI::GraphicProgressBar> makeMiniBar()
{
	auto bar = std::make_unique<OvGUI::GraphicProgressBar>("mini_health_bar_left",
		"mini_health_bar_middle", "mini_health_bar_right", "mini_health_back_left",
		"mini_health_back_middle", "mini_health_back_right", 1, 1, -2);
	bar->setActualDisplayRatioFull(0.0);
	bar->setPixSize(HighlightedDisplay::kBarWidth, 20);
	bar->setAlign(OvGUI::Window::kAlignLeft, OvGUI::Window::kAlignTop);
	// Holds only until placeBar() first moves the bar.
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

namespace {

// The element type is checked before the static_cast, so null and other kinds of element give null
// and callers need only test the result.
CharacterElement* asCharacter(Element* e)
{
	return e && e->getElementType() == kElementCharacter ? static_cast<CharacterElement*>(e)
														 : nullptr;
}

} // namespace

void HighlightedDisplay::setNewHighlightedElement(Element* e)
{
	if (CharacterElement* character = asCharacter(e))
		highlightedBar->setActualDisplayRatioFull(character->getHitPointsRatioFull());
}

void HighlightedDisplay::setNewTargetedElement(Element* e)
{
	if (CharacterElement* character = asCharacter(e))
		targetBar->setActualDisplayRatioFull(character->getHitPointsRatioFull());
}

void HighlightedDisplay::placeBar(CharacterElement* character, OvGUI::GraphicProgressBar* bar)
{
	// The position is the bar's left edge, so half its width is taken off after the conversion to
	// screen pixels. kBarOffset is added before the conversion, in sprite units.
	OvGUI::Vector2d p = character->getMouseOverTextPos();
	OvGUI::Window* window = game;
	// The screen position saturates at the ends of the int range, and so does the bar's.
	bar->setPixAlPos(SaturateToInt32(double(window->spriteToScreenX(p.x)) - kBarWidth / 2),
		window->spriteToScreenY(p.y + kBarOffset));
	bar->setActualRatioFull(character->getHitPointsRatioFull());
	bar->update();
}

// Gives the player's own horse only while another vehicle is highlighted and the owned one is
// sellable and near the view; otherwise null, which hides the comparison.
HorseElement* HighlightedDisplay::comparedHorse(Element* highlighted) const
{
	if (!highlighted || highlighted->getElementType() != kElementVehicle)
		return nullptr;
	CharacterElement* player = game->getPlayerCharacter();
	HorseElement* owned = player ? player->getOwnedHorse() : nullptr;
	if (!owned || owned == highlighted || !owned->getSellable())
		return nullptr;
	OvGUI::Window* window = game;
	OvGUI::Vector2d p = owned->getPos();
	bool inView = p.x > window->getSpriteLeft() - kCompareMargin &&
				  p.x < window->getSpriteRight() + kCompareMargin &&
				  p.y > window->getSpriteTop() - kCompareMargin &&
				  p.y < window->getSpriteBottom() + kCompareMargin;
	return inView ? owned : nullptr;
}

void HighlightedDisplay::update()
{
	CallTrace::note("HighlightedDisplay::update");
	if (!game)
		return;
	Element* highlighted = game->getHighlightedElement();
	Element* target = game->getPlayersTargetElement();
	// Done before the early returns below, so the target's bar follows it even when nothing is
	// highlighted.
	if (CharacterElement* character = asCharacter(target))
		placeBar(character, targetBar.get());
	if (!highlighted) {
		highlightedTag->setVisible(false);
		comparisonTag->setVisible(false);
		return;
	}
	if (CharacterElement* character = asCharacter(highlighted))
		placeBar(character, highlightedBar.get());
	// The bar is already placed by now, so a character without text can still show its health.
	if (!highlighted->showMouseOverText()) {
		highlightedTag->setVisible(false);
		comparisonTag->setVisible(false);
		return;
	}
	highlightedTag->setText(highlighted->getMouseOverText());
	highlightedTag->setDesiredWorldPos(highlighted->getMouseOverTextPos());
	highlightedTag->setVisible(true);

	HorseElement* owned = comparedHorse(highlighted);
	if (!owned) {
		comparisonTag->setVisible(false);
		return;
	}
	comparisonTag->setText(OvGUI::StringTable::instance()->getString(
		"mouseoverbuycompareyourhorse", owned->getQualityDisplayString(),
		OvGUI::intToCommaString(owned->getSellPrice())));
	comparisonTag->setDesiredWorldPos(owned->getMouseOverTextPos());
	comparisonTag->setVisible(true);
}

void HighlightedDisplay::drawStats(Element* e, OvGUI::ProgressBar* bar)
{
	CharacterElement* character = asCharacter(e);
	if (!character || !bar || !character->healthBarNeedsToBeShown())
		return;
	bar->draw();
}

float HighlightedDisplay::tagOpacity(double cameraFade)
{
	// Stays at full opacity until the fade passes one half: 0.25 gives 1.5, clamped to 1, while
	// 0.75 gives 0.5 and 1 gives 0.
	return float(std::clamp(2.0 * (1.0 - cameraFade), 0.0, 1.0));
}

void HighlightedDisplay::draw()
{
	if (!game)
		return;
	Element* highlighted = game->getHighlightedElement();
	Element* target = game->getPlayersTargetElement();
	CharacterElement* player = game->getPlayerCharacter();
	bool fighting = player && (player->getStateFighting() || player->getStateUndefendedAttack());
	if (target && fighting)
		drawStats(target, targetBar.get());
	// In a fight a highlighted target already has its bar from the step above, so a second one is
	// skipped. Outside a fight the target's bar isn't drawn, and this one serves.
	if (highlighted && (!fighting || highlighted != target))
		drawStats(highlighted, highlightedBar.get());
	Camera* camera = game->getCamera();
	float opacity = tagOpacity(camera ? camera->getFadeOpacity() : 0.0);
	comparisonTag->draw(opacity);
	highlightedTag->draw(opacity);
}
