#pragma once

#include "base/str.h"
#include "toolkit/core/listener.h"

#include <memory>

class Element;
class StorySession;
class TTextGraphic;

namespace OvGUI {
class Button;
class ImageMapCellPair;
} // namespace OvGUI

// The one open tutorial box: a tiled frame with text, optionally the shared OK or Yes and No
// buttons, and a hand-drawn red loop around the one thing the player is asked to click. While
// it asks for anything (a button, an element, a bubble, an inventory cell, a walk, or an
// answer through its buttons) it refuses every other action the game asks it about; a box
// that asks for nothing lets everything through.
//
// Coordinates are screen pixels unless named level coordinates. The box is laid out only by
// autoPlacement or manualPlacement, so scripts configure it first and place it last.
class TutorialDialogue : public OvGUI::Listener {
public:
	static constexpr int kDefaultTileSize = 30;
	// Refused clicks after which, or seconds after which, the reminder arrow blinks.
	static constexpr int kArrowRefusals = 3;
	static constexpr double kArrowAfterSeconds = 40.0;
	// Shown time below which the box's own buttons and the allowed element do not react.
	static constexpr double kButtonDelay = 0.5;
	static constexpr double kElementDelay = 0.7;

	TutorialDialogue();
	~TutorialDialogue() override;
	TutorialDialogue(TutorialDialogue const&) = delete;
	TutorialDialogue& operator=(TutorialDialogue const&) = delete;

	// ---- configuration ----
	void setText(str t) { text = t; }
	str getText() const { return text; }
	// At least 3 tiles each way, whole tiles, rounded up.
	void setMinSize(int w, int h);
	void setAllowButton(OvGUI::Button* b) { allowButton = b; }
	void setAllowElementClick(Element* e) { allowElement = e; }
	void setAllowBubbleClick(int id) { allowBubble = id; }
	void setAllowInvItemClick(int x, int y)
	{
		allowInvItemX = x;
		allowInvItemY = y;
	}
	void setAllowWalkToAnyPoint() { allowWalkToAnyPoint = true; }
	// Places and loops come from scripts: each coordinate is brought within
	// +-kCoordinateLimit (NaN to 0), a square far larger than any screen or level, so that
	// the layout's sums stay inside int.
	static constexpr int kCoordinateLimit = 32768;
	// A rectangle in the 800 x 600 frame centred on the screen.
	void setCustomCircle(int x1, int y1, int x2, int y2);
	// A rectangle in level coordinates.
	void setCustomSpriteCircle(double x1, double y1, double x2, double y2);
	void setCircleOpenCorner(int corner) { circleOpenCorner = corner; }
	void setCircleColour(float r, float g, float b, float a);
	void setHasOkButton(bool on) { hasOkButton = on; }
	void setHasYesNoButton(bool on) { hasYesNoButton = on; }
	void setInvisibleCircle() { invisibleCircle = true; }

	// ---- the player's answer ----
	bool didTutorialAllowedAction() const { return tutorialAllowedAction; }
	bool getYesClicked() const { return yesClicked; }
	bool getNoClicked() const { return noClicked; }

	// ---- layout ----
	// The box's text and buttons laid out at its position.
	void init();
	// The loop's screen rectangle from what is allowed (later sources override earlier ones).
	void initCircle();
	// The loop's rectangle for targets in the level, followed every frame.
	void setSpriteCircle();
	// Beside the loop, away from the player where possible.
	void autoPlacement();
	// Top-left at (x, y) in the 800 x 600 frame centred on the screen.
	void manualPlacement(int x, int y);
	// Tries the candidate places round the loop in a fixed order; false when none fits (the
	// box then stands at the last one). area is x1, y1, x2, y2.
	bool findAutoPos(bool avoid, int const area[4]);
	bool testPos(bool avoid, int const area[4]) const;

	// ---- frame ----
	void update();
	// Whether the box shows now. A box whose loop marks something in the level, or a button,
	// belongs to the screen that shows it: while that screen is hidden (the inventory, the map
	// or the comic covers the game) or, for the game screen, a dialog pauses it, the box and
	// its loop wait unseen.
	bool isShownNow() const;
	// Nothing while the box is not shown.
	void draw();
	void drawCircle(int x1, int y1, int x2, int y2);

	// ---- permission questions; count adds refusals to the refused count ----
	bool restrictsPlayer() const;
	bool allowButtonUse(OvGUI::Button* b, bool count);
	bool allowElementClick(Element* e, bool count);
	bool allowBubbleClick(int id, bool count);
	bool allowInvItemClick(int x, int y, bool count);
	bool allowWalkToPoint(int x, int y, bool count);
	bool allowLevelUpWindow(bool count);
	bool allowGeneralAction(bool count);

	// ---- reports of what the player did ----
	void buttonUsed(OvGUI::Button* b);
	void elementClicked(Element* e);
	void bubbleClicked(int id);
	void invItemClicked(int x, int y);
	void walkToPoint(int x, int y);
	// The element is going away: it can no longer be the allowed one.
	void elementRemoved(Element* e);

	void buttonReleased(OvGUI::Button* b) override;

	// ---- state, for the manager's callers and the tests ----
	int getX() const { return x; }
	int getY() const { return y; }
	int getWidth() const { return width; }
	int getHeight() const { return height; }
	int getRight() const { return right; }
	int getBottom() const { return bottom; }
	int getRefusedCount() const { return refusedCount; }
	double getShownTime() const { return shownTime; }
	bool isArrowBlinking() const { return arrowBlinking; }
	double getArrowBlinkAmount() const { return arrowBlinkAmount; }
	bool isCircleOn() const { return circleOn; }
	void getCircleRect(int out[4]) const;
	double getCircleGrow() const { return circleGrow; }
	double getCircleFade() const { return circleFade; }
	Element* getAllowElement() const { return allowElement; }
	OvGUI::Button* getAllowButton() const { return allowButton; }
	TTextGraphic* getTextGraphic() const { return textGraphic.get(); }
	// Where the text's box starts (its laid-out lines may lie above when they overflow it).
	int getTextX() const { return x + insetLeft; }
	int getTextY() const { return y + insetTop; }
	void setPos(int px, int py)
	{
		x = px;
		y = py;
		right = x + width;
		bottom = y + height;
	}

private:
	// The session's game window (the root's child "gamewindow"), or null.
	static StorySession* gameWindow();
	bool isOwnButton(OvGUI::Button* b) const;
	bool bubbleHasOptionLink(OvGUI::Button* b) const;
	bool refuse(bool count);
	// The shared buttons this box holds are in the window tree, where a click finds them
	// whether the box is drawn or not: they are visible only while the box shows.
	void showSharedButtons();
	void releaseSharedButtons();

	str text;
	int width = 0;
	int height = 0;
	int x = 0;
	int y = 0;
	int right = 0;
	int bottom = 0;
	int textX = 0;
	int textY = 0;
	int tileSize = kDefaultTileSize;
	int insetLeft = 25;
	int insetRight = 25;
	int insetTop = 25;
	int insetBottom = 25;
	int refusedCount = 0;
	double shownTime = 0.0;
	bool arrowBlinking = false;
	bool arrowBlinkUp = false;
	double arrowBlinkTime = 0.0;
	double arrowBlinkAmount = 0.0;
	std::unique_ptr<TTextGraphic> textGraphic;
	bool customCircleOn = false;
	int customCircle[4] = {0, 0, 0, 0};
	bool customSpriteCircleOn = false;
	double customSpriteCircle[4] = {0, 0, 0, 0};
	int placedCircle[4] = {0, 0, 0, 0};
	bool circleOn = false;
	int circleRect[4] = {0, 0, 0, 0};
	bool spriteCircleOn = false;
	double spriteCircle[4] = {0, 0, 0, 0};
	int circleOpenCorner = 0;
	float circleColour[4] = {0.6f, 0.2f, 0.1f, 1.0f};
	OvGUI::Button* allowButton = nullptr;  // not owned, compared and placed round
	Element* allowElement = nullptr;       // not owned; cleared when the element goes
	int allowBubble = -1;
	int allowInvItemX = -1;
	int allowInvItemY = -1;
	bool allowWalkToAnyPoint = false;
	bool hasOkButton = false;
	bool hasYesNoButton = false;
	bool invisibleCircle = false;
	bool yesClicked = false;
	bool noClicked = false;
	bool tutorialAllowedAction = false;
	double circleTime = 0.0;
	double circleGrow = 0.0;
	double circleFade = 0.0;
	// Frame cells in the order top-left, top, top-right, right, bottom-right, bottom,
	// bottom-left, left, fill; not owned.
	OvGUI::ImageMapCellPair* frameCells[9] = {};
	OvGUI::ImageMapCellPair* arrowCell = nullptr; // not owned
};
