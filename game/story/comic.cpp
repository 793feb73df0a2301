/*
 * Builds and draws one comic page: the picture first, then its text boxes, the active caption and,
 * on request, debug outlines. Places are limited as they are added, before draw sums them with the
 * page's position. messageMousePos leaves the index of the hot spot under the mouse in
 * activeMouseOver, and the next draw reads it to fill and place the caller's tag.
 */
#include "game/levels/debugoverlays.h"
#include "game/story/comic.h"

#include "base/color.h"
#include "base/rect.h"
#include "game/story/mouseovertag.h"
#include "text/textgraphic.h"
#include "toolkit/pictures/chunkedimage.h"
#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/core/shapes.h"
#include "toolkit/geometry/vector2d.h"

#include <algorithm>

namespace {

// Text boxes are drawn from their top-left corner this far without clipping.
constexpr int kUnclipped = 10000;

int limitPlace(int v)
{
	// The limit is 1 << 20 = 1048576, so two limited places differ by at most 2097152, which fits
	// a 32-bit int.
	return std::clamp(v, -Comic::kPlaceLimit, Comic::kPlaceLimit);
}

} // namespace

// Sizes are clamped before they become unsigned: corners x1 = 50, x2 = 20 give -30, which is laid
// out 1 wide instead of wrapping to a huge width. Without a font, an empty name and height 0 are
// passed on.
ComicText::ComicText(str text, int x1, int y1, int x2, int y2) : x1(x1), y1(y1), x2(x2), y2(y2)
{
	OvGUI::Font* font = OvGUI::Fonts::instance()->getFont(0);
	str const fontName = font ? font->getFontName() : str();
	int const lineHeight = font ? font->getHeightPix() : 0;
	// Nothing past kUnclipped is drawn, so no box is laid out larger.
	textGraphic = TTextGraphic::Create(text, unsigned(std::clamp(x2 - x1, 1, kUnclipped)),
		unsigned(std::clamp(y2 - y1, 1, kUnclipped)), 5, fontName.c_str(),
		lineHeight > 0 ? unsigned(lineHeight) : 0u, TColor(0, 0, 0, 1));
}

ComicText::~ComicText() = default;

Comic::Comic(str imageName)
	: imageName(imageName),
	  image(std::make_unique<OvGUI::ChunkedImage>(OvGUI::Pathnames::instance()->getGraphics(),
		  imageName))
{
}

Comic::~Comic() = default;

void Comic::addText(str text, int x1, int y1, int x2, int y2)
{
	texts.push_back(std::make_unique<ComicText>(
		text, limitPlace(x1), limitPlace(y1), limitPlace(x2), limitPlace(y2)));
}

void Comic::addMouseOver(str text, int x1, int y1, int x2, int y2, int tagX, int tagY)
{
	// The braces fill the fields in their declared order, so reordering ComicMouseOver would mix
	// up the places.
	mouseOvers.push_back(std::make_unique<ComicMouseOver>(
		ComicMouseOver{text, limitPlace(x1), limitPlace(y1), limitPlace(x2), limitPlace(y2),
			limitPlace(tagX), limitPlace(tagY)}));
}

void Comic::draw(int x, int y, MouseOverTag* tag)
{
	if (image)
		image->blitAlphaRect(x, y);
	for (auto const& t : texts)
		if (t->textGraphic)
			t->textGraphic->Draw(TRect(x + t->x1, y + t->y1, x + kUnclipped, y + kUnclipped), 1.0f,
				0, 1.0f);
	if (tag && activeMouseOver >= 0 && size_t(activeMouseOver) < mouseOvers.size()) {
		ComicMouseOver const& m = *mouseOvers[size_t(activeMouseOver)];
		tag->setText(m.text);
		tag->setDesiredScreenPos(OvGUI::Vector2d(x + m.tagX, y + m.tagY));
		tag->update();
		tag->draw(1.0f);
	}
	if (DebugOverlays::instance()->getShowCollisionInfo()) {
		OvGUI::Shapes* shapes = OvGUI::Shapes::instance();
		for (auto const& t : texts)
			shapes->drawRectEdge(x + t->x1, y + t->y1, x + t->x2, y + t->y2, 0, 0, 1, 1);
		for (auto const& m : mouseOvers)
			shapes->drawRectEdge(x + m->x1, y + m->y1, x + m->x2, y + m->y2, 1, 0, 0, 1);
	}
}

void Comic::messageMousePos(int x, int y, bool overChild)
{
	// Cleared first, so that both a child window and a miss leave no hot spot active.
	activeMouseOver = -1;
	if (overChild)
		return;
	// The test comes before the decrement: with three hot spots the body sees 2, 1 and 0, and with
	// none it does not run.
	for (size_t i = mouseOvers.size(); i-- > 0;) {
		if (mouseOvers[i]->contains(x, y)) {
			activeMouseOver = int(i);
			return;
		}
	}
}
