/*
 * Shapes queued by the add calls keep their sprite coordinates until draw, which paints them on
 * the window and empties every queue. Each queued polygon is a copy that points at a placement
 * held in a parallel list, so the two lists are filled and emptied together. The single instance
 * is made on first use, and again if it is asked for after deletion.
 */
#include "game/objects/polydrawer.h"

#include "game/levels/elementposition.h"
#include "toolkit/geometry/convexpolygon.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/core/shapes.h"
#include "toolkit/core/window.h"

std::unique_ptr<PolyDrawer> PolyDrawer::sInstance;

PolyDrawer* PolyDrawer::instance()
{
	if (!sInstance)
		sInstance.reset(new PolyDrawer());
	return sInstance.get();
}

void PolyDrawer::deleteInstance()
{
	sInstance.reset();
}

PolyDrawer::~PolyDrawer()
{
	// Members are destroyed in reverse order, which would free the placements before the polygons
	// that point at them; clear drops the polygons first.
	clear();
}

void PolyDrawer::addRect(double x1, double y1, double x2, double y2, float r, float g, float b,
	float a)
{
	rects.push_back(Rect{x1, y1, x2, y2, r, g, b, a});
}

void PolyDrawer::addText(str text, double x, double y)
{
	texts.push_back(Text{text, x, y});
}

void PolyDrawer::addPoly(OvGUI::ConvexPolygon const& polygon, OvGUI::Vector2d offset)
{
	auto placement = std::make_unique<ElementPosition>();
	placement->setPos(offset);
	auto copy = std::make_unique<OvGUI::ConvexPolygon>(polygon);
	// The copy gets its own element, so the caller's polygon keeps the one it has; the recompute
	// makes the absolute points follow the new offset.
	copy->setElement(placement.get());
	copy->forceAbsRecompute();
	polys.push_back(std::move(copy));
	placements.push_back(std::move(placement));
}

void PolyDrawer::addPolys(OvGUI::ConvexPolygons* set, OvGUI::Vector2d offset)
{
	if (!set)
		return;
	for (auto const& polygon : set->getPolygons())
		addPoly(*polygon, offset);
}

void PolyDrawer::draw(OvGUI::Window* window)
{
	if (window) {
		for (auto& polygon : polys)
			polygon->draw(window, true, 1.0, 0.0, 0.0, 0.5);
		for (Rect const& rect : rects) {
			OvGUI::Shapes::instance()->drawFillRectSprite(window, rect.x1, rect.y1, rect.x2,
				rect.y2, rect.r, rect.g, rect.b, rect.a);
		}
		OvGUI::Font* font = texts.empty() ? nullptr : OvGUI::Fonts::instance()->getFont(0);
		for (Text const& text : texts) {
			if (!font)
				break;
			int sx = window->spriteToScreenX(text.x + 1);
			int sy = window->spriteToScreenY(text.y + 1);
			font->setColour(0, 0, 0, 0.8);
			font->drawStringCentered(text.text, sx, sx, sy);
			sx = window->spriteToScreenX(text.x);
			sy = window->spriteToScreenY(text.y);
			font->setColour(1, 1, 1, 1);
			font->drawStringCentered(text.text, sx, sx, sy);
		}
	}
	// Also reached with a null window, so shapes that could not be drawn do not pile up.
	clear();
}

void PolyDrawer::clear()
{
	polys.clear();
	placements.clear();
	rects.clear();
	texts.clear();
}
