#pragma once

#include <memory>

namespace OvGUI {
class GraphicProgressBar;
class ProgressBar;
} // namespace OvGUI

class CharacterElement;
class Element;
class HorseElement;
class GameWindow;
class MouseOverTag;

// The HUD part of the game window that labels what the player points at and whom it
// fights: a tag with the highlighted element's mouse-over text, a tag comparing the
// player's own horse while a horse for sale is pointed at, and mini health bars over the
// highlighted character and the player's target.
class HighlightedDisplay {
public:
	static constexpr int kBarWidth = 80;
	static constexpr int kBarOffset = -3;
	// How far outside the view the player's own horse may stand and still be compared.
	static constexpr double kCompareMargin = 60.0;

	explicit HighlightedDisplay(GameWindow* game);
	~HighlightedDisplay();
	HighlightedDisplay(HighlightedDisplay const&) = delete;
	HighlightedDisplay& operator=(HighlightedDisplay const&) = delete;

	// A character's bar jumps to its hit-point ratio at once.
	void setNewHighlightedElement(Element* e);
	void setNewTargetedElement(Element* e);
	void update();
	// The tags at 2 x (1 - camera fade), bounded to 0..1.
	void draw();
	void drawStats(Element* e, OvGUI::ProgressBar* bar);

	MouseOverTag* getHighlightedTag() const { return highlightedTag.get(); }
	MouseOverTag* getComparisonTag() const { return comparisonTag.get(); }
	OvGUI::GraphicProgressBar* getHighlightedBar() const { return highlightedBar.get(); }
	OvGUI::GraphicProgressBar* getTargetBar() const { return targetBar.get(); }
	// The opacity of the tags for a camera fade.
	static float tagOpacity(double cameraFade);
	GameWindow* getGameWindow() const { return game; }

private:
	// The bar over the character's mouse-over text position, eased toward its health.
	void placeBar(CharacterElement* character, OvGUI::GraphicProgressBar* bar);
	// The player's own sellable horse, in or near the view, while another vehicle is pointed
	// at; null otherwise.
	HorseElement* comparedHorse(Element* highlighted) const;

	GameWindow* game; // not owned
	std::unique_ptr<MouseOverTag> highlightedTag;
	std::unique_ptr<MouseOverTag> comparisonTag;
	std::unique_ptr<OvGUI::GraphicProgressBar> highlightedBar;
	std::unique_ptr<OvGUI::GraphicProgressBar> targetBar;
};
