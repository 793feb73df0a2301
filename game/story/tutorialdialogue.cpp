/*
 * Lays out, animates and draws one tutorial box, and judges which player actions it lets through.
 * After configuration, autoPlacement() or manualPlacement() fixes the position, then initCircle()
 * finds the loop's rectangle and init() places buttons and text. Each frame update() follows a
 * target in the level and advances the loop, the arrow and the buttons' visibility, and draw()
 * paints the result. The allow questions share restrictsPlayer() and refuse(), whose count can
 * start the arrow. The reports and buttonReleased() set tutorialAllowedAction once the player has
 * done what was asked.
 */
#include "game/story/tutorialdialogue.h"

#include "base/color.h"
#include "base/rect.h"
#include "base/vec.h"
#include "game/characters/characterelement.h"
#include "game/economy/inventoryscreen.h"
#include "game/levels/element.h"
#include "game/levels/options.h"
#include "game/story/storysession.h"
#include "game/story/bubble.h"
#include "game/story/bubblemanager.h"
#include "text/textgraphic.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/manager.h"
#include "toolkit/geometry/path.h"
#include "toolkit/geometry/splinepair.h"
#include "toolkit/widgets/textbutton.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr char const* kFrameCellNames[9] = {"tile_tutorial_top_left", "tile_tutorial_top",
	"tile_tutorial_top_right", "tile_tutorial_right", "tile_tutorial_bottom_right",
	"tile_tutorial_bottom", "tile_tutorial_bottom_left", "tile_tutorial_left",
	"tile_tutorial_fill"};
// Indexes into kFrameCellNames and frameCells, so the order here must match the names above.
enum { kTopLeft, kTop, kTopRight, kRight, kBottomRight, kBottom, kBottomLeft, kLeft, kFill };

int limitCoordinate(int v)
{
	return std::clamp(v, -TutorialDialogue::kCoordinateLimit, TutorialDialogue::kCoordinateLimit);
}

double limitCoordinate(double v)
{
	double const limit = TutorialDialogue::kCoordinateLimit;
	// NaN is tested first because std::clamp would hand it back unchanged, and it would then reach
	// the conversion to screen pixels.
	return std::isnan(v) ? 0.0 : std::clamp(v, -limit, limit);
}

// The box moves with its loop's target once that has moved this far (pixels).
constexpr double kFollowDistance = 70.0;
// Gap between the box and the loop it stands beside.
constexpr int kGap = 15;
// Seconds the arrow takes to fade in, and again to fade out: a whole blink lasts 0.8 seconds.
constexpr double kArrowHalfBlink = 0.4;
// A box is 3 to 10,000 tiles a side.
constexpr int kMinTilesASide = 3;
constexpr int kMaxTilesASide = 10000;

double frameTime()
{
	return OvGUI::Timer::instance()->getDeltaT();
}

OvGUI::Manager* toolkit()
{
	// Null when there is no toolkit manager, so callers test the result before using it.
	return OvGUI::Manager::getInstanceIfAny();
}

int screenWidth()
{
	return Options::instance()->getWidth();
}

int screenHeight()
{
	return Options::instance()->getHeight();
}

void blitCell(OvGUI::ImageMapCellPair* cell, int x, int y, float r, float g, float b, float a)
{
	if (!cell || !cell->getImageMap())
		return;
	cell->setCell();
	OvGUI::ImageMap* map = cell->getImageMap();
	map->setBlitColour(r, g, b, 1.0f);
	map->blitAlphaRectFx(x, y, 0.0f, 1.0f, a);
}

void placeButton(OvGUI::Button* b, int left, int top, OvGUI::Listener* listener)
{
	b->setAlign(OvGUI::Window::kAlignLeft, OvGUI::Window::kAlignTop);
	b->setPixAlPos(left, top);
	b->setListener(listener);
	// Drawn by the box, over its frame.
	b->setDrawInNormalHierarchy(false);
}

bool overlaps(int ax1, int ay1, int ax2, int ay2, int const b[4])
{
	// Edges that touch count as overlapping: a box whose right edge is 100 meets a rectangle
	// starting at 100, but not one starting at 101.
	return !(ax2 < b[0] || b[2] < ax1 || ay2 < b[1] || b[3] < ay1);
}

} // namespace

TutorialDialogue::TutorialDialogue()
{
	OvGUI::ImageMaps* maps = OvGUI::ImageMaps::instance();
	for (int i = 0; i < 9; ++i)
		frameCells[i] = maps->getCell(kFrameCellNames[i]);
	arrowCell = maps->getCell("tutorial_arrow");
}

TutorialDialogue::~TutorialDialogue()
{
	// The buttons belong to the manager and may outlive this box, so they must not keep it as
	// their listener.
	releaseSharedButtons();
}

void TutorialDialogue::showSharedButtons()
{
	OvGUI::Manager* manager = toolkit();
	if (!manager)
		return;
	bool const shown = isShownNow();
	// The listener tells who holds a shared button. One that has since been given another listener
	// is left alone.
	for (OvGUI::Button* b : {static_cast<OvGUI::Button*>(manager->getOkButton()),
			 static_cast<OvGUI::Button*>(manager->getYesButton()),
			 static_cast<OvGUI::Button*>(manager->getNoButton())})
		if (b && b->getListener() == this)
			b->setVisible(shown);
}

void TutorialDialogue::releaseSharedButtons()
{
	OvGUI::Manager* manager = toolkit();
	if (!manager)
		return;
	for (OvGUI::Button* b : {static_cast<OvGUI::Button*>(manager->getOkButton()),
			 static_cast<OvGUI::Button*>(manager->getYesButton()),
			 static_cast<OvGUI::Button*>(manager->getNoButton())}) {
		if (!b || b->getListener() != this)
			continue;
		b->setVisible(false);
		b->setListener(nullptr);
		// Undoes the setting placeButton() made, so that the next user of the button finds it
		// drawn in the normal way.
		b->setDrawInNormalHierarchy(true);
	}
}

// ---- configuration ----

void TutorialDialogue::setMinSize(int w, int h)
{
	// Whole tiles, 3 to 10,000 a side; the pixels are capped first, so that a saturated
	// script argument does not overflow on rounding up.
	auto tiles = [this](int pixels) {
		int const capped = std::min(pixels, kMaxTilesASide * tileSize);
		// Rounds up: with 30-pixel tiles, 100 pixels give 129 / 30 = 4 tiles, so 120 pixels. 40
		// pixels give 2 tiles, which the minimum raises to 3, so 90. Zero and negative sizes also
		// end at 3 tiles.
		int const n = capped <= 0 ? 0 : (capped + tileSize - 1) / tileSize;
		return tileSize * std::max(kMinTilesASide, n);
	};
	// The right and bottom edges keep the old size until setPos() or init() works them out again.
	width = tiles(w);
	height = tiles(h);
}

void TutorialDialogue::setCustomCircle(int x1, int y1, int x2, int y2)
{
	// Half of what the screen has beyond 800 x 600: on a 1024 x 768 screen the shift is 112 across
	// and 84 down. It is negative on a smaller screen.
	int const dx = (screenWidth() - 800) / 2;
	int const dy = (screenHeight() - 600) / 2;
	// Limited before the shift is added, so that an extreme script value cannot overflow the sum.
	customCircle[0] = limitCoordinate(x1) + dx;
	customCircle[1] = limitCoordinate(y1) + dy;
	customCircle[2] = limitCoordinate(x2) + dx;
	customCircle[3] = limitCoordinate(y2) + dy;
	customCircleOn = true;
}

void TutorialDialogue::setCustomSpriteCircle(double x1, double y1, double x2, double y2)
{
	// Kept in level coordinates; setSpriteCircle() turns them into screen pixels anew each time,
	// so the loop stays with the level when the view moves.
	customSpriteCircle[0] = limitCoordinate(x1);
	customSpriteCircle[1] = limitCoordinate(y1);
	customSpriteCircle[2] = limitCoordinate(x2);
	customSpriteCircle[3] = limitCoordinate(y2);
	customSpriteCircleOn = true;
}

void TutorialDialogue::setCircleColour(float r, float g, float b, float a)
{
	circleColour[0] = r;
	circleColour[1] = g;
	circleColour[2] = b;
	circleColour[3] = a;
}

void TutorialDialogue::getCircleRect(int out[4]) const
{
	std::copy(circleRect, circleRect + 4, out);
}

// ---- layout ----

StorySession* TutorialDialogue::gameWindow()
{
	OvGUI::Manager* manager = toolkit();
	return manager ? dynamic_cast<StorySession*>(manager->getChild("gamewindow")) : nullptr;
}

void TutorialDialogue::init()
{
	// The size may have changed since the last setPos(), and the buttons below are placed from
	// these edges.
	right = x + width;
	bottom = y + height;
	int bottomMargin = insetBottom;
	OvGUI::Manager* manager = toolkit();
	if (hasOkButton && manager && manager->getOkButton()) {
		OvGUI::Button* ok = manager->getOkButton();
		placeButton(ok, right - ok->getPixWidth() - insetRight,
			bottom - ok->getPixHeight() - insetBottom, this);
		// Space kept free under the text. With a button 40 pixels high it is 40 + 10 + 25 = 75, so
		// a box 300 high keeps 300 - 25 - 75 = 200 for the text.
		bottomMargin = ok->getPixHeight() + 10 + insetBottom;
	}
	if (hasYesNoButton && manager && manager->getYesButton() && manager->getNoButton()) {
		OvGUI::Button* yes = manager->getYesButton();
		OvGUI::Button* no = manager->getNoButton();
		placeButton(no, right - no->getPixWidth() - 30, bottom - no->getPixHeight() - insetBottom,
			this);
		placeButton(yes, x + 30, bottom - yes->getPixHeight() - insetBottom, this);
		bottomMargin = no->getPixHeight() + 10 + insetBottom;
	}
	// Must follow the placing above: it touches only buttons that already have this box as their
	// listener.
	showSharedButtons();
	textX = x + insetLeft;
	textY = y + insetTop;
	// Dropped first, so that a box whose text is now empty does not keep showing the old one.
	textGraphic.reset();
	if (text.length() > 0) {
		OvGUI::Font* font = OvGUI::Fonts::instance()->getFont(0);
		str const fontName = font ? font->getFontName() : str();
		int const lineHeight = font ? font->getHeightPix() : 0;
		// The text fills the box's width between the insets; a box given no size yet is
		// laid out as the smallest box, never in a sliver that puts each letter on a line of
		// its own (which made a long text take minutes).
		int const boxWidth = std::max(width, kMinTilesASide * tileSize);
		// A box 300 wide gives lines of 250 pixels; the smallest box, 90 wide, gives 40. The floor
		// of 1 keeps the unsigned conversion below from turning a negative size into a huge one.
		int const w = std::max(1, boxWidth - insetLeft - insetRight);
		int const h = std::max(1, height - insetTop - bottomMargin);
		textGraphic = TTextGraphic::Create(text, unsigned(w), unsigned(h), 4, fontName.c_str(),
			lineHeight > 0 ? unsigned(lineHeight) : 0u,
			TColor(OvGUI::Manager::textColourR, OvGUI::Manager::textColourG,
				OvGUI::Manager::textColourB, OvGUI::Manager::textColourA));
	}
	// Every layout starts without a yes or no; tutorialAllowedAction is left as it is.
	yesClicked = false;
	noClicked = false;
}

// Runs through the sources in rising priority: button, inventory cell, custom screen rectangle,
// then targets in the level. Each one found overwrites circleRect, and circleOn stays off if there
// is none.
void TutorialDialogue::initCircle()
{
	if (allowButton) {
		circleOn = true;
		circleRect[0] = allowButton->getLeft();
		circleRect[1] = allowButton->getTop();
		circleRect[2] = allowButton->getRight();
		circleRect[3] = allowButton->getBottom();
	}
	if (allowInvItemX != -1 && allowInvItemY != -1 && toolkit()) {
		auto* inventory = dynamic_cast<InventoryScreen*>(toolkit()->getChild("inventory"));
		// A separate buffer, so that a failed lookup cannot disturb a rectangle already taken from
		// the button.
		int r[4];
		if (inventory && inventory->getInvItemBounds(allowInvItemX, allowInvItemY, r[0], r[1],
							 r[2], r[3])) {
			circleOn = true;
			std::copy(r, r + 4, circleRect);
		}
	}
	if (customCircleOn) {
		circleOn = true;
		std::copy(customCircle, customCircle + 4, circleRect);
	}
	setSpriteCircle();
	// Remembers where the loop was when the box was placed; update() measures the target's
	// movement from here.
	std::copy(circleRect, circleRect + 4, placedCircle);
}

// Works in level coordinates first: the allowed element, then the allowed bubble, then the custom
// rectangle, the last one found winning. A source that yields nothing this time leaves
// spriteCircle as it was, so the loop keeps its last place in the level.
void TutorialDialogue::setSpriteCircle()
{
	if (allowElement) {
		if (OvGUI::ConvexPolygons* polys = allowElement->getOuterMouseOverPolys()) {
			OvGUI::Vector2d const p = allowElement->getPos();
			// The polygon extents are relative to the element's position, hence the sums.
			double x1 = p.x + polys->getLocalMinExtentX();
			double y1 = p.y + polys->getLocalMinExtentY();
			double x2 = p.x + polys->getLocalMaxExtentX();
			double y2 = p.y + polys->getLocalMaxExtentY();
			if (allowElement->getElementType() == kElementPickUp) {
				// A pick-up gets a tighter loop, a fifth taken off each side: from 100 to 200 it
				// becomes 120 to 180. The size is taken before the edges move, so both sides lose
				// the same amount.
				double const w = x2 - x1;
				double const h = y2 - y1;
				x1 += 0.2 * w;
				x2 -= 0.2 * w;
				y1 += 0.2 * h;
				y2 -= 0.2 * h;
			}
			spriteCircleOn = true;
			spriteCircle[0] = x1;
			spriteCircle[1] = y1;
			spriteCircle[2] = x2;
			spriteCircle[3] = y2;
		}
	}
	StorySession* game = gameWindow();
	if (allowBubble != -1 && game && game->getBubbleManager()) {
		if (Bubble* bubble = game->getBubbleManager()->getBubble(allowBubble)) {
			spriteCircleOn = true;
			spriteCircle[0] = bubble->getLeft() + 10;
			spriteCircle[1] = bubble->getTop() + 10;
			spriteCircle[2] = bubble->getRight() - 15;
			spriteCircle[3] = bubble->getBottom() - 10;
		}
	}
	if (customSpriteCircleOn) {
		spriteCircleOn = true;
		std::copy(customSpriteCircle, customSpriteCircle + 4, spriteCircle);
	}
	// Without a game window there is no view to convert with, and circleRect keeps its earlier
	// value.
	if (game && spriteCircleOn) {
		circleOn = true;
		circleRect[0] = game->getWindow()->spriteToScreenX(spriteCircle[0]);
		circleRect[1] = game->getWindow()->spriteToScreenY(spriteCircle[1]);
		circleRect[2] = game->getWindow()->spriteToScreenX(spriteCircle[2]);
		circleRect[3] = game->getWindow()->spriteToScreenY(spriteCircle[3]);
	}
}

void TutorialDialogue::autoPlacement()
{
	// The fallback place, which also stands when there is no loop to stand beside.
	setPos(0, 0);
	int area[4] = {0, 0, 0, 0};
	bool avoid = false;
	StorySession* game = gameWindow();
	CharacterElement* player = game ? game->getPlayerCharacter() : nullptr;
	// The player is avoided only while the game screen is visible and not paused.
	if (game && !game->getPaused() && game->getWindow()->isVisible() && player) {
		OvGUI::Vector2d const p = player->getPos();
		double x1 = p.x, y1 = p.y, x2 = p.x, y2 = p.y;
		// Without polygons the area shrinks to the single point of the player's position.
		if (OvGUI::ConvexPolygons* polys = player->getOuterMouseOverPolys()) {
			x1 += polys->getLocalMinExtentX();
			y1 += polys->getLocalMinExtentY();
			x2 += polys->getLocalMaxExtentX();
			y2 += polys->getLocalMaxExtentY();
		}
		area[0] = game->getWindow()->spriteToScreenX(x1);
		area[1] = game->getWindow()->spriteToScreenY(y1);
		area[2] = game->getWindow()->spriteToScreenX(x2);
		area[3] = game->getWindow()->spriteToScreenY(y2);
		avoid = true;
	}
	initCircle();
	// The first pass keeps clear of the player; the second drops that wish but still keeps clear
	// of the loop. If both fail, the box stands at the last candidate tried, so it is put back in
	// the corner.
	if (circleOn && !findAutoPos(avoid, area) && !findAutoPos(false, area))
		setPos(0, 0);
	// Comes last because the buttons and the text are placed from the final position.
	init();
}

void TutorialDialogue::manualPlacement(int px, int py)
{
	// The place is taken as given, without a test against the loop or the screen. update() can
	// still move the box through autoPlacement() if a target in the level moves far enough.
	setPos(limitCoordinate(px) + (screenWidth() - 800) / 2,
		limitCoordinate(py) + (screenHeight() - 600) / 2);
	initCircle();
	init();
}

bool TutorialDialogue::findAutoPos(bool avoid, int const area[4])
{
	int const x1 = circleRect[0], y1 = circleRect[1], x2 = circleRect[2], y2 = circleRect[3];
	int const w = width, h = height;
	// For a loop from (400, 300) to (500, 340) and a box 300 x 120, left is 400 - 300 - 15 = 85,
	// middleX 450 - 150 = 300, above 300 - 120 - 15 = 165 and middleY 320 - 60 = 260.
	int const left = x1 - w - kGap;
	int const middleX = (x1 + x2) / 2 - w / 2;
	int const rightX = x2 + kGap;
	int const above = y1 - h - kGap;
	int const middleY = (y1 + y2) / 2 - h / 2;
	int const below = y2 + kGap;
	// In order of preference, the left and upper places first: the first one that fits is taken.
	int const candidates[8][2] = {{left, middleY}, {middleX, above}, {left, above},
		{middleX, below}, {left, below}, {rightX, middleY}, {rightX, above}, {rightX, below}};
	for (auto const& c : candidates) {
		// testPos() reads the box's own edges, so each candidate has to be set before it is
		// tested.
		setPos(c[0], c[1]);
		if (testPos(avoid, area))
			return true;
	}
	return false;
}

bool TutorialDialogue::testPos(bool avoid, int const area[4]) const
{
	// The comparisons are strict: a box touching a screen edge does not fit, so one as large as
	// the screen fits nowhere.
	if (!(x > 0 && right < screenWidth() && y > 0 && bottom < screenHeight()))
		return false;
	if (overlaps(x, y, right, bottom, circleRect))
		return false;
	return !(avoid && overlaps(x, y, right, bottom, area));
}

// ---- frame ----

void TutorialDialogue::update()
{
	double const dt = frameTime();
	shownTime += dt;
	// Before the distance test, so that the test sees where the target is in this frame.
	setSpriteCircle();
	if (circleOn) {
		// Only the top-left corner is measured. A move of 50 across and 50 down is about 70.7
		// pixels and places the box again; 40 and 50 give about 64 and do not. The new placement
		// also resets placedCircle, so the measuring starts afresh.
		double const dx = circleRect[0] - placedCircle[0];
		double const dy = circleRect[1] - placedCircle[1];
		if (std::sqrt(dx * dx + dy * dy) > kFollowDistance)
			autoPlacement();
	}
	if (circleOn) {
		circleTime += dt;
		// A cycle of three seconds: the loop grows to full length in the first half second, stands
		// until 2, fades out by 2.5 and stays unseen until 3. At 2.25 seconds the fade is 1 - 2 *
		// 0.25 = 0.5.
		circleGrow = std::clamp(2.0 * circleTime, 0.0, 1.0);
		if (circleTime >= 2.0) {
			circleFade = std::clamp(1.0 - 2.0 * (circleTime - 2.0), 0.0, 1.0);
			if (circleTime >= 3.0)
				circleTime = 0.0;
		} else {
			circleFade = 1.0;
		}
	}
	// Only a box with its own buttons gets the arrow, from the fourth counted refusal or once 40
	// seconds have passed.
	if ((hasOkButton || hasYesNoButton) &&
		(refusedCount > kArrowRefusals || shownTime > kArrowAfterSeconds)) {
		if (!arrowBlinking) {
			arrowBlinking = true;
			arrowBlinkUp = true;
			arrowBlinkTime = 0.0;
		}
		arrowBlinkTime += dt;
		if (arrowBlinkTime >= kArrowHalfBlink) {
			arrowBlinkUp = !arrowBlinkUp;
			arrowBlinkTime = 0.0;
		}
		// A tenth of a second into the rise this is 0.25, and as far into the fall 0.75, so the
		// two halves join without a jump.
		arrowBlinkAmount = arrowBlinkUp ? arrowBlinkTime / kArrowHalfBlink
										: 1.0 - arrowBlinkTime / kArrowHalfBlink;
	}
	// Repeated each frame because the screen behind the box can be hidden or paused at any time,
	// and a hidden box must not leave clickable buttons behind.
	showSharedButtons();
}

bool TutorialDialogue::isShownNow() const
{
	// The screen that shows what the loop marks: the game screen for things in the level, else
	// the screen that holds the button.
	OvGUI::Window* screen = nullptr;
	// A target in the level takes precedence over a button, as it does for the loop's rectangle.
	if (spriteCircleOn) {
		screen = StorySession::windowOf(gameWindow());
		if (!screen)
			return false;
	} else if (allowButton) {
		OvGUI::Manager* manager = toolkit();
		OvGUI::Window* root = manager ? manager->getRoot() : nullptr;
		// Climbs the parents; the last window reached below the root is the screen that holds the
		// button.
		for (OvGUI::Window* w = allowButton; w && w != root; w = w->getParent())
			screen = w;
	}
	// A box tied to no screen, such as one with only text or a custom screen rectangle, shows
	// regardless.
	if (!screen)
		return true;
	if (!screen->isVisible())
		return false;
	// The game screen is the session the story knows; a dialog pauses it.
	auto* game = dynamic_cast<StorySession*>(screen);
	return !game || !game->getPaused();
}

// Paints from back to front: frame, text, loop, buttons, arrow.
void TutorialDialogue::draw()
{
	if (!isShownNow())
		return;
	// A box may be thousands of tiles a side: only the tiles that meet the screen are drawn,
	// which leaves the picture as it was. Positions are worked out wide, as a box can reach
	// past the int range's end.
	int64_t const t = tileSize;
	int const screenW = screenWidth();
	int const screenH = screenHeight();
	auto cell = [&](int which, int64_t cx, int64_t cy) {
		// The screen test also makes the narrowing to int harmless, since only positions near the
		// screen get past it.
		if (cx + t > 0 && cx < screenW && cy + t > 0 && cy < screenH)
			blitCell(frameCells[which], int(cx), int(cy), 1, 1, 1, 1);
	};
	// each(c) for c = from, from + t, ... below to, leaving out the tiles wholly before 0 or
	// from limit on.
	auto tilesAcross = [t](int64_t from, int64_t to, int limit, auto const& each) {
		int64_t c = from;
		// Skips whole tiles in one step. From -100 with tiles of 30 it adds (70 / 30 + 1) * 30 =
		// 90 and starts at -10, the first tile that reaches the screen, still in step with the
		// others.
		if (c + t <= 0)
			c += ((-t - c) / t + 1) * t;
		for (int64_t const end = std::min<int64_t>(to, limit); c < end; c += t)
			each(c);
	};
	int64_t const left = x;
	int64_t const top = y;
	// The last column and row start one tile before the far edge. A box 120 wide at 0 has corners
	// at 0 and 90 and edge tiles at 30 and 60, without a gap because setMinSize() keeps to whole
	// tiles.
	int64_t const lastX = int64_t(right) - t;
	int64_t const lastY = int64_t(bottom) - t;
	cell(kTopLeft, left, top);
	cell(kTopRight, lastX, top);
	cell(kBottomRight, lastX, lastY);
	cell(kBottomLeft, left, lastY);
	// tilesAcross() divides by the tile size and steps by it, so zero must not get that far.
	if (t <= 0)
		return;
	tilesAcross(left + t, lastX, screenW, [&](int64_t cx) {
		cell(kTop, cx, top);
		cell(kBottom, cx, lastY);
	});
	tilesAcross(top + t, lastY, screenH, [&](int64_t cy) {
		cell(kLeft, left, cy);
		cell(kRight, lastX, cy);
		tilesAcross(left + t, lastX, screenW, [&](int64_t cx) { cell(kFill, cx, cy); });
	});
	textX = x + insetLeft;
	textY = y + insetTop;
	if (textGraphic)
		textGraphic->Draw(TVec2(float(textX), float(textY)), unsigned(std::max(1, height)), 1.0f,
			0, 1.0f);
	if (circleOn && !invisibleCircle)
		drawCircle(circleRect[0], circleRect[1], circleRect[2], circleRect[3]);
	OvGUI::Manager* manager = toolkit();
	if (!manager)
		return;
	// placeButton() took the buttons out of the normal drawing, so they appear only if drawn here.
	if (hasOkButton && manager->getOkButton())
		manager->getOkButton()->draw();
	if (hasYesNoButton && manager->getYesButton() && manager->getNoButton()) {
		manager->getYesButton()->draw();
		manager->getNoButton()->draw();
	}
	if (arrowBlinking) {
		// The arrow points out Yes if the box has Yes and No, otherwise OK. It stands 60 pixels
		// left of that button, in red, with the blink as its opacity.
		OvGUI::Button* anchor = hasYesNoButton ? static_cast<OvGUI::Button*>(manager->getYesButton())
											   : static_cast<OvGUI::Button*>(manager->getOkButton());
		if (anchor)
			blitCell(arrowCell, anchor->getLeft() - 60, anchor->getTop(), 1, 0, 0,
				float(arrowBlinkAmount));
	}
}

namespace {

// The hand-drawn ring round the rectangle: four cubic sides counter-clockwise on the screen
// from the open corner, each bulging outward, the last running 10 past where the first began.
OvGUI::Path loopPath(int x1, int y1, int x2, int y2, int openCorner)
{
	// Corners counter-clockwise on the screen from the top left; each side bulges outward.
	OvGUI::Vector2d const corners[4] = {{double(x1), double(y1)}, {double(x1), double(y2)},
		{double(x2), double(y2)}, {double(x2), double(y1)}};
	// The outward normal of side k (from corner k to corner k + 1).
	OvGUI::Vector2d const outward[4] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}};
	OvGUI::Path path;
	// An open corner from a script outside 0 to 3 goes to the nearest valid one. With 2, the
	// stroke begins at the bottom right and draws sides 2, 3, 0 and 1.
	int const start = std::clamp(openCorner, 0, 3);
	for (int k = 0; k < 4; ++k) {
		int const side = (start + k) % 4;
		OvGUI::Vector2d const a = corners[side];
		OvGUI::Vector2d b = corners[(side + 1) % 4];
		double const length = std::hypot(b.x - a.x, b.y - a.y);
		// A side without length gets no direction, which avoids a division by zero for an empty
		// rectangle.
		OvGUI::Vector2d const along = length > 0 ? OvGUI::Vector2d((b.x - a.x) / length,
													   (b.y - a.y) / length)
												 : OvGUI::Vector2d(0, 0);
		// A quarter of the side, at most 30 pixels: a side of 80 bulges by 20, one of 200 by 30
		// instead of 50.
		double const bulge = std::clamp(double(std::lround(length * 0.25)), 0.0, 30.0);
		if (k == 3) {
			// Past where the stroke began, like a hand-drawn ring.
			b.x += along.x * 10;
			b.y += along.y * 10;
		}
		OvGUI::SplinePair pair;
		pair.startX = a.x;
		pair.startY = a.y;
		pair.endX = b.x;
		pair.endY = b.y;
		// The handles are given as offsets, not positions. For the left side, drawn downward with
		// a bulge of 20, they are (-20, 20) at the start and (-20, -20) at the end.
		pair.startHandleX = outward[side].x * bulge + along.x * bulge;
		pair.startHandleY = outward[side].y * bulge + along.y * bulge;
		pair.endHandleX = outward[side].x * bulge - along.x * bulge;
		pair.endHandleY = outward[side].y * bulge - along.y * bulge;
		path.addPair(pair);
	}
	path.segmentPath();
	return path;
}

} // namespace

void TutorialDialogue::drawCircle(int x1, int y1, int x2, int y2)
{
	OvGUI::Path path = loopPath(x1, y1, x2, y2, circleOpenCorner);
	// A ring round something against the screen's edge (a HUD button in a corner) would lose
	// its bulge and stroke past the edge: its sides are drawn that much further in, so that
	// the whole ring shows, still round the thing.
	double const half = OvGUI::Path::kRibbonWidth / 2 + 1;
	// Locals that start from the rectangle and widen to the drawn stroke; right and bottom hide
	// the box's members of the same names here.
	double left = x1, top = y1, right = x2, bottom = y2;
	for (OvGUI::Vector2d const& p : path.getPoints()) {
		left = std::min(left, p.x - half);
		top = std::min(top, p.y - half);
		right = std::max(right, p.x + half);
		bottom = std::max(bottom, p.y + half);
	}
	// How far the ring passes each screen edge, rounded up to whole pixels: a leftmost point at
	// -12.3 gives 13, and one inside the screen gives 0.
	int const inLeft = int(std::ceil(std::max(0.0, -left)));
	int const inTop = int(std::ceil(std::max(0.0, -top)));
	int const inRight = int(std::ceil(std::max(0.0, right - screenWidth())));
	int const inBottom = int(std::ceil(std::max(0.0, bottom - screenHeight())));
	// None of the four is negative, so the sum is zero exactly when the first path fits and can be
	// kept.
	if (inLeft + inTop + inRight + inBottom > 0)
		path = loopPath(x1 + inLeft, y1 + inTop, x2 - inRight, y2 - inBottom, circleOpenCorner);
	path.drawScreen(circleColour[0], circleColour[1], circleColour[2], circleColour[3], circleGrow,
		circleFade);
}

// ---- permission questions ----

bool TutorialDialogue::restrictsPlayer() const
{
	// A loop by itself asks for nothing: a box with only text or a custom rectangle restricts no
	// one. An inventory cell counts only with both indices set.
	return allowButton || allowElement || allowWalkToAnyPoint || allowBubble != -1 ||
		(allowInvItemX != -1 && allowInvItemY != -1) || hasOkButton || hasYesNoButton;
}

bool TutorialDialogue::refuse(bool count)
{
	// With count off, a caller can ask without bringing the arrow nearer. The answer is false
	// either way, so the questions can return it directly.
	if (count)
		++refusedCount;
	return false;
}

bool TutorialDialogue::bubbleHasOptionLink(OvGUI::Button* b) const
{
	if (allowBubble == -1 || !b)
		return false;
	StorySession* game = gameWindow();
	BubbleManager* bubbles = game ? game->getBubbleManager() : nullptr;
	Bubble* bubble = bubbles ? bubbles->getBubble(allowBubble) : nullptr;
	// Option links inside the allowed bubble are buttons too, and count as part of it for both the
	// question and the report.
	return bubble && bubble->matchesOptionLink(b);
}

bool TutorialDialogue::isOwnButton(OvGUI::Button* b) const
{
	OvGUI::Manager* manager = toolkit();
	if (!manager || !b)
		return false;
	// The flags matter because the buttons are shared: OK is this box's own only if the box was
	// set up with it.
	if (hasOkButton && b == manager->getOkButton())
		return true;
	return hasYesNoButton && (b == manager->getYesButton() || b == manager->getNoButton());
}

bool TutorialDialogue::allowButtonUse(OvGUI::Button* b, bool count)
{
	// A null button must not match an allowButton that is null, hence the test of b first.
	if (bubbleHasOptionLink(b) || (b && b == allowButton) || isOwnButton(b) || !restrictsPlayer())
		return true;
	return refuse(count);
}

bool TutorialDialogue::allowElementClick(Element* e, bool count)
{
	if (!restrictsPlayer())
		return true;
	if (e && e == allowElement)
		return shownTime > kElementDelay; // too early: refused, not counted
	return refuse(count);
}

bool TutorialDialogue::allowBubbleClick(int id, bool count)
{
	// -1 stands for no bubble, so it must not match an allowBubble that was left unset.
	if ((id != -1 && id == allowBubble) || !restrictsPlayer())
		return true;
	return refuse(count);
}

bool TutorialDialogue::allowInvItemClick(int ix, int iy, bool count)
{
	if ((allowInvItemX != -1 && allowInvItemY != -1 && ix == allowInvItemX &&
			iy == allowInvItemY) ||
		!restrictsPlayer())
		return true;
	return refuse(count);
}

bool TutorialDialogue::allowWalkToPoint(int, int, bool count)
{
	// The point plays no part: walking is allowed everywhere or nowhere.
	if (allowWalkToAnyPoint || !restrictsPlayer())
		return true;
	return refuse(count);
}

bool TutorialDialogue::allowLevelUpWindow(bool count)
{
	return !restrictsPlayer() || refuse(count);
}

bool TutorialDialogue::allowGeneralAction(bool count)
{
	// Nothing can permit such an action individually; it waits until the box asks for nothing.
	return !restrictsPlayer() || refuse(count);
}

// ---- reports ----

void TutorialDialogue::buttonUsed(OvGUI::Button* b)
{
	// The box's own buttons are not reported here; buttonReleased() handles them.
	if (bubbleHasOptionLink(b) || (b && b == allowButton))
		tutorialAllowedAction = true;
}

void TutorialDialogue::elementClicked(Element* e)
{
	if (e && e == allowElement)
		tutorialAllowedAction = true;
}

void TutorialDialogue::bubbleClicked(int id)
{
	if (id != -1 && id == allowBubble)
		tutorialAllowedAction = true;
}

void TutorialDialogue::invItemClicked(int ix, int iy)
{
	if (allowInvItemX != -1 && allowInvItemY != -1 && ix == allowInvItemX && iy == allowInvItemY)
		tutorialAllowedAction = true;
}

void TutorialDialogue::walkToPoint(int, int)
{
	if (allowWalkToAnyPoint)
		tutorialAllowedAction = true;
}

void TutorialDialogue::elementRemoved(Element* e)
{
	if (!e || e != allowElement)
		return;
	// Cleared at once, since setSpriteCircle() reads through this pointer every frame. If nothing
	// else was asked for, the box no longer restricts the player.
	allowElement = nullptr;
	// Only a custom rectangle in the level is left to follow; an allowed bubble switches this on
	// again by itself.
	spriteCircleOn = customSpriteCircleOn;
}

void TutorialDialogue::buttonReleased(OvGUI::Button* b)
{
	OvGUI::Manager* manager = toolkit();
	// Releases up to and including the first half second are ignored, even though allowButtonUse()
	// already permits the button.
	if (!manager || shownTime <= kButtonDelay)
		return;
	if (hasOkButton && b == manager->getOkButton()) {
		tutorialAllowedAction = true;
	} else if (hasYesNoButton && b == manager->getYesButton()) {
		// Yes and No exclude each other, so the later click replaces the earlier answer.
		yesClicked = true;
		noClicked = false;
		tutorialAllowedAction = true;
	} else if (hasYesNoButton && b == manager->getNoButton()) {
		noClicked = true;
		yesClicked = false;
		tutorialAllowedAction = true;
	}
}
