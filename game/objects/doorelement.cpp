/*
 * Runs and draws the passages between levels: doors that open and close, and stairs and boats that
 * stay open. The type picks the geometry, images and draw order, while the element holds position,
 * colours, state and destination. Characters in the doorway sit in drawCharacters, which update
 * steps, draw paints between the element's own images, and closeDoor checks before shutting. Setup
 * runs from init through readXML to initAfterAllDoorsAndLevelsReady, which turns destination names
 * into pointers once their targets exist. A destination door then takes precedence over a
 * destination level with coordinates.
 */
#include "game/levels/debugoverlays.h"
#include "game/objects/doorelement.h"

#include <algorithm>
#include <cmath>

#include "base/debug.h"
#include "base/saturate.h"
#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/objects/doormanager.h"
#include "game/objects/soundeffectsystem.h"
#include "game/levels/level.h"
#include "game/levels/tileelementdef.h"
#include "game/levels/tileelementdefs.h"
#include "game/levels/options.h"
#include "game/levels/targetreticle.h"
#include "render/renderer.h"
#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "game/objects/doortype.h"
#include "game/levels/gamesession.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/core/shapes.h"
#include "toolkit/core/timer.h"
#include "toolkit/core/window.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/files/utils.h"
#include "toolkit/files/xmlelement.h"

namespace {

// One table serves both directions, so a name written by colourToString is one that stringToColour
// can read back.
struct NamedColour {
	char const* name;
	float rgba[4];
};

// Tested in this order by colourToString.
NamedColour const kNamedColours[] = {
	{"white", {1, 1, 1, 1}},
	{"black", {0, 0, 0, 1}},
	{"blue", {DoorElement::kBlueR, DoorElement::kBlueG, DoorElement::kBlueB, DoorElement::kBlueA}},
};

// Both pointers must reach four floats, in the order red, green, blue, alpha.
void SetColour(float* out, float const* in)
{
	std::copy(in, in + 4, out);
}

// The position truncated toward zero plus a local offset, saturating.
int Extent(double position, int local)
{
	// Truncating before the offset is added keeps the box the same size wherever the element
	// stands: -0.5 with a local 10 gives 10, while truncating the sum would give 9. Adding in
	// double keeps the sum from overflowing before it is saturated.
	return SaturateToInt32(std::trunc(position) + double(local));
}

} // namespace

// The wall drawn behind stairs that name none of their own; the name "none" is the way to ask for
// no wall.
char const* const DoorElement::kDefaultWallName = "tile_house_wall_outline_top_long_1";

// The type must not be null, because init reads its kind at once. The game may be null: the
// methods here test it before use.
DoorElement::DoorElement(DoorType* type, GameSession* game)
{
	init(type, game);
}

// Characters still in the doorway are deleted with it, so one that is to outlive the door must
// first be taken out with removeDrawCharacter.
DoorElement::~DoorElement()
{
	// Each leaves the list before it is deleted, so that its own removal finds nothing.
	while (!drawCharacters.empty()) {
		CharacterElement* c = drawCharacters.back();
		drawCharacters.pop_back();
		delete c;
	}
}

// Null and repeated characters are ignored; a second entry would be drawn and updated twice.
// Adding does not open the door, the next update does.
void DoorElement::addDrawCharacter(CharacterElement* c)
{
	if (c && std::find(drawCharacters.begin(), drawCharacters.end(), c) == drawCharacters.end())
		drawCharacters.push_back(c);
}

// A character that is not in the list is no error, which the destructor relies on. Once the list
// is empty, closeDoor may shut the door again.
void DoorElement::removeDrawCharacter(CharacterElement* c)
{
	auto it = std::find(drawCharacters.begin(), drawCharacters.end(), c);
	if (it != drawCharacters.end())
		drawCharacters.erase(it);
}

// Sets the starting values that readXML may then change. The type is stored first because the
// colour choice, setWallName and the initial state all depend on its kind.
void DoorElement::init(DoorType* t, GameSession* g)
{
	game = g;
	type = t;
	level = nullptr;
	duplicate = nullptr;
	destinationLevel = nullptr;
	destinationDoor = nullptr;
	name = str();
	displayName = str();
	destinationX = 0;
	destinationY = 0;
	permanentlyLocked = false;
	wallTile = nullptr;
	float const white[4] = {1, 1, 1, 1};
	float const black[4] = {0, 0, 0, 1};
	// The two kinds of door mirror each other: the top one fades to black and from white, the
	// bottom one to white and from black. Stairs are black both ways, and boats use the table's
	// blue.
	switch (type->getType()) {
	case DoorType::kDoorTop:
		SetColour(fadeTo, black);
		SetColour(fadeFrom, white);
		break;
	case DoorType::kDoorBottom:
		SetColour(fadeTo, white);
		SetColour(fadeFrom, black);
		break;
	case DoorType::kStairsTop:
	case DoorType::kStairsBottom:
		SetColour(fadeTo, black);
		SetColour(fadeFrom, black);
		// An empty name selects the default wall tile, so stairs have a wall even when the XML
		// names none.
		setWallName(str());
		break;
	default: // boatbottom
		stringToColour("blue", fadeTo[0], fadeTo[1], fadeTo[2], fadeTo[3]);
		stringToColour("blue", fadeFrom[0], fadeFrom[1], fadeFrom[2], fadeFrom[3]);
		break;
	}
	SetColour(closedColour, white);
	SetColour(frameColour, white);
	closerClock = 0;
	// Stairs and boats are open from the start and never close.
	state = type->getType() == DoorType::kDoorTop || type->getType() == DoorType::kDoorBottom
	            ? kClosed
	            : kOpen;
}

bool DoorElement::isStairs()
{
	return type->getType() == DoorType::kStairsTop || type->getType() == DoorType::kStairsBottom;
}

double DoorElement::getWidth()
{
	return isStairs() ? 80 : 60;
}

double DoorElement::getHeight()
{
	switch (type->getType()) {
	case DoorType::kStairsBottom:
		return 200;
	case DoorType::kStairsTop:
		return 40;
	default:
		return 80;
	}
}

// The four extents come from the type's local box moved to the position, not from getWidth and
// getHeight, which are fixed sizes per kind.
int DoorElement::getExtentX1()
{
	return Extent(pos.x, type->getLocalExtentX1());
}

int DoorElement::getExtentX2()
{
	return Extent(pos.x, type->getLocalExtentX2());
}

int DoorElement::getExtentY1()
{
	return Extent(pos.y, type->getLocalExtentY1());
}

int DoorElement::getExtentY2()
{
	return Extent(pos.y, type->getLocalExtentY2());
}

double DoorElement::getBiggerDim()
{
	return std::max(getWidth(), getHeight());
}

// Only stairs take part in collisions, as static obstacles; doors and boats report none.
int DoorElement::getIntersectionType()
{
	return isStairs() ? kIntersectStatic : kIntersectNone;
}

void DoorElement::intersectAndAddToList(Element* other, std::list<IntersectedElements*>& out)
{
	handPairToMover(other, out);
}

OvGUI::ConvexPolygons* DoorElement::getIntersectionPolys()
{
	return type->getIntersectionPolys();
}

OvGUI::ConvexPolygons* DoorElement::getInnerMouseOverPolys()
{
	return type->getInnerMouseOverPolys();
}

OvGUI::ConvexPolygons* DoorElement::getOuterMouseOverPolys()
{
	return type->getOuterMouseOverPolys();
}

OvGUI::ConvexPolygons* DoorElement::getHighlightMouseOverPolys()
{
	return type->getHighlightMouseOverPolys();
}

// The diagonal of the nominal size: a door of 60 by 80 has a diameter of 100 and so a radius of
// 50.
double DoorElement::getDiameter()
{
	double const w = getWidth(), h = getHeight();
	return std::sqrt(w * w + h * h);
}

double DoorElement::getRadius()
{
	return getDiameter() / 2;
}

// Stairs report a point below their position, 70 down for the bottom kind and 23 for the top one.
// For characters, drawCharactersSorted treats the value of this name as depth and draws smaller
// ones first.
double DoorElement::getDrawPointY()
{
	switch (type->getType()) {
	case DoorType::kStairsBottom:
		return pos.y + 70;
	case DoorType::kStairsTop:
		return pos.y + 23;
	default:
		return pos.y;
	}
}

bool DoorElement::isHighlightable()
{
	return game && game->freezeAllowHighlightElement(this);
}

bool DoorElement::isPlayersTarget()
{
	return game && game->getPlayersTargetElement() == this;
}

bool DoorElement::isHighlighted()
{
	return game && game->getHighlightedElement() == this;
}

// Draws one image centred on the position plus an offset in screen units. A missing cell or image
// map is skipped, so a type may lack an image without the callers having to test for it.
void DoorElement::drawDoorPair(OvGUI::ImageMapCellPair* cell, OvGUI::Window* window,
	bool glow, bool darken, float r, float g, float b, float a, int offsetX, int offsetY,
	bool mirror)
{
	if (!cell || !window)
		return;
	OvGUI::ImageMap* map = cell->getImageMap();
	if (!map)
		return;
	// Halves the colour but not the alpha, so the image gets darker without becoming more
	// transparent.
	if (darken) {
		r /= 2;
		g /= 2;
		b /= 2;
	}
	// The cell is selected on its map before the map's cell size is read and the image blitted.
	cell->setCell();
	// Screen positions saturate at the ends of the int range, and so does the corner.
	int const x = SaturateToInt32(
		double(window->spriteToScreenX(pos.x)) - map->getCellWidth() / 2 + offsetX);
	// With the position at screen y 300, a cell 80 high and an offset of 30, the top edge is 300 -
	// 40 + 30 = 290. The sum is done in double so that extreme positions cannot overflow before
	// saturating.
	int const y = SaturateToInt32(
		double(window->spriteToScreenY(pos.y)) - map->getCellHeight() / 2 + offsetY);
	map->setBlitColour(r, g, b, a);
	map->setNormalBlending();
	map->blitAlphaRect(x, y, mirror, false);
	// The highlight is a second, faint additive pass over the same image. Normal blending is put
	// back afterwards so that later blits from this map are not additive too.
	if (glow && isHighlighted()) {
		map->setBlitColour(1, 1, 1, 0.3f);
		map->setAdditiveBlending();
		map->blitAlphaRect(x, y, mirror, false);
		map->setNormalBlending();
	}
}

// Takes world coordinates with x1 <= x2 and y1 <= y2, and must be matched by one
// popClippingRectangle. Clamping to the screen keeps the values from going negative, which would
// wrap in the unsigned rectangle.
void DoorElement::pushClippingRectangleSprite(OvGUI::Window* window, double x1, double y1,
	double x2, double y2)
{
	Options* options = Options::instance();
	int const width = options->getWidth(), height = options->getHeight();
	int const sx1 = std::clamp(window->spriteToScreenX(x1), 0, width);
	int const sy1 = std::clamp(window->spriteToScreenY(y1), 0, height);
	// The lower bound is the clamped left edge, so the rectangle cannot turn inside out: on a
	// screen 800 wide, edges at 900 and 950 both become 800 and the clip is empty.
	int const sx2 = std::clamp(window->spriteToScreenX(x2), sx1, width);
	int const sy2 = std::clamp(window->spriteToScreenY(y2), sy1, height);
	TURect rect{uint32_t(sx1), uint32_t(sy1), uint32_t(sx2), uint32_t(sy2)};
	// The renderer's stack replaces the clip rather than narrowing it: keep the door inside
	// whatever clip its layer is drawn under.
	TRenderer* renderer = TRenderer::GetInstance();
	// Intersects by hand: an outer clip of 100 to 500 and a door of 50 to 300 give 100 to 300.
	// Where they do not meet, as with a door of 600 to 700, the right edge is raised to the left
	// one, 600, and nothing shows.
	if (renderer->GetClipDepth() > 0) {
		TURect const outer = renderer->GetClippingRectangle();
		rect.left = std::max(rect.left, outer.left);
		rect.top = std::max(rect.top, outer.top);
		rect.right = std::max(rect.left, std::min(rect.right, outer.right));
		rect.bottom = std::max(rect.top, std::min(rect.bottom, outer.bottom));
	}
	renderer->PushClippingRectangle(rect);
}

void DoorElement::popClippingRectangle()
{
	TRenderer::GetInstance()->PopClippingRectangle();
}

// Draws the characters from the smallest draw point y to the largest, so those lower on the screen
// cover those above. It picks the lowest remaining one each round from a copy, leaving the order
// of drawCharacters alone.
void DoorElement::drawCharactersSorted(OvGUI::Window* window)
{
	if (drawCharacters.empty())
		return;
	std::vector<CharacterElement*> left = drawCharacters;
	while (!left.empty()) {
		double lowest = 100000000.0;
		size_t found = left.size();
		for (size_t i = 0; i < left.size(); ++i) {
			double const y = left[i]->getDrawPointY();
			// The strict comparison lets characters at equal depth keep the order in which they
			// entered the doorway. A y that is not a number never passes it, so such a character
			// is not drawn.
			if (y < lowest) {
				lowest = y;
				found = i;
			}
		}
		if (found == left.size()) {
			// Nobody left below the start value: those are not drawn.
			left.pop_back();
			// One entry goes each round even when none qualifies, so the loop ends.
			continue;
		}
		CharacterElement* c = left[found];
		left.erase(left.begin() + std::ptrdiff_t(found));
		c->draw(window);
	}
}

void DoorElement::drawInsideWallBottom(OvGUI::Window* window)
{
	drawInsideWall(window, type->getInsideWallBottom(), type->getInsideWallBottomPosX(),
		type->getInsideWallBottomPosY());
}

void DoorElement::drawInsideWallTop(OvGUI::Window* window)
{
	drawInsideWall(window, type->getInsideWallTop(), type->getInsideWallTopPosX(),
		type->getInsideWallTopPosY());
}

void DoorElement::drawInsideWall(OvGUI::Window* window, OvGUI::ImageMapCellPair* cell, int x,
	int y)
{
	drawDoorPair(cell, window, false, false, 1, 1, 1, 1, x, y, false);
	// A double-width door repeats the wall one cell further right.
	if (type->getDoubleWidth() && cell && cell->getImageMap()) {
		// Selects the cell again so that the width read below is its own: a wall at offset 10 with
		// a cell 64 wide is repeated at 74.
		cell->setCell();
		drawDoorPair(cell, window, false, false, 1, 1, 1, 1,
			x + cell->getImageMap()->getCellWidth(), y, false);
	}
}

// Lays out one railing along a slope of one unit up for each unit across, rising to the right, or
// to the left when flipped. The caller must already have flipped x; only the offsets between the
// pieces are flipped here. The stairs call it twice, 40 apart in y, with the characters drawn in
// between, so that they walk between two railings.
void DoorElement::drawRailing(OvGUI::Window* window, int x, int y)
{
	int const fi = getFlipMultInt();
	bool const mirror = type->getFlipX();
	struct Piece {
		OvGUI::ImageMapCellPair* cell;
		int dx, dy;
	};
	Piece const pieces[] = {
		{type->getStairPostPair(), x, y - 24},
		{type->getStairPostPair(), x - 20 * fi, y - 4},
		{type->getStairPostPair(), x + 20 * fi, y - 44},
		{type->getStairRailingPair(), x - 20 * fi, y},
		{type->getStairRailingPair(), x + 20 * fi, y - 40},
		{type->getStairPostEndPair(), x - 40 * fi, y + 19},
		{type->getStairPostEndPair(), x + 40 * fi, y - 61},
	};
	for (Piece const& p : pieces)
		drawDoorPair(p.cell, window, false, false, 1, 1, 1, 1, p.dx, p.dy, mirror);
}

// Confines the characters to the type's clip rectangle around the door, so that they are seen only
// within it. With nobody inside, no clip is pushed or popped.
void DoorElement::drawCharactersClipped(OvGUI::Window* window)
{
	if (drawCharacters.empty())
		return;
	pushClippingRectangleSprite(window, pos.x + type->getCharClipX1(),
		pos.y + type->getCharClipY1(), pos.x + type->getCharClipX2(),
		pos.y + type->getCharClipY2());
	drawCharactersSorted(window);
	popClippingRectangle();
}

// Paints back to front, so the order of the calls in each case decides what hides the characters.
// Each clip pushed along the way is popped before the case ends, and the debug shapes come last,
// on top.
void DoorElement::draw(OvGUI::Window* window)
{
	if (!window)
		return;
	double const x = pos.x, y = pos.y;
	double const f = getFlipMult();
	int const fi = getFlipMultInt();
	bool const mirror = type->getFlipX();

	if (isPlayersTarget()) {
		// The game needs no test here, since isPlayersTarget is true only with a game. The reticle
		// is drawn before the door's images and so lies beneath them.
		if (TargetReticle* reticle = game->getTargetReticle()) {
			reticle->setColour(1, 1, 0.5f, 0.85f);
			reticle->setDimensions(getReticleWidth(), getReticleHeight(), getReticleAngle());
			reticle->setNumIcons(getReticleNumIcons());
			reticle->setRotationalVel(getReticleRotationalVel());
			reticle->setPos(getReticlePos());
			reticle->draw(window);
		}
	}

	switch (type->getType()) {
	case DoorType::kDoorTop:
		// A closed door draws no characters. They do not vanish for long, because update opens the
		// door whenever someone is inside.
		if (!isOpen()) {
			drawDoorPair(type->getClosedPair(), window, true, false, closedColour[0],
				closedColour[1], closedColour[2], closedColour[3], 0, 0, false);
		} else {
			drawDoorPair(type->getOutsideFloorPair(), window, false, false, 1, 1, 1, 1, 0, 0,
				false);
			drawDoorPair(type->getOutsideBlackPair(), window, false, false, 1, 1, 1, 1, 0, 0,
				false);
			// Characters go over the floor and the black interior, but under the open door and the
			// frame.
			drawCharactersClipped(window);
			drawDoorPair(type->getOpenPair(), window, true, false, 1, 1, 1, 1, 0, 0, false);
		}
		drawDoorPair(type->getFramePair(), window, true, false, frameColour[0], frameColour[1],
			frameColour[2], frameColour[3], 0, 0, false);
		break;
	case DoorType::kDoorBottom:
		if (!isOpen()) {
			drawInsideWallBottom(window);
			drawInsideWallTop(window);
			drawDoorPair(type->getClosedPair(), window, true, true, closedColour[0],
				closedColour[1], closedColour[2], closedColour[3], 0, 0, false);
		} else {
			// Seen from this side the characters come first, so that the wall pieces, the open
			// door and the frame cover them.
			drawCharactersClipped(window);
			drawDoorPair(type->getInsideToOut(), window, false, false, 1, 1, 1, 1,
				type->getInsideToOutPosX(), type->getInsideToOutPosY(), false);
			drawInsideWallBottom(window);
			// With the door open, the upper wall is limited to the type's clip rectangle; with it
			// closed, the whole image is drawn.
			pushClippingRectangleSprite(window, x + type->getInsideClipWallTopX1(),
				y + type->getInsideClipWallTopY1(), x + type->getInsideClipWallTopX2(),
				y + type->getInsideClipWallTopY2());
			drawInsideWallTop(window);
			popClippingRectangle();
			drawDoorPair(type->getOpenPair(), window, true, true, 1, 1, 1, 1, 0, 0, false);
		}
		drawDoorPair(type->getFramePair(), window, true, true, frameColour[0], frameColour[1],
			frameColour[2], frameColour[3], 0, 0, false);
		break;
	case DoorType::kStairsTop: {
		// The flipped rectangle is written out by hand, -40 to 100 becoming -100 to 40.
		// Multiplying both edges by the flip factor would swap them, and the clamping in the push
		// would then leave an empty clip.
		if (mirror)
			pushClippingRectangleSprite(window, x - 100, y - 21, x + 40, y + 20);
		else
			pushClippingRectangleSprite(window, x - 40, y - 21, x + 100, y + 20);
		// Null when the wall name is "none"; the stairs are then drawn without a wall.
		if (wallTile) {
			wallTile->draw(OvGUI::Vector2d(x - 20 * f, y + 9), window, false, true);
			wallTile->draw(OvGUI::Vector2d(x + 20 * f, y + 9), window, false, true);
		}
		popClippingRectangle();
		// This clip reaches 100 above the position, so characters near the top of the stairs show
		// in full, but still ends 20 below it, which hides the part of them that has gone down
		// beneath the floor.
		if (mirror)
			pushClippingRectangleSprite(window, x - 100, y - 100, x + 40, y + 20);
		else
			pushClippingRectangleSprite(window, x - 40, y - 100, x + 100, y + 20);
		drawRailing(window, -4 * fi, 35);
		drawDoorPair(type->getStairStepPair(), window, true, false, 1, 1, 1, 1, 20 * fi, 30,
			mirror);
		drawCharactersSorted(window);
		drawRailing(window, -4 * fi, 75);
		popClippingRectangle();
		OvGUI::Shapes* shapes = OvGUI::Shapes::instance();
		// Outlines the opening on its left, right and lower sides; the upper side gets no line.
		shapes->drawLineSprite(window, x - 41, y - 20, x - 41, y + 19, 0, 0, 0, 0.3);
		shapes->drawLineSprite(window, x + 40, y - 20, x + 40, y + 19, 0, 0, 0, 0.3);
		shapes->drawLineSprite(window, x - 41, y + 20, x + 40, y + 20, 0, 0, 0, 0.3);
		// These posts and the two rails after them are drawn after the characters and without a
		// clip, so they stand in front of anyone on the stairs.
		for (int px : {13, 41, -16, -45})
			drawDoorPair(type->getStairPostPair(), window, false, false, 1, 1, 1, 1, px * fi,
				10, mirror);
		drawDoorPair(type->getStairTopRailVertPair(), window, false, false, 1, 1, 1, 1,
			-45 * fi, -21, mirror);
		drawDoorPair(type->getStairTopRailHorPair(), window, false, false, 1, 1, 1, 1, -2 * fi,
			-2, mirror);
		break;
	}
	case DoorType::kStairsBottom:
		// The wall comes in two halves whose clips start 40 apart, at 25 below and 15 above the
		// position. The two step images are also 40 apart, at 30 and -10, so the wall's top edge
		// follows the climb.
		pushClippingRectangleSprite(window, x - 100, y + 25, x + 100, y + 330);
		if (wallTile)
			wallTile->draw(OvGUI::Vector2d(x - 20 * f, y + 40), window);
		popClippingRectangle();
		pushClippingRectangleSprite(window, x - 100, y - 15, x + 40, y + 330);
		if (wallTile)
			wallTile->draw(OvGUI::Vector2d(x + 20 * f, y + 40), window);
		popClippingRectangle();
		drawRailing(window, 0, -8);
		drawDoorPair(type->getStairStepPair(), window, true, false, 1, 1, 1, 1, -20 * fi, 30,
			mirror);
		drawDoorPair(type->getStairStepPair(), window, true, false, 1, 1, 1, 1, 20 * fi, -10,
			mirror);
		drawCharactersSorted(window);
		drawRailing(window, 0, 32);
		break;
	default: // boatbottom
		drawDoorPair(type->getMainPair(), window, true, false, 1, 1, 1, 1, 0, 0, false);
		drawCharactersSorted(window);
		break;
	}

	OvGUI::Shapes* shapes = OvGUI::Shapes::instance();
	// Red marks the collision shape, green the highlight and outer mouse areas, yellow the inner
	// mouse area. The white rectangle is the characters' clip, and the tiny one marks the
	// position.
	if (DebugOverlays::instance()->getShowCollisionInfo()) {
		if (OvGUI::ConvexPolygons* polys = type->getIntersectionPolys())
			polys->draw(this, window, true, 1, 0, 0, 0.5);
		if (OvGUI::ConvexPolygons* polys = type->getHighlightMouseOverPolys())
			polys->draw(this, window, false, 0, 1, 0, 0.5);
		if (OvGUI::ConvexPolygons* polys = type->getOuterMouseOverPolys())
			polys->draw(this, window, false, 0, 1, 0, 0.5);
		if (OvGUI::ConvexPolygons* polys = type->getInnerMouseOverPolys())
			polys->draw(this, window, false, 1, 1, 0, 0.5);
		shapes->drawRectEdgeSprite(window, x - 1, y - 1, x + 1, y + 1, 1, 0.5, 0.2, 1);
		shapes->drawRectEdgeSprite(window, x + type->getCharClipX1(), y + type->getCharClipY1(),
			x + type->getCharClipX2(), y + type->getCharClipY2(), 1, 1, 1, 1);
		shapes->drawRectEdgeSprite(window, getExtentX1(), getExtentY1(), getExtentX2(),
			getExtentY2(), 0.7, 0.1, 0.3, 1);
	}

	// Shown in normal play too: a name two doors share finds only the first.
	if (duplicate && !permanentlyLocked) {
		shapes->drawFillCircleSprite(window, SaturateToInt32(std::trunc(x)),
			SaturateToInt32(std::trunc(y)), 40, 1, 0.2, 0.2, 0.5);
		// The label tells where the other door is: its level's file name, then its truncated
		// position, so (120.7, -3.2) reads "120, -3". If that door has no level or no name, only
		// the circle appears.
		Level* where = duplicate->getLevel();
		if (where && duplicate->getName().length() != 0) {
			OvGUI::Vector2d const at = duplicate->getPos();
			str const text = where->getFilename() + str(": ") +
				OvGUI::intToString(SaturateToInt32(std::trunc(at.x))) + str(", ") +
				OvGUI::intToString(SaturateToInt32(std::trunc(at.y)));
			if (OvGUI::Font* font = OvGUI::Fonts::instance()->getFont(0)) {
				int const sx = window->spriteToScreenX(x);
				font->setColour(1, 1, 1, 1);
				font->drawStringCentered(text, sx, sx, window->spriteToScreenY(y));
			}
		}
	}
}

int DoorElement::getReticleWidth()
{
	return type->getReticleWidth();
}

int DoorElement::getReticleHeight()
{
	return type->getReticleHeight();
}

int DoorElement::getReticleNumIcons()
{
	return type->getReticleNumIcons();
}

double DoorElement::getReticleRotationalVel()
{
	return type->getReticleRotationalVel();
}

int DoorElement::getReticleOffsetX()
{
	return type->getReticleOffsetX();
}

int DoorElement::getReticleOffsetY()
{
	return type->getReticleOffsetY();
}

// Turns an x offset laid out for the unflipped image into the one to use: 56 stays 56, or becomes
// -56 when flipped. getFlipMultInt is the same for whole-number offsets.
double DoorElement::getFlipMult()
{
	return type->getFlipX() ? -1.0 : 1.0;
}

int DoorElement::getFlipMultInt()
{
	return type->getFlipX() ? -1 : 1;
}

// A destination door decides the level even when a destination level is set as well. Null when the
// door leads nowhere, or when the destination door has no level.
Level* DoorElement::getFunctionalDestinationLevel()
{
	if (destinationDoor)
		return destinationDoor->getLevel();
	return destinationLevel;
}

// Appends to out without clearing it, so results from several levels can be gathered. A null
// target collects the doors that have no destination level.
void DoorElement::getDoorsToLevel(Level* from, Level* target, std::vector<DoorElement*>& out)
{
	for (DoorElement* door : from->getDoors()) {
		if (door->getFunctionalDestinationLevel() == target)
			out.push_back(door);
	}
}

OvGUI::Vector2d DoorElement::getEnterFaceDirection()
{
	return type->getEnterFaceDirection();
}

OvGUI::Vector2d DoorElement::getMarkerArrowPos()
{
	if (type->getType() == DoorType::kStairsBottom)
		return OvGUI::Vector2d(pos.x + getFlipMult() * -25, pos.y - 27);
	return OvGUI::Vector2d(pos.x, pos.y - 42);
}

OvGUI::Vector2d DoorElement::getReticlePos()
{
	return OvGUI::Vector2d(pos.x + getReticleOffsetX(), pos.y + getReticleOffsetY());
}

// The point in the door's own level where a character stands once it is clear of the passage: a
// top door at (100, 50) gives (100, 110). The character is not used, so null may be passed.
OvGUI::Vector2d DoorElement::getAccessPointOut(CharacterElement*)
{
	double const f = getFlipMult();
	switch (type->getType()) {
	case DoorType::kDoorTop:
		return OvGUI::Vector2d(pos.x, pos.y + 60);
	case DoorType::kDoorBottom:
		return OvGUI::Vector2d(pos.x, pos.y - 30);
	case DoorType::kStairsTop:
		return OvGUI::Vector2d(pos.x + 56 * f, pos.y);
	case DoorType::kStairsBottom:
		return OvGUI::Vector2d(pos.x - 56 * f, pos.y + 54);
	case DoorType::kBoatBottom:
		return OvGUI::Vector2d(pos.x, pos.y - 60);
	default:
		return pos;
	}
}

// The point a character heads for when going in. Players get a nearer one than others at doors: at
// a bottom door 30 below the position instead of 97. A null character counts as no player, and
// boats give everyone the same point as on the way out.
OvGUI::Vector2d DoorElement::getAccessPointIn(CharacterElement* character)
{
	double const f = getFlipMult();
	bool const player = character && character->isPlayer();
	switch (type->getType()) {
	case DoorType::kDoorTop:
		return player ? OvGUI::Vector2d(pos.x, pos.y + 30) : OvGUI::Vector2d(pos.x, pos.y - 40);
	case DoorType::kDoorBottom:
		return player ? OvGUI::Vector2d(pos.x, pos.y + 30) : OvGUI::Vector2d(pos.x, pos.y + 97);
	case DoorType::kStairsTop:
		return player ? OvGUI::Vector2d(pos.x, pos.y + 40)
		              : OvGUI::Vector2d(pos.x - 45 * f, pos.y + 85);
	case DoorType::kStairsBottom:
		return player ? pos : OvGUI::Vector2d(pos.x + 40 * f, pos.y - 40);
	case DoorType::kBoatBottom:
		return OvGUI::Vector2d(pos.x, pos.y - 60);
	default:
		return pos;
	}
}

// Gives the door the same precedence as getFunctionalDestinationLevel, so that the level and the
// position belong together. Without a destination door it is the stored coordinates, which start
// as (0, 0).
OvGUI::Vector2d DoorElement::getFunctionalDestinationPos()
{
	if (destinationDoor)
		return destinationDoor->getAccessPointOut(nullptr);
	return OvGUI::Vector2d(destinationX, destinationY);
}

// Does nothing for doors and boats, so their wall name is never set here. For stairs an empty name
// is replaced by the default, and that replacement is what writeXML saves.
void DoorElement::setWallName(str n)
{
	if (!isStairs())
		return;
	if (n.length() == 0)
		n = str(kDefaultWallName);
	wallName = n;
	// The name "none" is kept in wallName though it has no tile, so the choice survives saving and
	// loading.
	wallTile = n == str("none") ? nullptr : TileElementDefs::instance()->get(n);
}

void DoorElement::getClosedColour(float& r, float& g, float& b, float& a)
{
	r = closedColour[0];
	g = closedColour[1];
	b = closedColour[2];
	a = closedColour[3];
}

void DoorElement::getFrameColour(float& r, float& g, float& b, float& a)
{
	r = frameColour[0];
	g = frameColour[1];
	b = frameColour[2];
	a = frameColour[3];
}

// An unknown name leaves the outputs as they were, so a misspelt fade colour in the XML keeps the
// one init chose for the kind.
void DoorElement::stringToColour(str text, float& r, float& g, float& b, float& a)
{
	for (NamedColour const& c : kNamedColours) {
		if (text == str(c.name)) {
			r = c.rgba[0];
			g = c.rgba[1];
			b = c.rgba[2];
			a = c.rgba[3];
			return;
		}
	}
}

str DoorElement::colourToString(float r, float g, float b, float a)
{
	float const rgba[4] = {r, g, b, a};
	for (NamedColour const& c : kNamedColours) {
		bool near = true;
		for (int i = 0; i < 4; ++i)
			near = near && std::fabs(rgba[i] - c.rgba[i]) < 0.01f;
		if (near)
			return str(c.name);
	}
	return str();
}

// Expects init to have run, since setWallName and lookUpDisplayName both use the type.
// Destinations are read as names only and stay unresolved until initAfterAllDoorsAndLevelsReady.
void DoorElement::readXML(OvGUI::XmlElement& xml)
{
	xml.queryStringAttribute("name", name);
	xml.queryStringAttribute("destinationdoorname", destinationDoorName);
	xml.queryStringAttribute("destinationlevelname", destinationLevelName);
	xml.queryIntAttribute("destinationposx", destinationX);
	xml.queryIntAttribute("destinationposy", destinationY);
	xml.queryBoolAttribute("permanentlylocked", permanentlyLocked);
	str colour;
	// The query calls return zero or false when they have read a value, hence the negation.
	if (!xml.queryStringAttribute("fadetocolour", colour))
		stringToColour(colour, fadeTo[0], fadeTo[1], fadeTo[2], fadeTo[3]);
	// Cleared so that the first colour cannot carry over into the second query.
	colour = str();
	if (!xml.queryStringAttribute("fadefromcolour", colour))
		stringToColour(colour, fadeFrom[0], fadeFrom[1], fadeFrom[2], fadeFrom[3]);
	str wall;
	if (!xml.queryStringAttribute("wallname", wall))
		setWallName(wall);
	xml.queryFloatAttribute("closedr", closedColour[0]);
	xml.queryFloatAttribute("closedg", closedColour[1]);
	xml.queryFloatAttribute("closedb", closedColour[2]);
	xml.queryFloatAttribute("closeda", closedColour[3]);
	xml.queryFloatAttribute("framer", frameColour[0]);
	xml.queryFloatAttribute("frameg", frameColour[1]);
	xml.queryFloatAttribute("frameb", frameColour[2]);
	xml.queryFloatAttribute("framea", frameColour[3]);
	int x = 0, y = 0;
	xml.queryIntAttribute("posx", x);
	xml.queryIntAttribute("posy", y);
	setPos(OvGUI::Vector2d(x, y));
	xml.queryStringAttribute("dispname", displayNameKey);
	// Comes after the name and the display name key have been read, as it uses both.
	lookUpDisplayName();
}

// Without a key of its own, a door named "cellar" looks up "cellar_door". If the string table
// lacks the key, the type's default name is shown.
void DoorElement::lookUpDisplayName()
{
	str key = displayNameKey.length() == 0 ? name + str("_door") : displayNameKey;
	OvGUI::StringTable* strings = OvGUI::StringTable::instance();
	if (strings->stringExists(key))
		displayName = strings->getString(key, "", "", "", "", "");
	else
		displayName = type->getDefaultDisplayName();
}

// Writes the attributes readXML reads, plus the door type. The type is not read back there,
// because an element cannot be constructed without it.
void DoorElement::writeXML(OvGUI::XmlElement& xml)
{
	xml.setAttribute("doortype", type->getName());
	xml.setAttribute("name", name);
	xml.setAttribute("destinationdoorname", destinationDoorName);
	xml.setAttribute("destinationlevelname", destinationLevelName);
	xml.setAttribute("destinationposx", destinationX);
	xml.setAttribute("destinationposy", destinationY);
	xml.setBoolAttribute("permanentlylocked", permanentlyLocked);
	xml.setAttribute("fadetocolour", colourToString(fadeTo[0], fadeTo[1], fadeTo[2], fadeTo[3]));
	xml.setAttribute("fadefromcolour",
		colourToString(fadeFrom[0], fadeFrom[1], fadeFrom[2], fadeFrom[3]));
	if (wallName.length() != 0)
		xml.setAttribute("wallname", wallName);
	xml.setFloatAttribute("closedr", closedColour[0]);
	xml.setFloatAttribute("closedg", closedColour[1]);
	xml.setFloatAttribute("closedb", closedColour[2]);
	xml.setFloatAttribute("closeda", closedColour[3]);
	xml.setFloatAttribute("framer", frameColour[0]);
	xml.setFloatAttribute("frameg", frameColour[1]);
	xml.setFloatAttribute("frameb", frameColour[2]);
	xml.setFloatAttribute("framea", frameColour[3]);
	// Positions are saved as whole numbers, so a fraction is lost: 12.6 comes back as 13.
	xml.setAttribute("posx", OvGUI::roundToInt(pos.x));
	xml.setAttribute("posy", OvGUI::roundToInt(pos.y));
	// Saves the key, not the text found for it, so the name is looked up afresh on each load.
	xml.setAttribute("dispname", displayNameKey);
}

// Opening a door that is already open only restarts its closing clock. Stairs and boats are left
// alone, since they are never closed.
void DoorElement::openDoor()
{
	int const kind = type->getType();
	if (kind != DoorType::kDoorTop && kind != DoorType::kDoorBottom)
		return;
	if (state != kOpen) {
		state = kOpen;
		// Only the step from closed to open is heard, and only with the camera in this level. The
		// level must also be both the active and the last active one; closeDoor asks just for the
		// active one.
		if (game && level && level == game->getActiveLevel() && level == game->getLastActiveLevel()) {
			Level* cameraLevel = nullptr;
			OvGUI::Vector2d cameraPos(0, 0);
			game->getCameraLevelPos(cameraLevel, cameraPos);
			if (cameraLevel == level) {
				float volume = 1.0f, panning = 0.0f;
				OvGUI::getVolumeAndPan(cameraPos, pos, volume, panning);
				SoundEffectSystem::instance()->playSoundEffect("opendoor", volume, panning);
			}
		}
		// Inside the state check, so the door is handed to the manager once per opening and not on
		// every call.
		if (game && game->getDoorManager())
			game->getDoorManager()->addOpenDoor(this);
	}
	closerClock = 0;
}

// Refuses while anyone is in the doorway, so a caller cannot assume that the door is closed
// afterwards. The manager is not told here; updateDoorCloser reports it through its result.
void DoorElement::closeDoor()
{
	int const kind = type->getType();
	if (kind != DoorType::kDoorTop && kind != DoorType::kDoorBottom)
		return;
	if (state != kOpen || !drawCharacters.empty())
		return;
	state = kClosed;
	if (game && level && level == game->getActiveLevel()) {
		Level* cameraLevel = nullptr;
		OvGUI::Vector2d cameraPos(0, 0);
		game->getCameraLevelPos(cameraLevel, cameraPos);
		if (cameraLevel == level) {
			float volume = 1.0f, panning = 0.0f;
			OvGUI::getVolumeAndPan(cameraPos, pos, volume, panning);
			// Closing plays at 0.64 of the volume that opening has at the same distance.
			SoundEffectSystem::instance()->playSoundEffect("closedoor", 0.64f * volume,
				panning);
		}
	}
}

// Returns true once the door is no longer open and needs no more calls. With time steps of 0.4 the
// clock reads 0.4, 0.8, then 1.2, and the third call closes an empty door. If someone is inside,
// the clock runs on and closing is tried again on each call.
bool DoorElement::updateDoorCloser()
{
	if (state == kOpen) {
		closerClock += OvGUI::Timer::instance()->getDeltaT();
		if (closerClock >= 1.0 && drawCharacters.empty())
			closeDoor();
	}
	return state != kOpen;
}

// Must run after the doors and levels have been created, or their names would not be found. A name
// without a match leaves its pointer as it was, null after init. Both pointers may end up set; the
// door is then the one used.
void DoorElement::initAfterAllDoorsAndLevelsReady()
{
	if (!game)
		return;
	if (destinationDoorName.length() != 0) {
		if (DoorManager* doors = game->getDoorManager()) {
			if (DoorElement* found = doors->get(destinationDoorName))
				destinationDoor = found;
		}
	}
	if (destinationLevelName.length() != 0) {
		if (Level* found = game->getLevel(destinationLevelName))
			destinationLevel = found;
	}
}

// Keeps the door open while it is occupied and steps the characters inside. With nobody inside it
// does nothing, which lets the closing clock run.
void DoorElement::update()
{
	if (drawCharacters.empty())
		return;
	closerClock = 0;
	openDoor();
	// A copy: a character leaves the doorway during its own update when it is placed.
	std::vector<CharacterElement*> const inside = drawCharacters;
	bool const frozen = game && game->isGameFrozen();
	for (CharacterElement* c : inside) {
		// Characters updated elsewhere are skipped so that they do not advance twice. While the
		// game is frozen, only those that ignore the freeze move.
		if (c->isUpdatedElsewhere() || (frozen && !c->ignoreFreeze()))
			continue;
		c->update();
	}
}

// Tries the destination door first, then the level with its coordinates, and last this same door.
// Without a game or a character manager the character stays where it is.
void DoorElement::putCharacterAtDestination(CharacterElement* character)
{
	CharacterManager* characters = game ? game->getCharacterManager() : nullptr;
	if (!characters)
		return;
	if (destinationDoor) {
		characters->placeCharacterInDoor(character, destinationDoor, false);
	} else if (destinationLevel) {
		characters->placeCharacter(character, destinationLevel, destinationX, destinationY);
	} else {
		// A door that leads nowhere would keep the character inside for good: it walks back
		// out the way it came.
		WriteDbg("door \"%s\" leads nowhere; the character comes back out\n",
			name.c_str());
		characters->placeCharacterInDoor(character, this, false);
	}
}

// Puts the character back on the side it came from, at the outward access point in this door's own
// level. Without a level there is nowhere to put it and nothing happens.
void DoorElement::putCharacterAtSource(CharacterElement* character)
{
	CharacterManager* characters = game ? game->getCharacterManager() : nullptr;
	if (!characters || !level)
		return;
	OvGUI::Vector2d const out = getAccessPointOut(character);
	// The placement takes whole coordinates, so the fraction is dropped: a top door at (100.9,
	// 50.2) has its point at (100.9, 110.2) and the character lands on (100, 110).
	characters->placeCharacter(character, level, SaturateToInt32(std::trunc(out.x)),
		SaturateToInt32(std::trunc(out.y)));
}
