/*
 * Draws a text label in a frame made of eight border cells around a filled middle, placed above an
 * anchor point and pushed back onto the screen where it sticks out. setText renders the text ahead
 * of time and records its size, from which the layout is computed on every draw. draw measures two
 * corner cells, has placeFrame work out the edges, and then paints border, background and text in
 * that order. The anchor is either a world or a screen position, whichever was set last.
 */
#include "game/story/mouseovertag.h"

#include <algorithm>

#include "base/color.h"
#include "base/rect.h"
#include "base/vec.h"
#include "game/levels/options.h"
#include "text/textgraphic.h"
#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/shapes.h"
#include "toolkit/files/utils.h"
#include "toolkit/core/window.h"

namespace {

// Clockwise from the top left. The constructor loads the cells by index and draw picks them by
// constants such as kTopLeft, so this order has to agree with those constants.
char const* const kCellNames[8] = {"tile_mouse_over_tag_b_topleft", "tile_mouse_over_tag_b_top",
	"tile_mouse_over_tag_b_topright", "tile_mouse_over_tag_b_right",
	"tile_mouse_over_tag_b_bottomright", "tile_mouse_over_tag_b_bottom",
	"tile_mouse_over_tag_b_bottomleft", "tile_mouse_over_tag_b_left"};

constexpr int kTextBoxWidth = 400;
constexpr int kTextBoxHeight = 200;
constexpr unsigned int kTextHeightLimit = 500;
// Clip bound far past the screen on the axis a row or column does not clip.
constexpr int kFarEdge = 2000;

// Selects the cell; 0 x 0 without one.
void cellSize(OvGUI::ImageMapCellPair* cell, int& w, int& h)
{
	// Zeroed first so that callers can take a size of 0 as the sign of a missing cell.
	w = 0;
	h = 0;
	if (!cell || !cell->getImageMap())
		return;
	cell->setCell();
	w = cell->getImageMap()->getCellWidth();
	h = cell->getImageMap()->getCellHeight();
}

// A missing or empty cell draws nothing.
void blit(OvGUI::ImageMapCellPair* cell, int x, int y, float const* tint, float alpha)
{
	int w = 0;
	int h = 0;
	// Called for more than the size: it selects the cell, so the map draws this one and not the
	// one used before.
	cellSize(cell, w, h);
	if (w <= 0 || h <= 0)
		return;
	OvGUI::ImageMap* map = cell->getImageMap();
	map->setBlitColour(tint[0], tint[1], tint[2], tint[3]);
	map->blitAlphaRectFx(x, y, 0.0f, 1.0f, alpha);
}

// A row of copies rightwards from x1, clipped at x2; or a column downwards from y1,
// clipped at y2.
void repeat(OvGUI::ImageMapCellPair* cell, int x, int y, int end, bool across, float const* tint,
	float alpha)
{
	int w = 0;
	int h = 0;
	cellSize(cell, w, h);
	// A step of 0 must not reach the division below.
	int step = across ? w : h;
	if (step <= 0)
		return;
	OvGUI::ImageMap* map = cell->getImageMap();
	int from = across ? x : y;
	// Rounds up by one copy so the span is always covered. From 100 to 175 with a step of 20 gives
	// 75 / 20 + 1 = 4 copies ending at 180, and the clip cuts off the last 5 pixels. When the span
	// divides evenly, the extra copy falls entirely outside the clip.
	int count = (end - from) / step + 1;
	if (across)
		map->setClip(true, 0, 0, end, kFarEdge);
	else
		map->setClip(true, 0, 0, kFarEdge, end);
	for (int i = 0; i < count; ++i) {
		if (across)
			blit(cell, x + i * step, y, tint, alpha);
		else
			blit(cell, x, y + i * step, tint, alpha);
	}
	// The clip belongs to the image map and would otherwise cut later blits from it.
	map->setClip(false, 0, 0, 0, 0);
}

} // namespace

MouseOverTag::MouseOverTag(OvGUI::Window* owner) : owner(owner)
{
	OvGUI::ImageMaps* maps = OvGUI::ImageMaps::instance();
	for (int i = 0; i < 8; ++i)
		cells[i] = maps->getCell(kCellNames[i]);
}

MouseOverTag::~MouseOverTag() = default;

void MouseOverTag::setText(str t)
{
	// Rendering happens only when the text changes, so calling this every frame with the same
	// string costs just a comparison. It also means that a new font or text colour shows up only
	// with the next different text.
	if (t == text)
		return;
	text = t;
	rendered.reset();
	if (text.length() == 0)
		return;
	OvGUI::Font* font = OvGUI::Fonts::instance()->getFont(0);
	str fontName = font ? font->getFontName() : str();
	int lineHeight = font ? font->getHeightPix() : 0;
	TColor textColour(OvGUI::Manager::textColourR, OvGUI::Manager::textColourG,
		OvGUI::Manager::textColourB, OvGUI::Manager::textColourA);
	rendered = TTextGraphic::Create(text, kTextBoxWidth, kTextBoxHeight, 0, fontName.c_str(),
		lineHeight > 0 ? unsigned(lineHeight) : 0u, textColour);
	// Counts attempts, including those that yield no graphic; clearing the text is not counted.
	++renderCount;
	if (!rendered)
		return;
	TRect bounds;
	rendered->GetTextBounds(&bounds, 1.0f);
	textWidth = bounds.right - bounds.left;
	textHeight = bounds.bottom - bounds.top;
}

void MouseOverTag::setDesiredWorldPos(OvGUI::Vector2d p)
{
	// Kept in world units and converted in placeFrame on each draw, so the tag follows its place
	// when the view moves.
	worldPos = p;
	useScreenPos = false;
}

void MouseOverTag::setDesiredScreenPos(OvGUI::Vector2d p)
{
	screenPos = p;
	useScreenPos = true;
}

void MouseOverTag::setColour(float r, float g, float b, float a)
{
	// Tints the border cells and multiplies the background colour. The text is unaffected, as its
	// colour is fixed when it is rendered.
	colour[0] = r;
	colour[1] = g;
	colour[2] = b;
	colour[3] = a;
}

void MouseOverTag::computePairs(OvGUI::Vector2d anchor, int leftOffset, int rightOffset,
	int topOffset, int bottomOffset, int topLeftWidth, int bottomRightWidth, int topLeftHeight,
	int bottomRightHeight, int& textLeft, int& textRight, int& textTop, int& textBottom,
	int& outerLeft, int& innerLeft, int& rightColumn, int& outerRight, int& outerTop,
	int& innerTop, int& bottomRow, int& outerBottom) const
{
	// The text is centred on the anchor in x and ends bottomOffset above it; the frame's edges
	// then follow from the text's. Take an anchor of (200, 300), text of 100 x 20, corners of 16 x
	// 16, left and top offsets of 14, right and bottom offsets of 2. The text spans 150 to 250 and
	// 278 to 298, the outer frame 136 to 264 and 264 to 312, and the middle 152 to 248 and 280 to
	// 296.
	int x = OvGUI::roundToInt(anchor.x);
	int y = OvGUI::roundToInt(anchor.y);
	textLeft = x - textWidth / 2;
	textRight = textLeft + textWidth;
	textBottom = y - bottomOffset;
	textTop = textBottom - textHeight;
	outerLeft = textLeft - leftOffset;
	innerLeft = outerLeft + topLeftWidth;
	rightColumn = textRight - rightOffset;
	outerRight = rightColumn + bottomRightWidth;
	outerTop = textTop - topOffset;
	innerTop = outerTop + topLeftHeight;
	// The bottom offset counts twice: once under the text, once more for the bottom row.
	bottomRow = textBottom - bottomOffset;
	outerBottom = bottomRow + bottomRightHeight;
}

bool MouseOverTag::placeFrame(int tlW, int tlH, int brW, int brH, Pairs& out) const
{
	OvGUI::Vector2d anchor = screenPos;
	// Only a world position needs the window for conversion; without one there is no place to draw
	// and out stays unset.
	if (!useScreenPos) {
		if (!owner)
			return false;
		OvGUI::Window* window = owner;
		anchor = OvGUI::Vector2d(window->spriteToScreenX(worldPos.x),
			window->spriteToScreenY(worldPos.y));
	}
	// The overlaps let the text reach into the border cells and the margins push it away again.
	// Left and top include the corner's size because they are measured to the outer edge, while
	// right and bottom lead to the inner edge of the last column and row.
	int leftOffset = tlW - overlapLeft + marginLeft;
	int rightOffset = overlapRight - marginRight;
	int topOffset = tlH - overlapTop + marginTop;
	int bottomOffset = overlapBottom - marginBottom;
	auto run = [this](OvGUI::Vector2d at, int lo, int ro, int to, int bo, int tlw, int brw,
				   int tlh, int brh, Pairs& p) {
		computePairs(at, lo, ro, to, bo, tlw, brw, tlh, brh, p.textLeft, p.textRight, p.textTop,
			p.textBottom, p.outerLeft, p.innerLeft, p.rightColumn, p.outerRight, p.outerTop,
			p.innerTop, p.bottomRow, p.outerBottom);
	};
	// The first layout only measures how far the frame sticks out; the second one is computed from
	// the corrected anchor.
	Pairs first;
	run(anchor, leftOffset, rightOffset, topOffset, bottomOffset, tlW, brW, tlH, brH, first);
	int screenW = Options::instance()->getWidth();
	int screenH = Options::instance()->getHeight();
	// Rounded the same way as in computePairs, so adding whole pixels moves each edge by exactly
	// that amount. An outerRight of 812 on a screen 800 wide shifts the anchor 12 to the left, and
	// the second pass ends at 800.
	anchor.x = OvGUI::roundToInt(anchor.x);
	anchor.y = OvGUI::roundToInt(anchor.y);
	if (first.outerLeft < 0)
		anchor.x += -first.outerLeft;
	if (first.outerRight > screenW)
		anchor.x -= first.outerRight - screenW;
	if (first.outerTop < 0)
		anchor.y += -first.outerTop;
	if (first.outerBottom > screenH)
		anchor.y -= first.outerBottom - screenH;
	run(anchor, leftOffset, rightOffset, topOffset, bottomOffset, tlW, brW, tlH, brH, out);
	return true;
}

void MouseOverTag::draw(float opacity)
{
	if (!visible)
		return;
	float borderOpacity = opacity * backOpacityMult;
	// The text fades at twice the rate of the opacity: 0.3 gives 0.6, and from 0.5 on it is fully
	// opaque.
	float textOpacity = std::clamp(2.0f * opacity, 0.0f, 1.0f);
	int tlW = 0;
	int tlH = 0;
	int brW = 0;
	int brH = 0;
	// These two corners set the widths and heights for the whole frame, so the other border cells
	// have to match them: the top right corner, for instance, needs the width of the bottom right
	// one and the height of the top left one.
	cellSize(cells[kTopLeft], tlW, tlH);
	cellSize(cells[kBottomRight], brW, brH);
	Pairs p;
	if (!placeFrame(tlW, tlH, brW, brH, p))
		return;
	blit(cells[kTopLeft], p.outerLeft, p.outerTop, colour, borderOpacity);
	repeat(cells[kTop], p.innerLeft, p.outerTop, p.rightColumn, true, colour, borderOpacity);
	blit(cells[kTopRight], p.rightColumn, p.outerTop, colour, borderOpacity);
	repeat(cells[kRight], p.rightColumn, p.innerTop, p.bottomRow, false, colour, borderOpacity);
	blit(cells[kBottomRight], p.rightColumn, p.bottomRow, colour, borderOpacity);
	repeat(cells[kBottom], p.innerLeft, p.bottomRow, p.rightColumn, true, colour, borderOpacity);
	blit(cells[kBottomLeft], p.outerLeft, p.bottomRow, colour, borderOpacity);
	repeat(cells[kLeft], p.outerLeft, p.innerTop, p.bottomRow, false, colour, borderOpacity);
	// Fills just the area inside the border cells. The tint's alpha counts here along with the
	// border opacity.
	OvGUI::Shapes::instance()->drawFillRect(p.innerLeft, p.innerTop, p.rightColumn, p.bottomRow,
		backColour[0] * colour[0], backColour[1] * colour[1], backColour[2] * colour[2],
		backColour[3] * colour[3] * borderOpacity);
	// Drawn last, since the text can extend over the border and lies on top of the background.
	if (rendered)
		rendered->Draw(TVec2(float(p.textLeft), float(p.textTop)), kTextHeightLimit, 1.0f, 0,
			textOpacity);
}
