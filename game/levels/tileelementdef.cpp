/*
 * Loads one kind of tile from XML, derives its bounding extents and footstep sound rectangles, and
 * draws its picture. Loading has a fixed order: attributes and outline first, then the values
 * computed from them, while the diameter needs a separate calcVars call after loading. Measuring
 * and drawing both go through getAndSetCurrentImageMap, which chooses between cell and animation
 * and selects the picture on the image map. Because that selection is state of the map, it has to
 * be made again before each use.
 */
#include "game/levels/tileelementdef.h"

#include <algorithm>
#include <cmath>

#include "base/saturate.h"
#include "toolkit/pictures/animation.h"
#include "toolkit/pictures/animationdefs.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/shapes.h"
#include "toolkit/core/window.h"
#include "toolkit/files/xmlelement.h"

namespace {

// Sound area codes 0 to 12 by text.
char const* const kSoundAreaNames[] = {
	"center", "bottom_left_corner", "bottom_right_corner", "top_left_corner",
	"top_right_corner", "bottom_left", "bottom_right", "top_left", "top_right", "bottom",
	"left", "right", "top",
};
// Must equal the number of entries in kSoundAreaNames, since the loops below index the table with
// it. An entry's index is also its case in calcExtents, so names cannot be reordered alone.
constexpr int kSoundAreaCount = 13;

char const* const kSoundTypeNames[] = {"none", "soft", "hard", "firm", "wood"};

bool contains(str const& text, char const* part)
{
	return std::string_view(text.c_str()).find(part) != std::string_view::npos;
}

} // namespace

TileElementDef::TileElementDef() : polys(std::make_unique<OvGUI::ConvexPolygons>()) {}

TileElementDef::~TileElementDef() = default;

int TileElementDef::getIntersectionType() const
{
	return polys->size() > 0 ? 1 : 0;
}

double TileElementDef::getBiggerDim()
{
	return double(std::max(getWidth(), getHeight()));
}

int TileElementDef::getWidth()
{
	// Only -1 means no override; a width of 0 is taken as given. Without an override the call also
	// changes the image map's current cell, so do not place it between selecting a cell and
	// drawing it.
	if (width != -1)
		return width;
	bool fx, fy;
	OvGUI::ImageMap* map = getAndSetCurrentImageMap(fx, fy);
	return map ? map->getCellWidth() : 0;
}

int TileElementDef::getHeight()
{
	if (height != -1)
		return height;
	bool fx, fy;
	OvGUI::ImageMap* map = getAndSetCurrentImageMap(fx, fy);
	return map ? map->getCellHeight() : 0;
}

void TileElementDef::getColour(float& outR, float& outG, float& outB, float& outA) const
{
	outR = r;
	outG = g;
	outB = b;
	outA = a;
}

void TileElementDef::setAnimationDef(OvGUI::AnimationDef* def)
{
	// The old animation goes first, so a null def leaves the definition without one.
	animation.reset();
	if (def)
		animation = std::make_unique<OvGUI::Animation>(nullptr, def, 1.0);
}

void TileElementDef::update()
{
	if (animation)
		animation->update();
}

OvGUI::ImageMap* TileElementDef::getAndSetCurrentImageMap(bool& outFlipX, bool& outFlipY)
{
	outFlipX = flipX;
	outFlipY = flipY;
	OvGUI::ImageMap* map = nullptr;
	int cellIndex = -1;
	if (cell) {
		map = cell->getImageMap();
		cellIndex = cell->getCellIndex();
	} else if (animation) {
		map = animation->getImageMap();
		cellIndex = animation->getCellNum();
		// A flip of the animation is combined with the definition's own flip, so two flips cancel:
		// flipX true with a flipped frame draws unflipped.
		if (animation->getFlipX())
			outFlipX = !outFlipX;
		if (animation->getFlipY())
			outFlipY = !outFlipY;
	}
	// Callers read sizes from the map and blit right after this call, and both refer to the cell
	// set here.
	if (map)
		map->setCell(cellIndex);
	return map;
}

void TileElementDef::draw(OvGUI::Vector2d pos, OvGUI::Window* w, float dr, float dg, float db,
                          float da)
{
	bool fx, fy;
	OvGUI::ImageMap* map = getAndSetCurrentImageMap(fx, fy);
	if (!map)
		return;
	// Screen positions saturate at the ends of the int range, and so does the corner.
	int x = SaturateToInt32(w->spriteToScreenX(pos.x) - map->getCellHalfIntOrigWidth());
	int y = SaturateToInt32(w->spriteToScreenY(pos.y) - map->getCellHalfIntOrigHeight());
	// Colour and blending stay on the map between blits. drawHighlight restores the blending but
	// not the colour, so both are set again here.
	map->setBlitColour(dr, dg, db, da);
	map->setNormalBlending();
	if (angleIsZero)
		map->blitAlphaPlain(x, y, 1.0f, fx, fy);
	else
		map->blitAlphaRectFx(x, y, angle, 1.0f, 1.0f, fx, fy);
}

void TileElementDef::draw(OvGUI::Vector2d pos, OvGUI::Window* w)
{
	draw(pos, w, r, g, b, a);
}

void TileElementDef::draw(OvGUI::Vector2d pos, OvGUI::Window* w, bool invertFlipX,
                          bool invertFlipY)
{
	// The flips are changed in the fields because the inner draw reads them from there. They must
	// be put back, since every tile of this kind shares the definition.
	bool const keepX = flipX, keepY = flipY;
	if (invertFlipX)
		flipX = !flipX;
	if (invertFlipY)
		flipY = !flipY;
	draw(pos, w);
	flipX = keepX;
	flipY = keepY;
}

bool TileElementDef::getDrawnRect(OvGUI::Vector2d pos, OvGUI::Window* w, int& x1, int& y1,
                                  int& x2, int& y2)
{
	bool fx, fy;
	OvGUI::ImageMap* map = getAndSetCurrentImageMap(fx, fy);
	// A turned picture does not fill an upright rectangle, so no answer is given for it. False is
	// the cautious result: TileGridLeaf::isHidden then keeps the tile.
	if (!map || !angleIsZero || map->isNullPiece() || !map->isResident())
		return false;
	// The corner as draw() computes it.
	int const x = SaturateToInt32(w->spriteToScreenX(pos.x) - map->getCellHalfIntOrigWidth());
	int const y = SaturateToInt32(w->spriteToScreenY(pos.y) - map->getCellHalfIntOrigHeight());
	int sx1, sy1, sx2, sy2;
	// An empty rectangle counts as nothing drawn, which also keeps hidesRect from working with
	// one.
	return map->getCoords(x, y, sx1, sy1, sx2, sy2, x1, y1, x2, y2, fx, fy) && x1 < x2 && y1 < y2;
}

bool TileElementDef::hidesRect(OvGUI::Vector2d pos, OvGUI::Window* w, int x1, int y1, int x2,
                               int y2)
{
	// Normal blending at full alpha of opaque texels leaves nothing of what was below.
	if (a < 1.0f)
		return false;
	int dx1, dy1, dx2, dy2;
	if (!getDrawnRect(pos, w, dx1, dy1, dx2, dy2))
		return false;
	bool fx, fy;
	OvGUI::ImageMap* map = getAndSetCurrentImageMap(fx, fy);
	// The whole rectangle must lie inside the drawn one. With exclusive right and bottom ends, a
	// picture covering 0 to 40 hides 10 to 40 but not 10 to 41.
	return map && map->isCellOpaque(map->getCurrentCell()) && dx1 <= x1 && dy1 <= y1 &&
	       x2 <= dx2 && y2 <= dy2;
}

void TileElementDef::drawHighlight(OvGUI::Vector2d pos, OvGUI::Window* w)
{
	bool fx, fy;
	OvGUI::ImageMap* map = getAndSetCurrentImageMap(fx, fy);
	if (!map)
		return;
	int x = SaturateToInt32(double(w->spriteToScreenX(pos.x)) - map->getCellWidth() / 2);
	int y = SaturateToInt32(double(w->spriteToScreenY(pos.y)) - map->getCellHeight() / 2);
	// The highlight is the tile's own picture in its own tint at 30 percent of its alpha, added to
	// what is already on the screen.
	map->setBlitColour(r, g, b, 0.3f * a);
	map->setAdditiveBlending();
	map->blitAlphaRectFx(x, y, angle, 1.0f, 1.0f, fx, fy);
	map->setNormalBlending();
}

void TileElementDef::drawSoundTileInter(OvGUI::Vector2d pos, OvGUI::Window* w)
{
	OvGUI::Shapes* shapes = OvGUI::Shapes::instance();
	if (area1On)
		shapes->drawFillRectSprite(w, pos.x + area1[0], pos.y + area1[2], pos.x + area1[1],
		                           pos.y + area1[3], 1, 1, 0, 0.15);
	if (area2On)
		shapes->drawFillRectSprite(w, pos.x + area2[0], pos.y + area2[2], pos.x + area2[1],
		                           pos.y + area2[3], 1, 1, 0, 0.15);
}

void TileElementDef::calcVars()
{
	// Uses the size with overrides applied, so it must run after readXML. A 40 x 40 tile gets a
	// diameter of about 56.57 and thus a radius of about 28.28.
	double const w = getWidth(), h = getHeight();
	diameter = std::sqrt(w * w + h * h);
}

void TileElementDef::calcExtents()
{
	int w = getWidth(), h = getHeight();
	// Swapping the sides gives the box of a quarter turn: 80 x 40 becomes 40 x 80. The sound
	// rectangles below use the swapped sides too.
	if (std::fabs(angle) > 0.1f)
		std::swap(w, h);
	// Outline points come from the definitions file: one far beyond the int range saturates.
	extentX1 = std::min(-(w / 2), SaturateToInt32(polys->getLocalMinExtentX()));
	// Taking w - w / 2 keeps the odd pixel: a width of 41 spans -20 to 21. The outline can only
	// widen the box, so a point at 30 moves this edge from 21 to 30.
	extentX2 = std::max(w - w / 2, SaturateToInt32(polys->getLocalMaxExtentX()));
	extentY1 = std::min(-(h / 2), SaturateToInt32(polys->getLocalMinExtentY()));
	extentY2 = std::max(h - h / 2, SaturateToInt32(polys->getLocalMaxExtentY()));

	// Sound bounds are relative to the tile's centre with y growing downward, so T is negative and
	// B positive. They keep halves: a width of 41 gives -20.5 to 20.5.
	double const L = -w / 2.0, R = w / 2.0, T = -h / 2.0, B = h / 2.0;
	double const d = 0.4 * w; // the vertical strips take their depth from the width too
	auto set = [](double* area, double x1, double x2, double y1, double y2) {
		area[0] = x1;
		area[1] = x2;
		area[2] = y1;
		area[3] = y2;
	};
	if (soundAreaCode < 0 || soundAreaCode >= kSoundAreaCount)
		return; // an unknown area: no sound anywhere on this tile
	area1On = true;
	// Codes 5 to 8 need two rectangles, a strip across and a strip down that overlap in one
	// corner. The other codes are a single rectangle.
	area2On = soundAreaCode >= 5 && soundAreaCode <= 8;
	if (!area2On)
		set(area2, 0, 0, 0, 0);
	// For a 40 x 40 tile d is 16, so code 6 gives area1 x -20 to 20, y 4 to 20, and area2 x 4 to
	// 20, y -20 to 20.
	switch (soundAreaCode) {
	case 0: set(area1, L, R, T, B); break;
	case 1: set(area1, L, L + d, B - d, B); break;
	case 2: set(area1, R - d, R, B - d, B); break;
	case 3: set(area1, L, L + d, T, T + d); break;
	case 4: set(area1, R - d, R, T, T + d); break;
	case 5: set(area1, L, R, B - d, B); set(area2, L, L + d, T, B); break;
	case 6: set(area1, L, R, B - d, B); set(area2, R - d, R, T, B); break;
	case 7: set(area1, L, R, T, T + d); set(area2, L, L + d, T, B); break;
	case 8: set(area1, L, R, T, T + d); set(area2, R - d, R, T, B); break;
	case 9: set(area1, L, R, B - d, B); break;
	case 10: set(area1, L, L + d, T, B); break;
	case 11: set(area1, R - d, R, T, B); break;
	case 12: set(area1, L, R, T, T + d); break;
	}
}

bool TileElementDef::readXML(OvGUI::XmlElement& xml)
{
	// The query calls return false on success, which is why the tests below are negated. An absent
	// attribute leaves the field's initial value.
	xml.queryStringAttribute("name", name);

	str cellName;
	if (!xml.queryStringAttribute("cellname", cellName))
		cell = OvGUI::ImageMaps::instance()->getCell(cellName);
	str animationName;
	if (!xml.queryStringAttribute("animationdef", animationName)) {
		OvGUI::AnimationDef* def = OvGUI::AnimationDefs::instance()->get(animationName);
		if (def)
			setAnimationDef(def);
	}

	xml.queryBoolAttribute("opaque", opaque);
	xml.queryBoolAttribute("flipx", flipX);
	xml.queryBoolAttribute("flipy", flipY);
	xml.queryBoolAttribute("seethrough", seeThrough);
	xml.queryFloatAttribute("angle", angle);
	xml.queryFloatAttribute("r", r);
	xml.queryFloatAttribute("g", g);
	xml.queryFloatAttribute("b", b);
	xml.queryFloatAttribute("a", a);
	xml.queryIntAttribute("width", width);
	xml.queryIntAttribute("height", height);
	drawPointGiven = !xml.queryDoubleAttribute("drawpointy", drawPointY);

	str soundType;
	if (!xml.queryStringAttribute("tilesoundtype", soundType)) {
		// The index is the SoundType value, so the names must stay in the enum's order. An unknown
		// text leaves the type at kSoundNone.
		for (int i = 0; i < 5; ++i)
			if (soundType == str(kSoundTypeNames[i]))
				tileSoundType = i;
	}

	str areaText;
	// The name is consulted only when the attribute is absent. An attribute with an unknown text
	// gives -1, which calcExtents turns into a tile without sound.
	if (!xml.queryStringAttribute("soundtypeinter", areaText))
		soundAreaCode = soundTypeInterStringToInt(areaText);
	else
		soundAreaCode = soundTypeInterFromName(name);

	xml.resetIterateChildren();
	for (OvGUI::XmlElement child = xml.iterateChildren("convexpolygons"); child.isValid();
	     child = xml.iterateChildren("convexpolygons"))
		polys->readXML(child, true);

	// Needs the outline, so it has to follow the loop that reads the polygons.
	if (!drawPointGiven)
		drawPointY = polys->getLocalMaxExtentY();
	// This limit is much finer than the 0.1 in calcExtents: a turn of 0.05 degrees is drawn turned
	// but keeps its sides unswapped.
	angleIsZero = std::fabs(angle) < 0.0001f;

	// Checked before calcExtents, which measures the picture; on false the table discards the
	// definition.
	if (!cell && !animation)
		return false;
	calcExtents();
	return true;
}

int TileElementDef::soundTypeInterStringToInt(str text)
{
	for (int i = 0; i < kSoundAreaCount; ++i)
		if (text == str(kSoundAreaNames[i]))
			return i;
	return -1;
}

// The first match wins, so longer names must come before the shorter ones they contain:
// "floor_top_left" gives 7, not 10 for "left" or 12 for "top". A name that matches nothing gets 0,
// the whole tile.
int TileElementDef::soundTypeInterFromName(str name)
{
	// A tile open on three sides carries its sound everywhere.
	for (char const* threeSides :
	     {"bottom_left_top", "left_top_right", "right_bottom_left", "top_right_bottom"})
		if (contains(name, threeSides))
			return 0;
	// Corners first, so that a corner never reads as one of its two sides.
	for (int code = 1; code < kSoundAreaCount; ++code)
		if (contains(name, kSoundAreaNames[code]))
			return code;
	return 0;
}
