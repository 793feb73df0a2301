/*
 * Lays out, places, animates and draws one speech or thought balloon. The constructor measures the
 * border cells and derives borders, minimum size and snapping from them; initButton then sizes the
 * balloon around its wrapped text and option links. Each update advances the fade and recomputes
 * the position from bubblePos and the current source point, leaving spritePos, sourcePoint,
 * shownPos and clampedEdge for draw to work from. Clicks, a spent life time and distance all end
 * in becomeDone, which starts the fade-out where closeOnDone is set.
 */
#include "game/story/bubble.h"

#include "game/characters/characterelement.h"
#include "game/objects/soundeffectsystem.h"
#include "game/story/storysession.h"
#include "game/story/tutorialmanager.h"
#include "text/textgraphic.h"
#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/shapes.h"
#include "toolkit/widgets/textlink.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"
#include "toolkit/core/window.h"

#include <algorithm>
#include <cmath>

namespace {

// One row per TileRole. The constructor reads a and b as insetX and insetY for corners, and a
// alone as inset for the rest. The cell names carry the side opposite to their role:
// tile_speech_arrow_right fills kPointerLeft, its tip at x = 1 near the cell's left end.
struct TileSpec {
	char const* cell;
	int a, b;       // corners: insets across x and y; edges: inset; pointers: inset
	int tipX, tipY; // pointers only
};

// In TileRole order; the title pieces carry their overlap in a.
TileSpec const kSpeechTiles[Bubble::kTileRoles] = {
	{"tile_speech_bubble_bottom_right_corner", 10, 11, 0, 0},
	{"tile_speech_bubble_bottom_left_corner", 10, 11, 0, 0},
	{"tile_speech_bubble_top_left_corner", 10, 11, 0, 0},
	{"tile_speech_bubble_top_right_corner", 10, 11, 0, 0},
	{"tile_speech_bubble_right", 10, 0, 0, 0},
	{"tile_speech_bubble_bottom", 11, 0, 0, 0},
	{"tile_speech_bubble_left", 10, 0, 0, 0},
	{"tile_speech_bubble_top", 11, 0, 0, 0},
	{"tile_speech_arrow_right", 10, 0, 1, 12},
	{"tile_speech_arrow_bottom", 11, 0, 13, 2},
	{"tile_speech_arrow_left", 10, 0, 18, 12},
	{"tile_speech_arrow_top", 11, 0, 13, 18},
	{"tile_speech_title_left", 8, 0, 0, 0},
	{"tile_speech_title_right", 5, 0, 0, 0},
	{"tile_speech_title_middle", 0, 0, 0, 0},
};

TileSpec const kThoughtTiles[Bubble::kTileRoles] = {
	{"tile_speech_thought_bottom_right_corner", 5, 5, 0, 0},
	{"tile_thought_bubble_bottom_left_corner", 5, 5, 0, 0},
	{"tile_thought_bubble_top_left_corner", 5, 5, 0, 0},
	{"tile_thougt_bubble_top_right_corner", 5, 5, 0, 0},
	{"tile_thought_bubble_right", 5, 0, 0, 0},
	{"tile_thought_bubble_bottom", 5, 0, 0, 0},
	{"tile_thought_bubble_left", 5, 0, 0, 0},
	{"tile_thought_bubble_top", 5, 0, 0, 0},
	{"tile_thought_bubble_dot_right", 0, 0, 2, 9},
	{"tile_thought_bubble_dot_bottom", 0, 0, 10, 1},
	{"tile_thought_bubble_dot_left", 0, 0, 18, 9},
	{"tile_thought_bubble_dot_top", 0, 0, 9, 17},
	{"tile_speech_title_left", 8, 0, 0, 0},
	{"tile_speech_title_right", 5, 0, 0, 0},
	{"tile_speech_title_middle", 0, 0, 0, 0},
};

int max3(int a, int b, int c) { return std::max(a, std::max(b, c)); }

// The name tab's pieces stand this far above the inner rectangle's top.
constexpr int kTitleRaise = 12;

double clampTo(double v, double low, double high)
{
	OvGUI::boundDouble(v, low, high);
	return v;
}

// The characters of a text (UTF-8 continuation bytes belong to the character before them).
int characterCount(str const& text)
{
	int characters = 0;
	for (char const* c = text.c_str(); *c; ++c)
		if ((static_cast<unsigned char>(*c) & 0xC0) != 0x80)
			++characters;
	return characters;
}

// The smallest corners + n * step that is at least size.
int snapUp(int size, int corners, int step)
{
	if (step <= 0)
		return std::max(size, corners);
	// Rounds the number of steps up: size 100 with corners 40 and step 16 gives (60 + 15) / 16 = 4
	// steps, so 104.
	int n = size > corners ? (size - corners + step - 1) / step : 0;
	return corners + n * step;
}

} // namespace

// The limits are inclusive: 15 characters wait 0 seconds, 16 wait 0.1 and 36 wait 0.4.
// isHighlightable compares the result with timeOpen.
double Bubble::readingDelay(str const& text)
{
	int const characters = characterCount(text);
	if (characters <= 15)
		return 0;
	if (characters <= 25)
		return 0.1;
	if (characters <= 35)
		return 0.2;
	return 0.4;
}

// A note of 35 characters stays 2 + 3.5 = 5.5 seconds, and an empty one still gets 2.
double Bubble::readingTime(str const& text)
{
	return 2 + characterCount(text) / 10.0;
}

struct BubbleTextStyle {
	TColor colour;
	str fontName;
	int lineHeight;
};

Bubble::Bubble(OvGUI::Window* window, StorySession* gameWindow, int type)
	: window(window), gameWindow(gameWindow), type(type)
{
	bool const thought = type == kThought;
	TileSpec const* specs = thought ? kThoughtTiles : kSpeechTiles;
	OvGUI::ImageMaps* maps = OvGUI::ImageMaps::instance();
	for (int i = 0; i < kTileRoles; ++i) {
		Tile& t = tiles[i];
		TileSpec const& s = specs[i];
		t.cell = maps ? maps->getCell(s.cell) : nullptr;
		// setCell comes before the size is read, because the size is asked of the map and not of
		// the cell. Without a map the tile stays 0 x 0 and the drawing code skips it.
		if (t.cell && t.cell->getImageMap()) {
			t.cell->setCell();
			t.w = t.cell->getImageMap()->getCellWidth();
			t.h = t.cell->getImageMap()->getCellHeight();
		}
		// The corners are the first four roles, so this test depends on the order of the TileRole
		// enum.
		if (i <= kBottomLeft) {
			t.insetX = s.a;
			t.insetY = s.b;
		} else {
			t.inset = s.a;
			t.tipX = s.tipX;
			t.tipY = s.tipY;
		}
	}
	titleLeftOverlap = tiles[kTitleLeft].inset;
	titleRightOverlap = tiles[kTitleRight].inset;
	// Thought frames grow in whole edge tiles and keep the edge unbroken beside the pointer's
	// dots; speech frames take any size and open the edge where the arrow joins.
	if (thought) {
		padLeft = 9, padRight = 9, padTop = 7, padBottom = 12;
		snapToTiles = true;
		cutEdgeForPointer = false;
	} else {
		padLeft = 7, padRight = 7, padTop = 5, padBottom = 10;
		snapToTiles = false;
		cutEdgeForPointer = true;
	}

	Tile const& tl = tiles[kTopLeft];
	Tile const& tr = tiles[kTopRight];
	Tile const& br = tiles[kBottomRight];
	Tile const& bl = tiles[kBottomLeft];
	Tile const& le = tiles[kLeftEdge];
	Tile const& te = tiles[kTopEdge];
	Tile const& re = tiles[kRightEdge];
	Tile const& be = tiles[kBottomEdge];
	// A border is how far the farthest of its three pieces reaches outside the inner rectangle: a
	// 30-pixel cell with an inset of 10 reaches 20 out.
	borderLeft = max3(tl.w - tl.insetX, bl.w - bl.insetX, le.w - le.inset);
	borderRight = max3(tr.w - tr.insetX, br.w - br.insetX, re.w - re.inset);
	borderTop = max3(tl.h - tl.insetY, tr.h - tr.insetY, te.h - te.inset);
	borderBottom = max3(bl.h - bl.insetY, br.h - br.insetY, be.h - be.inset);
	// Leaves room for the widest pointer between the two corners. At this width or more, the range
	// in which triagEdgeAt and drawEdge slide the pointer has its low end no higher than its high
	// end.
	minWidth = std::max(tiles[kPointerTop].w, tiles[kPointerBottom].w) +
	           max3(tl.insetX, le.inset, bl.insetX) + borderLeft +
	           max3(tr.insetX, re.inset, br.insetX) + borderRight;
	minHeight = std::max(tiles[kPointerLeft].h, tiles[kPointerRight].h) +
	            max3(tl.insetY, te.inset, tr.insetY) + borderTop +
	            max3(bl.insetY, be.inset, br.insetY) + borderBottom;
	snapStepX = te.w;
	snapStepY = le.h;
	cornersWidth = std::max(tl.w, bl.w) + std::max(tr.w, br.w);
	cornersHeight = std::max(tl.h, tr.h) + std::max(bl.h, br.h);
}

Bubble::~Bubble() { closeBubble(); }

// ---- set-up ----

void Bubble::setCharacter(CharacterElement* speaker)
{
	character = speaker;
	sourceKind = 0;
	if (speaker)
		title = speaker->getDisplayName();
}

// Fixes the source at p. A character set before is kept: it no longer moves the bubble but still
// counts in update's proximity test. An empty t leaves the title as it was.
void Bubble::setPositioningInvMouth(OvGUI::Vector2d p, str t)
{
	fixedSourcePoint = p;
	sourceKind = 1;
	if (t.length() > 0)
		title = t;
}

void Bubble::setTimedLife(bool on, double seconds)
{
	timed = on;
	lifeLeft = seconds;
}

void Bubble::setProximityBased(bool on, double d, OvGUI::Vector2d playerPos,
	OvGUI::Vector2d sourcePos)
{
	proximityBased = on;
	proximityDistance = d;
	playerStartPos = playerPos;
	sourceStartPos = sourcePos;
}

// Makes a link that the bubble owns and closeBubble deletes. Its place in optionLinks is the
// number getOptionPressed later reports. Call it before initButton, which measures the links and
// gives them a common width.
void Bubble::addOptionLink(str label)
{
	auto* link = new OvGUI::TextLink();
	link->setPadText(0, 3, 0, 3);
	link->setText(label);
	link->setBulletPoint("bubble_bullet", 14, 0, 6);
	link->setDefaultTextColour(OvGUI::Manager::textColourR, OvGUI::Manager::textColourG,
		OvGUI::Manager::textColourB, OvGUI::Manager::textColourA);
	OvGUI::Font* font = OvGUI::Fonts::instance()->getFont(0);
	str const before =
		"<font size=\"" + OvGUI::intToString(font ? font->getHeightPix() : 0) + "\">";
	str const after = "</font>";
	link->setUpFormatting(before, after);
	link->setOverFormatting(before, after);
	link->setDownFormatting(before, after);
	link->setOverBackgroundColour(1, 1, 1, 0.5f);
	link->setDownBackgroundColour(1, 1, 1, 0.5f);
	link->setDownOffset(2, 2);
	link->setDrawInNormalHierarchy(false);
	if (window)
		window->addWindowToBottom(link);
	link->setListener(this);
	optionLinks.push_back(link);
}

Bubble::ContentSize Bubble::chooseContentWidth(
	std::function<ContentSize(int boxWidth)> const& measure)
{
	// If 200 gives 180 x 100, then 100 > 90 and 300 is tried; 280 x 70 there is under 0.75 * 280 =
	// 210 and stays. The size returned is that of the last call to measure, which initButton
	// relies on.
	ContentSize c = measure(200);
	if (c.h > 0.5 * c.w)
		c = measure(300);
	if (c.h > 0.75 * c.w)
		c = measure(400);
	return c;
}

void Bubble::initButton()
{
	titleGraphic.reset();
	textGraphic.reset();
	TColor const colour(OvGUI::Manager::textColourR, OvGUI::Manager::textColourG,
		OvGUI::Manager::textColourB, OvGUI::Manager::textColourA);
	OvGUI::Fonts* fonts = OvGUI::Fonts::instance();
	if (title.length() > 0) {
		OvGUI::Font* font = fonts->getFont(1);
		str const name = font ? font->getFontName() : str();
		titleGraphic = TTextGraphic::Create(title, 250, 30, 0, name.c_str(),
			font ? unsigned(font->getHeightPix()) : 16u, colour);
	}
	OvGUI::Font* font = fonts->getFont(0);
	BubbleTextStyle const args{colour, font ? font->getFontName() : str(),
		font ? font->getHeightPix() : 16};
	// Overwritten by each trial layout. As chooseContentWidth returns its last trial, these
	// numbers, textGraphic and the links' layout all belong to the chosen width.
	int textWidth = 0, textHeight = 0;
	ContentSize const c = chooseContentWidth([&](int boxWidth) {
		ContentSize s = layoutAt(boxWidth, args);
		TRect bounds;
		textGraphic->GetTextBounds(&bounds, 1.0f);
		textWidth = bounds.right - bounds.left;
		textHeight = bounds.bottom - bounds.top;
		return s;
	});
	// The layout box was up to 400 wide and 1000 high. Shrinking it to the text plus 3 pixels
	// leaves kVCenter next to no spare height, so the text starts where drawContent puts it.
	textGraphic->SetTextRect(unsigned(std::max(0, textWidth + 3)),
		unsigned(std::max(0, textHeight + 3)));
	for (OvGUI::TextLink* link : optionLinks)
		link->setForcePixWidth(c.w);
	setContentSize(c.w, c.h);
}

// Replaces textGraphic on every call. Widths compete and heights add up: text of 150 x 40 and two
// links of 180 x 20 give 180 x 80.
Bubble::ContentSize Bubble::layoutAt(int boxWidth, BubbleTextStyle const& args)
{
	textGraphic = TTextGraphic::Create(text, unsigned(boxWidth), 1000, TTextGraphic::kVCenter,
		args.fontName.c_str(), unsigned(args.lineHeight), args.colour);
	TRect bounds;
	textGraphic->GetTextBounds(&bounds, 1.0f);
	int const textWidth = bounds.right - bounds.left;
	int const textHeight = bounds.bottom - bounds.top;
	int widest = 0, linksHeight = 0;
	for (OvGUI::TextLink* link : optionLinks) {
		link->setMaxWidth(boxWidth);
		link->varsAreSet();
		widest = std::max(widest, link->getPixWidth());
		linksHeight += link->getPixHeight();
	}
	return ContentSize{boxWidth, std::max(textWidth, widest), textHeight + linksHeight};
}

// For a thought with content 180 wide and borders of 20, the width is 180 + 18 + 40 = 238; corners
// of 50 and a step of 16 turn that into 50 + 12 * 16 = 242. Snapping comes last and does not
// shrink the size, so the minimum still holds.
void Bubble::setContentSize(int w, int h)
{
	contentWidth = w;
	contentHeight = h;
	bubbleWidth = w + padLeft + padRight + borderLeft + borderRight;
	bubbleHeight = h + borderTop + borderBottom + padTop + padBottom;
	OvGUI::boundInt(bubbleWidth, minWidth, 10000);
	OvGUI::boundInt(bubbleHeight, minHeight, 10000);
	if (snapToTiles) {
		bubbleWidth = snapUp(bubbleWidth, cornersWidth, snapStepX);
		bubbleHeight = snapUp(bubbleHeight, cornersHeight, snapStepY);
	}
}

// ---- queries ----

void Bubble::getBubbleAreaSprite(double& x1, double& y1, double& x2, double& y2) const
{
	x1 = spritePos.x;
	y1 = spritePos.y;
	x2 = x1 + bubbleWidth;
	y2 = y1 + bubbleHeight;
}

OvGUI::Vector2d Bubble::getBubbleSource() const
{
	if (sourceKind == 1)
		return fixedSourcePoint;
	if (sourceKind == 0 && character)
		return character->getMouthPos();
	return OvGUI::Vector2d(0, 0);
}

bool Bubble::matchesOptionLink(OvGUI::Button* b) const
{
	return b && std::find(optionLinks.begin(), optionLinks.end(), b) != optionLinks.end();
}

bool Bubble::isHighlightable() const
{
	// Holds back the highlight until the bubble has faded in and the reading delay is over: 40
	// characters need more than 0.4 seconds open.
	return clickable && !done && open && !fadeInOn && !fadeOutOn &&
	       timeOpen > readingDelay(text);
}

void Bubble::forgetCharacter(CharacterElement* c)
{
	if (c && chatWith == c)
		chatWith = nullptr;
}

// ---- geometry ----

void Bubble::getBubbleRangeLocal(int side, int& xMin, int& xMax, int& yMin, int& yMax) const
{
	// In each case k is the offset at which the pointer's tip touches the source, the sum in
	// triagEdgeAt solved for the bubble's corner; the constants then keep the tip at least 10
	// pixels off. A speech bubble 100 high with a bottom border of 15, placed above, has k = 11 -
	// 18 + 15 - 100 = -92 and a y range of -112 to -102.
	int const W = bubbleWidth, H = bubbleHeight;
	switch (side) {
	case kAbove: {
		Tile const& p = tiles[kPointerBottom];
		// From the pointer against the right corner to the pointer against the left one, with 10
		// pixels more at both ends, where the tip stops a little beside the source.
		xMin = tiles[kBottomRight].w - W + (p.w - p.tipX) - 10;
		xMax = -tiles[kBottomLeft].w - p.tipX + 10;
		int const k = p.inset - p.tipY + borderBottom - H;
		yMin = k - 20;
		yMax = k - 10;
		break;
	}
	case kBelow: {
		Tile const& p = tiles[kPointerTop];
		xMin = tiles[kTopRight].w - W + (p.w - p.tipX) - 10;
		xMax = -tiles[kTopLeft].w - p.tipX + 10;
		int const k = p.h - p.tipY - p.inset - borderTop;
		yMin = k + 10;
		yMax = k + 40;
		break;
	}
	case kRightOf: {
		Tile const& p = tiles[kPointerLeft];
		int const k = p.w - p.tipX - p.inset - borderLeft;
		xMin = k + 10;
		xMax = k + 30;
		yMin = tiles[kBottomLeft].h - H + (p.h - p.tipY) - 10;
		yMax = -tiles[kTopLeft].h - p.tipY + 10;
		break;
	}
	default: {
		Tile const& p = tiles[kPointerRight];
		int const k = p.inset - p.tipX + borderRight - W;
		xMin = k - 30;
		xMax = k - 10;
		yMin = tiles[kBottomRight].h - H + (p.h - p.tipY) - 10;
		yMax = -tiles[kTopRight].h - p.tipY + 10;
		break;
	}
	}
}

void Bubble::getBubbleAreaSpriteFromPos(OvGUI::Vector2d local, double& x1, double& y1,
	double& x2, double& y2) const
{
	if (sourceKind == 0 && !character)
		return;
	OvGUI::Vector2d const source = getBubbleSource();
	x1 = source.x + local.x;
	y1 = source.y + local.y;
	x2 = x1 + bubbleWidth;
	y2 = y1 + bubbleHeight;
}

void Bubble::getKeptArea(double& left, double& top, double& right, double& bottom) const
{
	left = top = right = bottom = 0;
	if (gameWindow) {
		gameWindow->getBubbleArea(left, top, right, bottom);
	} else if (window) {
		left = window->getSpriteLeft();
		right = window->getSpriteRight();
		top = window->getSpriteTop();
		bottom = window->getSpriteBottom();
	}
	int overLeft = 0, overTop = 0, overRight = 0;
	getTitleOverhang(overLeft, overTop, overRight);
	left += overLeft;
	top += overTop;
	right -= overRight;
}

void Bubble::getTitleOverhang(int& left, int& top, int& right) const
{
	left = top = right = 0;
	if (title.length() == 0 || !titleGraphic)
		return;
	int tx = 0, tw = 0;
	// Measured from the bubble's own corner, while drawTitle passes sprite positions. The tab's
	// offset depends on x2 - x1 alone, so both get the same tab.
	titleTab(borderLeft, bubbleWidth - borderRight, tx, tw);
	int const tabLeft = tx - (tiles[kTitleLeft].w - titleLeftOverlap);
	int const tabRight = tx + tw - titleRightOverlap + tiles[kTitleRight].w;
	left = std::max(0, -tabLeft);
	top = std::max(0, kTitleRaise - borderTop);
	right = std::max(0, tabRight - bubbleWidth);
}

void Bubble::calculateSpritePosFromLocalPos()
{
	sourcePoint = getBubbleSource();
	// Starts afresh from bubblePos on each call, so a turned or shifted bubble goes back to its
	// own place as soon as there is room.
	shownPos = bubblePos;
	if (!window) {
		spritePos = sourcePoint + bubblePos;
		return;
	}
	double left = 0, top = 0, right = 0, bottom = 0;
	getKeptArea(left, top, right, bottom);
	// Cleared before keepWhole, since triagEdgeAt takes a set clampedEdge as the pointer's side
	// instead of the nearest one.
	clampedEdge = kNone;
	bool const sourceInside = sourcePoint.x >= left && sourcePoint.x <= right &&
	                          sourcePoint.y >= top && sourcePoint.y <= bottom;
	if (!allowOffscreenBubble || sourceInside) {
		keepWhole(left, top, right, bottom);
		return;
	}
	// The source out of the area: the bubble goes along its edge, the source with it.
	if (sourcePoint.x < left) {
		sourcePoint.x = left;
		clampedEdge = kLeft;
	} else if (sourcePoint.x > right) {
		sourcePoint.x = right;
		clampedEdge = kRight;
	} else if (sourcePoint.y < top) {
		sourcePoint.y = top;
		clampedEdge = kTop;
	} else if (sourcePoint.y > bottom) {
		sourcePoint.y = bottom;
		clampedEdge = kBottom;
	}
	// The checks below run left, right, top, bottom, and the last one that applies names the
	// pointer's side, so in a corner of the area the top or bottom wins.
	spritePos = sourcePoint + bubblePos;
	if (spritePos.x < left) {
		spritePos.x = left;
		clampedEdge = kLeft;
	}
	if (spritePos.x + bubbleWidth > right) {
		spritePos.x = right - bubbleWidth;
		clampedEdge = kRight;
	}
	if (spritePos.y < top) {
		spritePos.y = top;
		clampedEdge = kTop;
	}
	if (spritePos.y + bubbleHeight > bottom) {
		spritePos.y = bottom - bubbleHeight;
		clampedEdge = kBottom;
	}
	// Moves the source with the bubble so that shownPos still fits. With left 0, a source at -50
	// and bubblePos.x -60, the source first goes to 0, the bubble from -60 to 0, and the source
	// ends at 60.
	sourcePoint = spritePos - bubblePos;
}

void Bubble::keepWhole(double left, double top, double right, double bottom)
{
	double const W = bubbleWidth, H = bubbleHeight;
	OvGUI::Vector2d local = bubblePos;
	double const x1 = sourcePoint.x + local.x, y1 = sourcePoint.y + local.y;
	int side = kNone;
	double dx = 0, dy = 0;
	triagEdgeAt(local, side, dx, dy);
	int xMin = 0, xMax = 0, yMin = 0, yMax = 0;
	// Turned: a bubble beside (above, below) its source that sticks out on its own side goes
	// to the other side, where there is room for it.
	if ((side == kLeft && x1 + W > right) || (side == kRight && x1 < left)) {
		// Turned to the middle of the other side's range: right of the source, k + 10 to k + 30
		// gives k + 20. Room is tested along this axis alone; the other is left to the shifting
		// below.
		getBubbleRangeLocal(side == kLeft ? kLeftOf : kRightOf, xMin, xMax, yMin, yMax);
		double const turned = sourcePoint.x + (xMin + xMax) / 2;
		if (turned >= left && turned + W <= right)
			local.x = (xMin + xMax) / 2;
	} else if ((side == kBottom && y1 < top) || (side == kTop && y1 + H > bottom)) {
		getBubbleRangeLocal(side == kBottom ? kBelow : kAbove, xMin, xMax, yMin, yMax);
		double const turned = sourcePoint.y + (yMin + yMax) / 2;
		if (turned >= top && turned + H <= bottom)
			local.y = (yMin + yMax) / 2;
	}
	// Moved inward; in an area too small for it the bubble's start (its left and top) shows.
	spritePos = sourcePoint + local;
	if (spritePos.x + W > right)
		spritePos.x = right - W;
	if (spritePos.x < left)
		spritePos.x = left;
	if (spritePos.y + H > bottom)
		spritePos.y = bottom - H;
	if (spritePos.y < top)
		spritePos.y = top;
	// The pointer is worked out from shownPos, so after a turn or a shift it has to hold the
	// offset actually used.
	if (spritePos != sourcePoint + bubblePos)
		shownPos = spritePos - sourcePoint;
}

void Bubble::getBestTriagEdge(int& side, double& dx, double& dy) const
{
	triagEdgeAt(shownPos, side, dx, dy);
}

// Works out a tip for each side relative to the source, which is the origin: across the edge the
// tile fixes it, along the edge it comes as near to 0 as the corners allow. The nearest tip wins:
// a top tip at (0, 15) beats a left tip at (40, 30), 225 against 2500.
void Bubble::triagEdgeAt(OvGUI::Vector2d local, int& side, double& dx, double& dy) const
{
	double const bx = local.x, by = local.y;
	double const W = bubbleWidth, H = bubbleHeight;
	double const L = borderLeft, R = borderRight, T = borderTop, B = borderBottom;
	Tile const& tl = tiles[kTopLeft];
	Tile const& tr = tiles[kTopRight];
	Tile const& br = tiles[kBottomRight];
	Tile const& bl = tiles[kBottomLeft];
	Tile const& pt = tiles[kPointerTop];
	Tile const& pb = tiles[kPointerBottom];
	Tile const& pl = tiles[kPointerLeft];
	Tile const& pr = tiles[kPointerRight];
	struct Tip {
		int side;
		double x, y;
	};
	// In the order that settles ties.
	Tip const tips[4] = {
		{kTop, clampTo(0, bx + L + tl.insetX + pt.tipX, bx + W - R - tr.insetX - (pt.w - pt.tipX)),
			by + T - (pt.h - pt.inset) + pt.tipY},
		{kBottom,
			clampTo(0, bx + L + bl.insetX + pb.tipX, bx + W - R - br.insetX - (pb.w - pb.tipX)),
			by + H - B - pb.inset + pb.tipY},
		{kLeft, bx + L - (pl.w - pl.inset) + pl.tipX,
			clampTo(0, by + T + tl.insetY + pl.tipY, by + H - B - bl.insetY - (pl.h - pl.tipY))},
		{kRight, bx + W - R - pr.inset + pr.tipX,
			clampTo(0, by + T + tr.insetY + pr.tipY, by + H - B - br.insetY - (pr.h - pr.tipY))},
	};
	Tip const* best = &tips[0];
	// A bubble held at the area's edge keeps its pointer on that edge, toward the source outside,
	// even where another tip is nearer.
	if (clampedEdge >= kLeft && clampedEdge <= kBottom) {
		for (Tip const& t : tips)
			if (t.side == clampedEdge)
				best = &t;
	} else {
		// Squared distances: exact for the whole and half pixels involved, so ties are ties.
		double bestDistance = best->x * best->x + best->y * best->y;
		for (Tip const& t : tips) {
			double const d = t.x * t.x + t.y * t.y;
			// Strict, so at equal distance the earlier entry stays: top, bottom, left, right.
			if (d < bestDistance) {
				bestDistance = d;
				best = &t;
			}
		}
	}
	side = best->side;
	dx = best->x;
	dy = best->y;
}

// ---- per frame ----

void Bubble::becomeDone()
{
	done = true;
	if (closeOnDone) {
		fadeOutOn = true;
		// update tests fadeInOn first, so a bubble finished while still appearing would otherwise
		// fade in to the end before it faded out.
		fadeInOn = false;
	}
}

void Bubble::update()
{
	if (!open)
		return;
	double const dt = OvGUI::Timer::instance()->getDeltaT();
	timeOpen += dt;
	if (timed) {
		lifeLeft -= dt;
		if (lifeLeft <= 0 && !done)
			becomeDone();
	}
	if (fadeInOn) {
		// Ten per second: a full fade takes 0.1 seconds in either direction.
		fade += 10 * dt;
		if (fade >= 1) {
			fade = 1;
			fadeInOn = false;
		}
	} else if (fadeOutOn) {
		fade -= 10 * dt;
		if (fade <= 0) {
			fade = 0;
			fadeOutOn = false;
		}
	}
	for (OvGUI::TextLink* link : optionLinks)
		link->setOpacitySelf(fade);
	if (proximityBased && gameWindow && !done) {
		CharacterElement* player = gameWindow->getPlayerCharacter();
		bool away = player && OvGUI::distanceBetweenPoints(player->getPos(), playerStartPos) >=
		                          proximityDistance;
		if (character &&
			OvGUI::distanceBetweenPoints(character->getPos(), sourceStartPos) >= proximityDistance)
			away = true;
		if (away)
			becomeDone();
	}
	calculateSpritePosFromLocalPos();
}

void Bubble::playBubbleOut()
{
	SoundEffectSystem::instance()->playSoundEffect("bubbleout", 0.15f, 0.0f);
}

void Bubble::messageMousePressed(int index)
{
	if (!clickable || !TutorialManager::instance()->allowBubbleClick(index, true))
		return;
	becomeDone();
	TutorialManager::instance()->bubbleClicked(index);
	playBubbleOut();
}

void Bubble::buttonReleased(OvGUI::Button* b)
{
	for (size_t i = 0; i < optionLinks.size(); ++i) {
		if (optionLinks[i] != b)
			continue;
		// The index alone makes bubbleReadyToClose true, so an answered bubble does not wait for
		// the fade-out.
		optionPressed = int(i);
		becomeDone();
		playBubbleOut();
		return;
	}
}

// Does its work once; later calls, the destructor's among them, return at the first test. update
// and draw stop on the same flag, so they do not touch the released graphics.
void Bubble::closeBubble()
{
	if (!open)
		return;
	open = false;
	titleGraphic.reset();
	textGraphic.reset();
	// In one pass over the window's children, which hold every other bubble's links too.
	if (window)
		window->removeWindows(std::vector<OvGUI::Window*>(optionLinks.begin(), optionLinks.end()));
	for (OvGUI::TextLink* link : optionLinks)
		delete link;
	optionLinks.clear();
}

// ---- drawing ----

void Bubble::draw(bool)
{
	if (!open || !window)
		return;
	// The opacity is changed for this pass and restored at the end, so the factors do not build up
	// from frame to frame.
	float const kept = opacity;
	if (optionLinks.empty()) {
		// From the default 0.9 a clickable bubble comes to 1.8, bounded to 1, and a passing one to
		// 0.81; one with options stays at 0.9.
		opacity = clickable ? opacity * 2 : opacity * 0.9f;
		OvGUI::boundFloat(opacity, 0, 1);
	}
	drawBubble();
	drawContent();
	drawTitle();
	opacity = kept;
}

void Bubble::blit(TileRole role, double spriteX, double spriteY)
{
	Tile const& t = tiles[role];
	if (!t.cell || !t.cell->getImageMap())
		return;
	OvGUI::ImageMap* map = t.cell->getImageMap();
	t.cell->setCell();
	map->setNormalBlending();
	map->setBlitColour(tint[0], tint[1], tint[2], float(fade) * opacity);
	map->blitAlphaRect(window->spriteToScreenX(spriteX), window->spriteToScreenY(spriteY));
}

void Bubble::drawTiled(TileRole role, int x1, int y1, int x2, int y2)
{
	Tile const& t = tiles[role];
	if (!t.cell || !t.cell->getImageMap() || t.w <= 0 || t.h <= 0 || x2 <= x1 || y2 <= y1)
		return;
	OvGUI::ImageMap* map = t.cell->getImageMap();
	// Rounded up: a run of 50 with 16-pixel tiles takes (50 + 15) / 16 = 4 tiles, and the clip
	// cuts the last one down to 2 pixels.
	int const columns = (x2 - x1 + t.w - 1) / t.w;
	int const rows = (y2 - y1 + t.h - 1) / t.h;
	int const sx = window->spriteToScreenX(x1), sy = window->spriteToScreenY(y1);
	map->setClip(true, sx, sy, window->spriteToScreenX(x2), window->spriteToScreenY(y2));
	t.cell->setCell();
	map->setNormalBlending();
	map->setBlitColour(tint[0], tint[1], tint[2], float(fade) * opacity);
	for (int row = 0; row < rows; ++row)
		for (int column = 0; column < columns; ++column)
			map->blitAlphaRect(sx + column * t.w, sy + row * t.h);
	map->setClip(false, 0, 0, 0, 0);
}

// One edge from `from` to `to` along its length, `across` its fixed coordinate; the pointer,
// when it sits on this edge, is kept within the run and cuts a gap into the edge for it.
void Bubble::drawEdge(TileRole edge, TileRole pointer, bool pointerHere, bool vertical,
	int across, int from, int to, int tipX, int tipY)
{
	Tile const& e = tiles[edge];
	Tile const& p = tiles[pointer];
	// One tile thick, so drawTiled repeats the piece along the edge alone. It drops an empty
	// piece, as when the pointer stands at the end of the run.
	auto piece = [&](int a, int b) {
		if (vertical)
			drawTiled(edge, across, a, across + e.w, b);
		else
			drawTiled(edge, a, across, b, across + e.h);
	};
	if (!pointerHere) {
		piece(from, to);
		return;
	}
	int px = tipX - p.tipX, py = tipY - p.tipY;
	// A reference to the coordinate along the edge: bounding it slides the pointer between the
	// corners and leaves its place across the edge as it is.
	int& along = vertical ? py : px;
	int const length = vertical ? p.h : p.w;
	OvGUI::boundInt(along, from, to - length);
	if (cutEdgeForPointer) {
		piece(from, along);
		piece(along + length, to);
	} else {
		piece(from, to);
	}
	blit(pointer, px, py);
}

void Bubble::drawBubble()
{
	int const X = int(std::floor(spritePos.x)), Y = int(std::floor(spritePos.y));
	int const x1 = X + borderLeft, x2 = X + bubbleWidth - borderRight;
	int const y1 = Y + borderTop, y2 = Y + bubbleHeight - borderBottom;
	Tile const& tl = tiles[kTopLeft];
	Tile const& tr = tiles[kTopRight];
	Tile const& br = tiles[kBottomRight];
	Tile const& bl = tiles[kBottomLeft];
	blit(kTopLeft, x1 - (tl.w - tl.insetX), y1 - (tl.h - tl.insetY));
	blit(kTopRight, x2 - tr.insetX, y1 - (tr.h - tr.insetY));
	blit(kBottomRight, x2 - br.insetX, y2 - br.insetY);
	blit(kBottomLeft, x1 - (bl.w - bl.insetX), y2 - bl.insetY);

	int side = kNone;
	double dx = 0, dy = 0;
	getBestTriagEdge(side, dx, dy);
	int const tipX = int(std::floor(sourcePoint.x + dx));
	int const tipY = int(std::floor(sourcePoint.y + dy));
	Tile const& le = tiles[kLeftEdge];
	Tile const& te = tiles[kTopEdge];
	Tile const& re = tiles[kRightEdge];
	Tile const& be = tiles[kBottomEdge];
	drawEdge(kLeftEdge, kPointerLeft, side == kLeft, true, x1 - (le.w - le.inset),
		y1 + tl.insetY, y2 - bl.insetY, tipX, tipY);
	drawEdge(kTopEdge, kPointerTop, side == kTop, false, y1 - (te.h - te.inset),
		x1 + tl.insetX, x2 - tr.insetX, tipX, tipY);
	drawEdge(kRightEdge, kPointerRight, side == kRight, true, x2 - re.inset, y1 + tr.insetY,
		y2 - br.insetY, tipX, tipY);
	drawEdge(kBottomEdge, kPointerBottom, side == kBottom, false, y2 - be.inset,
		x1 + bl.insetX, x2 - br.insetX, tipX, tipY);

	double const r = backgroundColour[0] * tint[0], g = backgroundColour[1] * tint[1];
	double const b = backgroundColour[2] * tint[2];
	double const a = backgroundColour[3] * opacity * fade;
	OvGUI::Shapes* shapes = OvGUI::Shapes::instance();
	// Left, bottom, right and top strips between the corners, then the middle. As the tables
	// stand, edge insets equal corner insets: the left strip of a speech bubble runs from x1 + 10
	// to x1 + 10 and is empty, so the middle fills the inside alone.
	double const rects[5][4] = {
		{double(x1 + le.inset), double(y1 + tl.insetY), double(x1 + tl.insetX),
			double(y2 - bl.insetY)},
		{double(x1 + bl.insetX), double(y2 - bl.insetY), double(x2 - br.insetX),
			double(y2 - be.inset)},
		{double(x2 - br.insetX), double(y1 + tr.insetY), double(x2 - re.inset),
			double(y2 - br.insetY)},
		{double(x1 + tl.insetX), double(y1 + te.inset), double(x2 - tr.insetX),
			double(y1 + tr.insetY)},
		{double(x1 + tl.insetX), double(y1 + tr.insetY), double(x2 - br.insetX),
			double(y2 - bl.insetY)},
	};
	for (auto const& q : rects)
		shapes->drawFillRectSprite(window, q[0], q[1], q[2], q[3], r, g, b, a);
}

void Bubble::drawContent()
{
	// Border less padding, with the spare room then halved, so top and bottom padding change
	// places. A speech bubble fitted to its content has 30 spare pixels in height: the text starts
	// at borderTop - 5 + 15, 10 below the border, and 5 stay under it.
	int const L = borderLeft - padLeft, R = borderRight - padRight;
	int const T = borderTop - padTop, B = borderBottom - padBottom;
	int const cx = int(std::floor(spritePos.x + L + (bubbleWidth - L - R - contentWidth) / 2));
	int const cy = int(std::floor(spritePos.y + T + (bubbleHeight - T - B - contentHeight) / 2));
	int const sx = window->spriteToScreenX(cx), sy = window->spriteToScreenY(cy);
	float alpha = opacity + 0.1f;
	OvGUI::boundFloat(alpha, 0, 1);
	int y = sy;
	if (text.length() > 0 && textGraphic) {
		textGraphic->Draw(TVec2(float(sx), float(sy)), 1000, 1.0f, 0, alpha * float(fade));
		TRect bounds;
		textGraphic->GetTextBounds(&bounds, 1.0f);
		y += bounds.bottom - bounds.top;
	}
	for (OvGUI::TextLink* link : optionLinks) {
		link->setOpacitySelf(alpha);
		link->setPixAlPos(sx, y);
		link->calcAlignCoord();
		link->draw();
		y += link->getPixHeight();
	}
}

void Bubble::titleTab(int x1, int x2, int& tx, int& tw) const
{
	// The 20 is 10 pixels on either side of the name, matching the tx + 10 in drawTitle. On an
	// inner width of 100 a name of 70 makes a tab of 90, over 0.8, so tx = x1 + 50 - 45 - 1 = x1 +
	// 4; a tab of 110 would start at x1 - 6.
	tw = 20;
	if (titleGraphic) {
		TRect bounds;
		titleGraphic->GetTextBounds(&bounds, 1.0f);
		tw += bounds.right - bounds.left;
	}
	tx = x1 + 2;
	// A tab nearly as wide as the bubble is centred; the halves are rounded down wherever the
	// bubble stands.
	if (x2 > x1 && double(tw) / double(x2 - x1) > 0.8)
		tx = x1 + (x2 - x1) / 2 - tw / 2 - 1;
}

void Bubble::drawTitle()
{
	if (title.length() == 0 || !titleGraphic)
		return;
	int const X = int(std::floor(spritePos.x)), Y = int(std::floor(spritePos.y));
	int const x1 = X + borderLeft, x2 = X + bubbleWidth - borderRight;
	int const y1 = Y + borderTop;
	float t = opacity * 1.2f;
	OvGUI::boundFloat(t, 0, 1);
	int tx = 0, tw = 0;
	titleTab(x1, x2, tx, tw);

	auto tintTitle = [&](TileRole role) {
		Tile const& piece = tiles[role];
		if (piece.cell && piece.cell->getImageMap())
			piece.cell->getImageMap()->setBlitColour(1, 1, 1, float(fade) * t);
	};
	auto blitPlain = [&](TileRole role, int x, int y) {
		Tile const& piece = tiles[role];
		if (!piece.cell || !piece.cell->getImageMap())
			return;
		piece.cell->setCell();
		piece.cell->getImageMap()->setNormalBlending();
		tintTitle(role);
		piece.cell->getImageMap()->blitAlphaRect(window->spriteToScreenX(x),
			window->spriteToScreenY(y));
	};
	Tile const& left = tiles[kTitleLeft];
	Tile const& middle = tiles[kTitleMiddle];
	int const rightX = tx + tw - titleRightOverlap;
	blitPlain(kTitleLeft, tx - (left.w - titleLeftOverlap), y1 - kTitleRaise);
	int const middleStart = tx + titleLeftOverlap;
	if (middle.cell && middle.cell->getImageMap() && middle.w > 0 && rightX > middleStart) {
		OvGUI::ImageMap* map = middle.cell->getImageMap();
		// One tile more than fits whole, so the run is covered: 84 pixels of 10-pixel tiles take
		// 84 / 10 + 1 = 9. The clip cuts what passes rightX, where the right piece begins.
		int const count = (rightX - middleStart) / middle.w + 1;
		int const tabTop = y1 - kTitleRaise;
		map->setClip(true, window->spriteToScreenX(middleStart), window->spriteToScreenY(tabTop),
			window->spriteToScreenX(rightX), window->spriteToScreenY(tabTop + middle.h));
		for (int i = 0; i < count; ++i)
			blitPlain(kTitleMiddle, middleStart + i * middle.w, y1 - kTitleRaise);
		map->setClip(false, 0, 0, 0, 0);
	}
	blitPlain(kTitleRight, rightX, y1 - kTitleRaise);
	titleGraphic->Draw(TVec2(float(window->spriteToScreenX(tx + 10)),
		                   float(window->spriteToScreenY(y1 - 7))),
		1000, 1.0f, 0, t * 0.8f * float(fade));
}
