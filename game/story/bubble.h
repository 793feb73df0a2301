#pragma once

#include "base/str.h"
#include "toolkit/core/listener.h"
#include "toolkit/geometry/vector2d.h"

#include <functional>
#include <memory>
#include <vector>

class CharacterElement;
class StorySession;
class TTextGraphic;
struct BubbleTextStyle;

namespace OvGUI {
class Button;
class ImageMapCellPair;
class TextLink;
class Window;
} // namespace OvGUI

// One speech or thought balloon over the game screen: a frame laid from tiled border cells
// with a pointer toward the speaker, an optional name tab on its top edge, a wrapped body text
// and optional answer options the player clicks.
//
// A bubble is not a window: it draws itself into the game window through that window's
// sprite-to-screen conversions, and its options are text links added to the window (so that
// they get the mouse) but drawn by the bubble. Positions are in the window's sprite (level)
// coordinates, y growing downward.
//
// Set up in this order: constructor, source (setCharacter or setPositioningInvMouth), flags,
// text, options, initButton, then the manager's placement (setBubblePos). The manager updates,
// draws, closes and deletes it.
class Bubble : public OvGUI::Listener {
public:
	enum Type { kSpeech = 0, kThought = 1 };
	// Sides of the frame, as the pointer and the visible-area clamp name them.
	enum Side { kNone = -1, kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };
	// Placement ranges: where the bubble goes relative to its source.
	enum Placement { kAbove = 0, kBelow = 1, kRightOf = 2, kLeftOf = 3 };

	// One border piece: its cell (null when the name is unknown; its size is then 0 x 0),
	// the part of it that overlaps the inner rectangle (corners across x and y, edges and
	// pointers across the edge in inset) and, for pointers, the tip inside the cell.
	struct Tile {
		OvGUI::ImageMapCellPair* cell = nullptr;
		int w = 0, h = 0;
		int insetX = 0, insetY = 0;
		int inset = 0;
		int tipX = 0, tipY = 0;
	};
	enum TileRole {
		kTopLeft, kTopRight, kBottomRight, kBottomLeft,
		kLeftEdge, kTopEdge, kRightEdge, kBottomEdge,
		kPointerLeft, kPointerTop, kPointerRight, kPointerBottom,
		kTitleLeft, kTitleRight, kTitleMiddle,
		kTileRoles
	};

	// window: drawn into and given the option links; its visible sprite area bounds the
	// bubble. gameWindow: the player for proximity (may be null).
	Bubble(OvGUI::Window* window, StorySession* gameWindow, int type);
	~Bubble() override;
	Bubble(Bubble const&) = delete;
	Bubble& operator=(Bubble const&) = delete;

	// ---- set-up ----
	void setCharacter(CharacterElement* speaker);
	void setPositioningInvMouth(OvGUI::Vector2d p, str t);
	void setClickable(bool c) { clickable = c; }
	void setCloseOnDone(bool c) { closeOnDone = c; }
	void setText(str t) { text = t; }
	void setOpacity(float o) { opacity = o; }
	void setChatWith(CharacterElement* c) { chatWith = c; }
	void setAllowOffscreenBubble(bool a) { allowOffscreenBubble = a; }
	void setTimedLife(bool on, double seconds);
	void setProximityBased(bool on, double d, OvGUI::Vector2d playerPos, OvGUI::Vector2d sourcePos);
	void addOptionLink(str text);
	// Lays out title, text and options and sets the size.
	void initButton();
	// The content size (text plus options) and from it the bubble's size.
	void setContentSize(int w, int h);
	void setBubblePos(double x, double y) { bubblePos = shownPos = OvGUI::Vector2d(x, y); }
	void setBubbleDesiredPos(double x, double y) { bubblePos = shownPos = OvGUI::Vector2d(x, y); }

	// The text box width the body text is finally laid out at (200, 300 or 400) and the content
	// size there. measure(width) gives the content size (text plus options) laid out at that
	// width: a tall narrow content is laid out again wider.
	struct ContentSize {
		int boxWidth = 0;
		int w = 0, h = 0;
	};
	static ContentSize chooseContentWidth(std::function<ContentSize(int boxWidth)> const& measure);

	// ---- reading, by the length of the text ----
	// How long a clickable bubble of the text stays open before a click may close it.
	static double readingDelay(str const& text);
	// How long a passing note of the text (one nobody clicks away) stays to be read: two
	// seconds to notice it and one for every ten characters.
	static double readingTime(str const& text);

	// ---- queries ----
	bool isOpen() const { return open; }
	bool isDone() const { return done; }
	bool isClickable() const { return clickable; }
	bool isTimed() const { return timed; }
	bool isProximityBased() const { return proximityBased; }
	CharacterElement* getCharacter() const { return character; }
	CharacterElement* getChatWith() const { return chatWith; }
	int getOptionPressed() const { return optionPressed; }
	double getTimeBubbleHasBeenOpen() const { return timeOpen; }
	int getBubbleWidth() const { return bubbleWidth; }
	int getBubbleHeight() const { return bubbleHeight; }
	int getContentWidth() const { return contentWidth; }
	int getContentHeight() const { return contentHeight; }
	float getOpacity() const { return opacity; }
	double getFade() const { return fade; }
	static float getDefaultOpacity() { return 0.9f; }
	static float getBackgroundOpacity() { return 0.6f; }
	int getLeft() const { return int(spritePos.x); }
	int getTop() const { return int(spritePos.y); }
	int getRight() const { return getLeft() + bubbleWidth; }
	int getBottom() const { return getTop() + bubbleHeight; }
	void getBubbleAreaSprite(double& x1, double& y1, double& x2, double& y2) const;
	OvGUI::Vector2d getBubbleSource() const;
	OvGUI::Vector2d getBubblePos() const { return bubblePos; }
	// The top-left corner relative to the source point as drawn: bubblePos, unless the
	// bubble had to turn or move to stay whole in the kept area.
	OvGUI::Vector2d getShownPos() const { return shownPos; }
	OvGUI::Vector2d getSpritePos() const { return spritePos; }
	OvGUI::Vector2d getSourcePoint() const { return sourcePoint; }
	int getClampedEdge() const { return clampedEdge; }
	str getTitle() const { return title; }
	str getText() const { return text; }
	bool matchesOptionLink(OvGUI::Button* b) const;
	std::vector<OvGUI::TextLink*> const& getOptionLinks() const { return optionLinks; }
	bool canHaveClickTutorial() const { return clickable && !timed && !proximityBased; }
	bool isHighlightable() const;
	bool bubbleReadyToClose() const { return (closeOnDone && done && !fadeOutOn) || optionPressed >= 0; }
	// A character that leaves play is no longer the one spoken to.
	void forgetCharacter(CharacterElement* c);

	// ---- geometry ----
	Tile const& getTile(TileRole role) const { return tiles[role]; }
	int getBorderLeft() const { return borderLeft; }
	int getBorderRight() const { return borderRight; }
	int getBorderTop() const { return borderTop; }
	int getBorderBottom() const { return borderBottom; }
	int getMinWidth() const { return minWidth; }
	int getMinHeight() const { return minHeight; }
	// The box of bubblePos values that puts the pointer near the source on that side.
	void getBubbleRangeLocal(int side, int& xMin, int& xMax, int& yMin, int& yMax) const;
	// The rectangle the bubble would cover with bubblePos = local; unchanged outputs for a
	// character bubble without a character.
	void getBubbleAreaSpriteFromPos(OvGUI::Vector2d local, double& x1, double& y1, double& x2,
		double& y2) const;
	// Where the bubble's rectangle must lie to be seen whole, in sprite coordinates: the area
	// the session's HUD leaves free (the window's visible area without a session), less what
	// the name tab reaches beyond the rectangle.
	void getKeptArea(double& left, double& top, double& right, double& bottom) const;
	// How far the name tab reaches out of the bubble's rectangle to the left, above it and to
	// the right; all 0 without a title.
	void getTitleOverhang(int& left, int& top, int& right) const;
	// The rectangle from the source point and bubblePos, whole in the kept area. A bubble that
	// would stick out turns to the other side of its source when it sticks out on its own
	// side and fits there, and then moves inward, its pointer still toward the source. A
	// bubble kept on screen (allowOffscreenBubble) whose source has left the area instead
	// goes along the area's edge with its offset, the source point with it (clampedEdge).
	void calculateSpritePosFromLocalPos();
	// The pointer's side (Side) and its tip relative to the source point.
	void getBestTriagEdge(int& side, double& dx, double& dy) const;

	// ---- per frame ----
	void update();
	void draw(bool unused);
	void closeBubble();
	// A click on the game screen while this is the bubble to close; index is its id.
	void messageMousePressed(int index);

	// ---- Listener ----
	void buttonReleased(OvGUI::Button* b) override;

private:
	void becomeDone();
	void playBubbleOut();
	// One text layout of the body at box width, with the options; the content size.
	ContentSize layoutAt(int boxWidth, BubbleTextStyle const& style);
	void drawBubble();
	void drawContent();
	void drawTitle();
	// The name tab's left end and width for the inner rectangle's left and right x.
	void titleTab(int x1, int x2, int& tx, int& tw) const;
	// The pointer's side and tip for the top-left corner at local from the source point.
	void triagEdgeAt(OvGUI::Vector2d local, int& side, double& dx, double& dy) const;
	// The rectangle kept whole in the area (see calculateSpritePosFromLocalPos); shownPos.
	void keepWhole(double left, double top, double right, double bottom);
	void blit(TileRole role, double spriteX, double spriteY);
	void drawTiled(TileRole role, int x1, int y1, int x2, int y2);
	void drawEdge(TileRole edge, TileRole pointer, bool pointerHere, bool vertical, int across,
		int from, int to, int tipX, int tipY);

	OvGUI::Window* window; // not owned
	StorySession* gameWindow; // not owned
	int type;
	bool open = true;
	bool done = false;
	bool clickable = false;
	bool timed = false;
	bool proximityBased = false;
	bool closeOnDone = false;
	double fade = 0;
	bool fadeInOn = true;
	bool fadeOutOn = false;
	double lifeLeft = 0;
	double timeOpen = 0;
	double proximityDistance = 0;
	bool allowOffscreenBubble = false;
	int clampedEdge = kNone;
	OvGUI::Vector2d playerStartPos{0, 0};
	OvGUI::Vector2d sourceStartPos{0, 0};
	OvGUI::Vector2d bubblePos{0, 0};
	OvGUI::Vector2d shownPos{0, 0};
	OvGUI::Vector2d spritePos{0, 0};
	int sourceKind = 0;
	CharacterElement* character = nullptr; // not owned
	OvGUI::Vector2d sourcePoint{0, 0};
	CharacterElement* chatWith = nullptr; // not owned
	OvGUI::Vector2d fixedSourcePoint{0, 0};
	int contentWidth = 0, contentHeight = 0;
	int bubbleWidth = 0, bubbleHeight = 0;
	str title;
	str text;
	std::unique_ptr<TTextGraphic> titleGraphic;
	std::unique_ptr<TTextGraphic> textGraphic;
	std::vector<OvGUI::TextLink*> optionLinks; // owned
	int optionPressed = -1;
	float backgroundColour[4] = {0.937f, 0.922f, 0.835f, 1.0f};
	float tint[3] = {1.0f, 1.0f, 1.0f};
	float opacity = 0.9f;
	int borderLeft = 0, borderRight = 0, borderTop = 0, borderBottom = 0;
	int padLeft = 0, padRight = 0, padTop = 0, padBottom = 0;
	Tile tiles[kTileRoles];
	int titleLeftOverlap = 0, titleRightOverlap = 0;
	int minWidth = 0, minHeight = 0;
	bool snapToTiles = false;
	int snapStepX = 0, snapStepY = 0;
	int cornersWidth = 0, cornersHeight = 0;
	bool cutEdgeForPointer = false;
};
