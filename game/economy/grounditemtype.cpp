/*
 * Reads one ground look from its XML element and draws it in a level. readXML takes the cell
 * before the visual box, because the cell's size supplies the box's defaults; the mouse-over
 * rectangles and the extents are then derived from both. drawOnGround uses the cell, its size, the
 * angle and the colour that were read.
 */
#include "game/economy/grounditemtype.h"
#include "base/saturate.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "toolkit/geometry/convexpolygon.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/window.h"
#include "toolkit/files/xmlelement.h"

namespace {

// One shared rectangle in a new set.
std::unique_ptr<OvGUI::ConvexPolygons> rectangleSet(double x1, double y1, double x2, double y2)
{
	auto set = std::make_unique<OvGUI::ConvexPolygons>();
	auto* rect = new OvGUI::ConvexPolygon();
	rect->createRect(x1, y1, x2, y2);
	rect->setMultipleUsers(true);
	set->add(rect);
	return set;
}

// Toward zero, saturated to the int range (NaN gives 0).
int truncated(double v)
{
	// Only NaN differs from itself. It is caught first because clamping would leave it NaN, and
	// converting that or an out-of-range value to int is undefined.
	if (!(v == v))
		return 0;
	return int(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}

} // namespace

GroundItemType::GroundItemType() = default;
GroundItemType::~GroundItemType() = default;

void GroundItemType::readXML(OvGUI::XmlElement& xml)
{
	xml.queryStringAttribute("name", name);
	xml.queryFloatAttribute("groundangle", groundAngle);
	xml.queryDoubleAttribute("grounddrawpointy", groundDrawPointY);
	xml.queryFloatAttribute("r", colour[0]);
	xml.queryFloatAttribute("g", colour[1]);
	xml.queryFloatAttribute("b", colour[2]);
	xml.queryFloatAttribute("a", colour[3]);
	xml.queryIntAttribute("reticlewidth", reticleWidth);
	xml.queryIntAttribute("reticleheight", reticleHeight);
	xml.queryIntAttribute("reticleoffsetx", reticleOffsetX);
	xml.queryIntAttribute("reticleoffsety", reticleOffsetY);
	xml.queryIntAttribute("reticlenumicons", reticleNumIcons);
	xml.queryIntAttribute("sparkleoffsetx", sparkleOffsetX);
	xml.queryIntAttribute("sparkleoffsety", sparkleOffsetY);

	str cellName;
	xml.queryStringAttribute("groundcellname", cellName);
	cell = OvGUI::ImageMaps::instance()->getCell(cellName);
	// Without a cell and its map the ground size stays 0 by 0, and the visual box then defaults to
	// 28 by 28.
	if (cell && cell->getImageMap()) {
		cell->setCell();
		groundWidth = cell->getImageMap()->getCellWidth();
		groundHeight = cell->getImageMap()->getCellHeight();
	}

	int const w = groundWidth;
	int const h = groundHeight;
	int vw = w + 28;
	int vh = h + 28;
	int ox = 0;
	int oy = 0;
	xml.queryIntAttribute("visualwidth", vw);
	xml.queryIntAttribute("visualheight", vh);
	xml.queryIntAttribute("visualoffsetx", ox);
	xml.queryIntAttribute("visualoffsety", oy);

	// Integer halves truncate toward zero, so an odd size loses a pixel on each side; the
	// sums are taken in 64 bits so that no value of the file can overflow them.
	double const left = double(int64_t(ox) + (-int64_t(vw)) / 2);
	double const top = double(int64_t(oy) + (-int64_t(vh)) / 2);
	double const right = double(int64_t(ox) + int64_t(vw) / 2);
	double const bottom = double(int64_t(oy) + int64_t(vh) / 2);
	// For a 33 by 20 cell without visual attributes the box is 61 by 48: the outer rectangle runs
	// from -30 to 30 across and -24 to 24 down, the highlight one 5 further on each side.
	outerPolys = rectangleSet(left, top, right, bottom);
	highlightPolys = rectangleSet(left - 5, top - 5, right + 5, bottom + 5);
	// The extents cover the unturned cell as well as the highlight rectangle, so a small or
	// shifted visual box cannot cut the cell out of them.
	localExtentX1 = std::min((-w) / 2, truncated(highlightPolys->getLocalMinExtentX()));
	localExtentX2 = std::max(w / 2, truncated(highlightPolys->getLocalMaxExtentX()));
	localExtentY1 = std::min((-h) / 2, truncated(highlightPolys->getLocalMinExtentY()));
	localExtentY2 = std::max(h / 2, truncated(highlightPolys->getLocalMaxExtentY()));
	// Half the cell's size, not the visual box's, though centred on the visual offset.
	innerPolys = rectangleSet(ox - 0.25 * w, oy - 0.25 * h, ox + 0.25 * w, oy + 0.25 * h);
}

void GroundItemType::drawOnGround(OvGUI::Window* window, OvGUI::Vector2d position,
	bool highlighted)
{
	OvGUI::ImageMap* map = cell ? cell->getImageMap() : nullptr;
	if (!window || !map)
		return;
	// Screen positions saturate at the ends of the int range, and so does the corner.
	int const x =
		SaturateToInt32(double(window->spriteToScreenX(position.x)) - groundWidth / 2);
	int const y =
		SaturateToInt32(double(window->spriteToScreenY(position.y)) - groundHeight / 2);
	// The chosen cell, the blending and the colour are state kept by the map, so they are set for
	// each drawing instead of being taken as left.
	cell->setCell();
	map->setNormalBlending();
	map->setBlitColour(colour[0], colour[1], colour[2], colour[3]);
	map->blitAlphaRectFx(x, y, groundAngle, 1.0f, 1.0f, false, false);
	if (highlighted) {
		map->setAdditiveBlending();
		map->setBlitColour(1.0f, 1.0f, 1.0f, 0.3f);
		map->blitAlphaRectFx(x, y, groundAngle, 1.0f, 1.0f, false, false);
		// Additive blending must not carry over to whatever is drawn from this map next.
		map->setNormalBlending();
	}
}
