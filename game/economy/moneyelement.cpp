/*
 * Gives a money pick-up its coin look, its mouse-over areas and what happens on pick-up. The size
 * comes from the coin's image-map cell through coinSize, and getWidth, getHeight, the three areas
 * and the drawing build on it. The areas and the four extents are static: each area is made on its
 * first request, and making the highlight area also widens the extents. Until then the getExtent
 * methods answer with 10 units either way. releaseSharedPolygons puts all of this shared state
 * back to its start.
 */
#include "game/economy/moneyelement.h"
#include "base/saturate.h"

#include <algorithm>
#include <cmath>

#include "game/economy/inventory.h"
#include "game/objects/soundeffect.h"
#include "game/objects/soundeffectsystem.h"
#include "toolkit/geometry/convexpolygon.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/utils.h"
#include "toolkit/core/window.h"

std::unique_ptr<OvGUI::ConvexPolygons> MoneyElement::sInnerPolys;
std::unique_ptr<OvGUI::ConvexPolygons> MoneyElement::sOuterPolys;
std::unique_ptr<OvGUI::ConvexPolygons> MoneyElement::sHighlightPolys;
int MoneyElement::sExtentX1 = -10;
int MoneyElement::sExtentX2 = 10;
int MoneyElement::sExtentY1 = -10;
int MoneyElement::sExtentY2 = 10;

namespace {

// A set of one shared rectangle a margin wider than half the size round the centre, with
// the factor of the size (0.25 for the inner area, 0.5 for the others).
std::unique_ptr<OvGUI::ConvexPolygons> centredRect(double w, double h, double factor,
	double margin)
{
	auto set = std::make_unique<OvGUI::ConvexPolygons>();
	auto* rect = new OvGUI::ConvexPolygon();
	// With factor 0.5 and margin 11, a coin 20 wide gives -0.5 * 20 - 11 = -21 to 21 on that axis.
	rect->createRect(-factor * w - margin, -factor * h - margin, factor * w + margin,
		factor * h + margin);
	rect->setMultipleUsers(true);
	set->add(rect);
	return set;
}

} // namespace

// The jitter is drawn once per pick-up, so getDrawPointY keeps coins at the same y apart by a tiny
// amount that does not change between frames.
MoneyElement::MoneyElement(int n, GameSession* game)
	: PickUpElement(game), amount(n), drawJitter(OvGUI::randomDouble(-0.1, 0.1)),
	  coinCell(OvGUI::ImageMaps::instance()->getCell("money"))
{
}

MoneyElement::~MoneyElement() = default;

void MoneyElement::releaseSharedPolygons()
{
	sInnerPolys.reset();
	sOuterPolys.reset();
	sHighlightPolys.reset();
	// The extents were derived from the highlight area, so they go back to 10 units either way
	// together with it.
	sExtentX1 = -10;
	sExtentX2 = 10;
	sExtentY1 = -10;
	sExtentY2 = 10;
}

void MoneyElement::coinSize(int& w, int& h) const
{
	// Callers pass uninitialised ints, so both are set before the early return for a missing cell
	// or map.
	w = 0;
	h = 0;
	if (!coinCell || !coinCell->getImageMap())
		return;
	// The size is read from the image map, not from the cell, so the coin's cell is selected
	// first.
	coinCell->setCell();
	w = coinCell->getImageMap()->getCellWidth();
	h = coinCell->getImageMap()->getCellHeight();
}

double MoneyElement::getWidth()
{
	int w, h;
	coinSize(w, h);
	return w;
}

double MoneyElement::getHeight()
{
	int w, h;
	coinSize(w, h);
	return h;
}

int MoneyElement::getExtentX1() { return truncatedPlus(pos.x, sExtentX1); }
int MoneyElement::getExtentX2() { return truncatedPlus(pos.x, sExtentX2); }
int MoneyElement::getExtentY1() { return truncatedPlus(pos.y, sExtentY1); }
int MoneyElement::getExtentY2() { return truncatedPlus(pos.y, sExtentY2); }

OvGUI::ConvexPolygons* MoneyElement::getInnerMouseOverPolys()
{
	if (!sInnerPolys)
		sInnerPolys = centredRect(getWidth(), getHeight(), 0.25, 0.0);
	return sInnerPolys.get();
}

OvGUI::ConvexPolygons* MoneyElement::getOuterMouseOverPolys()
{
	// The size counts only at the moment of making: a coin that measures 0 then still gets an area
	// 22 units across, kept until the release.
	if (!sOuterPolys)
		sOuterPolys = centredRect(getWidth(), getHeight(), 0.5, 11.0);
	return sOuterPolys.get();
}

OvGUI::ConvexPolygons* MoneyElement::getHighlightMouseOverPolys()
{
	if (!sHighlightPolys) {
		int w, h;
		coinSize(w, h);
		sHighlightPolys = centredRect(w, h, 0.5, 16.0);
		// Each extent takes whichever reaches farther, the coin or the area. A coin 20 wide has an
		// area from -26 to 26 against its own -10 to 10, so the area's values win.
		sExtentX1 = std::min((-w) / 2, int(sHighlightPolys->getLocalMinExtentX()));
		sExtentX2 = std::max(w / 2, int(sHighlightPolys->getLocalMaxExtentX()));
		sExtentY1 = std::min((-h) / 2, int(sHighlightPolys->getLocalMinExtentY()));
		sExtentY2 = std::max(h / 2, int(sHighlightPolys->getLocalMaxExtentY()));
	}
	return sHighlightPolys.get();
}

str MoneyElement::getDisplayName()
{
	return OvGUI::intToFrancs(amount);
}

void MoneyElement::getDropSound(str& name, float& volumeFactor)
{
	name = "dropmoney";
	volumeFactor = 0.25f;
}

void MoneyElement::addToInventory(Inventory* inventory)
{
	if (inventory)
		inventory->addMoney(amount);
}

void MoneyElement::playPickUpSound()
{
	// Full volume and no pan: unlike the landing sound, this one does not depend on the camera.
	if (SoundEffect* effect = SoundEffectSystem::instance()->getSoundEffect("pickupmoney"))
		effect->play(1.0f, 0.0f);
}

void MoneyElement::drawSubClass(OvGUI::Window* window)
{
	OvGUI::ImageMap* map = coinCell ? coinCell->getImageMap() : nullptr;
	if (!window || !map)
		return;
	double const width = getWidth();
	double const height = getHeight();
	// Screen positions saturate at the ends of the int range, and so does the corner.
	int const x =
		SaturateToInt32(double(window->spriteToScreenX(pos.x)) - int(0.5 * width));
	// Subtracting fallHeight lifts the coin during the hop while pos stays on the ground. The half
	// size is cut to a whole number: a height of 21 moves the corner up by 10.
	int const y = SaturateToInt32(
		double(window->spriteToScreenY(pos.y - fallHeight)) - int(0.5 * height));
	coinCell->setCell();
	map->setNormalBlending();
	map->setBlitColour(1.0f, 1.0f, 1.0f, 1.0f);
	map->blitAlphaRectFx(x, y, 0.0f, 1.0f, 1.0f, false, false);
	// The highlight is a second pass over the same spot. The blending goes back to normal
	// afterwards because the map's state outlives this call; the colour is set anew by each pass.
	if (isHighlighted()) {
		map->setAdditiveBlending();
		map->setBlitColour(1.0f, 1.0f, 1.0f, 0.3f);
		map->blitAlphaRectFx(x, y, 0.0f, 1.0f, 1.0f, false, false);
		map->setNormalBlending();
	}
}
