/*
 * Runs a clickable object of a level: it holds a position, shows one of two tiles depending on its
 * state, supplies outlines for collision and the mouse, and reads and writes its record. Sizes,
 * offsets, outlines and reticle settings come from the shared definition, which is used without a
 * null test and must outlive the object. Changes of position and of state both end in
 * setTilePosToThis, which keeps the tile in line. A timed return to the first state is armed by
 * setTimeToReset, awaited in update and carried out by reset.
 */
#include "game/levels/debugoverlays.h"
#include "game/objects/clickobjectelement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/saturate.h"
#include "game/levels/level.h"
#include "game/levels/tileelement.h"
#include "game/objects/clickobjectelementdef.h"
#include "game/levels/gamesession.h"
#include "game/levels/targetreticle.h"
#include "toolkit/files/binaryfile.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/shapes.h"
#include "toolkit/files/utils.h"
#include "toolkit/files/xmlelement.h"

namespace {

// Toward zero, saturating; the half extent is added in 64 bits and saturated too, so a
// position at the edge of the int range never overflows.
int truncatedPlus(double v, int64_t add)
{
	// For a position of 100.7 and an extent width of 51, the half is 25 and the position is cut to
	// 100, so the extents are 75 and 125. Both sides use the same halved size, which makes an odd
	// width come out one smaller.
	int64_t const t = SaturateToInt32(std::trunc(v));
	return SaturateToInt32(double(t + add));
}

} // namespace

ClickObjectElement::ClickObjectElement(ClickObjectElementDef* def, GameSession* game)
	: game(game), def(def)
{
	setTileState(1);
}

ClickObjectElement::~ClickObjectElement() = default;

void ClickObjectElement::setPos(OvGUI::Vector2d p)
{
	if (p != pos) {
		pos = p;
		putInRightQuad();
	}
	// Runs even for an unchanged position, so the tile is put back in place in any case.
	setTilePosToThis();
}

int ClickObjectElement::getExtentX1()
{
	return truncatedPlus(pos.x, -(def->getExtentWidth() / 2));
}

int ClickObjectElement::getExtentX2()
{
	return truncatedPlus(pos.x, def->getExtentWidth() / 2);
}

int ClickObjectElement::getExtentY1()
{
	return truncatedPlus(pos.y, -(def->getExtentHeight() / 2));
}

int ClickObjectElement::getExtentY2()
{
	return truncatedPlus(pos.y, def->getExtentHeight() / 2);
}

double ClickObjectElement::getBiggerDim()
{
	return std::max(getWidth(), getHeight());
}

void ClickObjectElement::intersectAndAddToList(Element* other,
                                               std::list<IntersectedElements*>& out)
{
	handPairToMover(other, out);
}

OvGUI::ConvexPolygons* ClickObjectElement::getIntersectionPolys()
{
	// A hidden object has no collision outline. The mouse-over outlines below are returned whether
	// it is shown or not; isHighlightable is what rules a hidden object out.
	return shown ? def->getIntersectionPolys() : nullptr;
}

OvGUI::ConvexPolygons* ClickObjectElement::getInnerMouseOverPolys()
{
	return def->getInnerMouseOverPolys();
}

OvGUI::ConvexPolygons* ClickObjectElement::getOuterMouseOverPolys()
{
	return def->getOuterMouseOverPolys();
}

OvGUI::ConvexPolygons* ClickObjectElement::getHighlightMouseOverPolys()
{
	return def->getHighlightMouseOverPolys();
}

str ClickObjectElement::getMouseOverText()
{
	return def->getMouseOverText();
}

double ClickObjectElement::getDiameter()
{
	return std::sqrt(getWidth() * getWidth() + getHeight() * getHeight());
}

double ClickObjectElement::getDrawPointY()
{
	return tile ? tile->getDrawPointY() : pos.y;
}

bool ClickObjectElement::isHighlightable()
{
	// The object's own conditions are tested first and the game has the last word. Without a game
	// that last test is passed over.
	return shown && highlightable && (!game || game->freezeAllowHighlightElement(this));
}

bool ClickObjectElement::isPlayersTarget()
{
	return game && game->getPlayersTargetElement() == this;
}

bool ClickObjectElement::isHighlighted()
{
	return game && game->getHighlightedElement() == this;
}

void ClickObjectElement::update()
{
	// A reset that is due waits until the object is out of sight.
	if (resetting && game && game->getGameTime() > resetTime &&
	    Element::offscreenDeletable(game, this))
		reset();
	// Comes after the reset, so a tile that was just swapped in is already updated in this frame.
	if (tile)
		tile->update();
	setTilePosToThis();
}

void ClickObjectElement::draw(OvGUI::Window* window)
{
	// A hidden object is left out of the game only; editors and previews still show it.
	if (!shown) {
		// Without a manager there is no game window to compare with, and the hidden object is
		// drawn.
		OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny();
		if (manager && window == manager->getGameWindow())
			return;
	}
	if (game && isPlayersTarget()) {
		// The reticle belongs to the game, so its look and position are set from this object's
		// definition before every draw. It is drawn ahead of the tile and so ends up beneath it.
		if (TargetReticle* reticle = game->getTargetReticle()) {
			reticle->setColour(1, 1, 0.5f, 0.85f);
			reticle->setDimensions(def->getReticleWidth(), def->getReticleHeight(),
			                       def->getReticleAngle());
			reticle->setNumIcons(def->getReticleNumIcons());
			reticle->setRotationalVel(def->getReticleRotationalVel());
			reticle->setPos(pos + OvGUI::Vector2d(def->getReticleOffsetX(),
			                                      def->getReticleOffsetY()));
			reticle->draw(window);
		}
	}
	if (tile) {
		tile->draw(window);
		if (isHighlighted())
			tile->drawHighlight(window);
	}
	if (!DebugOverlays::instance()->getShowCollisionInfo())
		return;
	if (OvGUI::ConvexPolygons* polys = getHighlightMouseOverPolys())
		polys->draw(this, window, false, 0, 1, 0, 0.5);
	if (OvGUI::ConvexPolygons* polys = getOuterMouseOverPolys())
		polys->draw(this, window, false, 0, 1, 0, 0.5);
	if (OvGUI::ConvexPolygons* polys = getInnerMouseOverPolys())
		polys->draw(this, window, false, 1, 1, 0, 0.5);
	OvGUI::Shapes* shapes = OvGUI::Shapes::instance();
	shapes->drawRectEdgeSprite(window, getExtentX1(), getExtentY1(), getExtentX2(),
	                           getExtentY2(), 1, 1, 1, 0.5);
	// The drop area is centred on the position plus its offset: x = 200, offset 10 and width 40
	// give a rectangle from 190 to 230.
	double const x = pos.x + def->getDropOffsetX() - def->getDropWidth() * 0.5;
	double const y = pos.y + def->getDropOffsetY() - def->getDropHeight() * 0.5;
	shapes->drawFillRectSprite(window, x, y, x + def->getDropWidth(), y + def->getDropHeight(), 1,
	                           1, 1, 0.4);
}

// Neither readXML nor readBinary reports the id, so the record has to be read before this call for
// the level to learn it. An id of -1 means none has been given and is not reported.
void ClickObjectElement::setLevel(Level* l)
{
	level = l;
	// The level numbers new objects above every id it has seen.
	if (level && idWithinLevel != -1)
		level->notifyClickObjectID(idWithinLevel);
}

OvGUI::Vector2d ClickObjectElement::getMarkerArrowPos()
{
	return pos + def->getMarkerArrowOffset();
}

OvGUI::Vector2d ClickObjectElement::getAccessPoint()
{
	return pos + def->getAccessPointLocal();
}

OvGUI::Vector2d ClickObjectElement::getGroundPoint()
{
	return pos + def->getGroundPointLocal();
}

void ClickObjectElement::readXML(OvGUI::XmlElement& xml)
{
	int x = 0, y = 0;
	xml.queryIntAttribute("posx", x);
	xml.queryIntAttribute("posy", y);
	setPos(OvGUI::Vector2d(x, y));
	xml.queryIntAttribute("idwithinlevel", idWithinLevel);
	xml.queryStringAttribute("name", name);
	xml.queryStringAttribute("activatefunction", activateFunctionName);
	xml.queryStringAttribute("param2", param2);
	xml.queryStringAttribute("togglevis", toggleVisName);
	// Must follow the reading of the group name, from which the starting visibility is derived.
	initToggleVisFromToggleVisName();
}

// The tile state, a pending reset and the current visibility are not saved; a reloaded object
// takes its visibility from the group name again.
void ClickObjectElement::writeXML(OvGUI::XmlElement& xml)
{
	xml.setAttribute("clickobjectdef", def->getName());
	xml.setAttribute("posx", OvGUI::roundToInt(pos.x));
	xml.setAttribute("posy", OvGUI::roundToInt(pos.y));
	xml.setAttribute("idwithinlevel", idWithinLevel);
	xml.setAttribute("name", name);
	xml.setAttribute("activatefunction", activateFunctionName);
	xml.setAttribute("param2", param2);
	xml.setAttribute("togglevis", toggleVisName);
}

// The definition's name comes first in the record and must already have been consumed, since the
// object cannot be built without it. The fields carry no tags, so their order has to match
// writeBinary exactly.
void ClickObjectElement::readBinary(OvGUI::BinaryFile& file, int)
{
	int const x = file.readInt();
	int const y = file.readInt();
	setPos(OvGUI::Vector2d(x, y));
	idWithinLevel = file.readInt();
	name = file.readString();
	activateFunctionName = file.readString();
	param2 = file.readString();
	toggleVisName = file.readString();
	initToggleVisFromToggleVisName();
}

void ClickObjectElement::writeBinary(OvGUI::BinaryFile& file, int)
{
	file.writeString(def->getName());
	file.writeInt(OvGUI::roundToInt(pos.x));
	file.writeInt(OvGUI::roundToInt(pos.y));
	file.writeInt(idWithinLevel);
	file.writeString(name);
	file.writeString(activateFunctionName);
	file.writeString(param2);
	file.writeString(toggleVisName);
}

// Steps over a record whose definition name has been read, leaving the file at the next one. A
// field added to writeBinary needs its read both here and in readBinary, or everything after the
// record is misread.
void ClickObjectElement::skipBinary(OvGUI::BinaryFile& file, int)
{
	file.readInt(); // x
	file.readInt(); // y
	file.readInt(); // id within level
	for (int i = 0; i < 4; ++i) // name, activate function, param2, visibility group
		file.readString();
}

void ClickObjectElement::setTimeToReset(double seconds)
{
	if (!game)
		return;
	resetting = true;
	// Stored as a point in game time: 30 seconds asked for at time 100 gives 130, and the first
	// update past 130 that finds the object out of sight resets it. A second call replaces the
	// earlier time.
	resetTime = game->getGameTime() + seconds;
}

// Restores the tile and the highlighting and disarms the timer; position and visibility stay as
// they are.
void ClickObjectElement::reset()
{
	setTileState(1);
	highlightable = true;
	resetting = false;
}

str ClickObjectElement::getActivateFunctionName() const
{
	// A name set on the object itself overrides the definition's; an empty one falls back to it.
	return activateFunctionName.length() == 0 ? def->getActivateFunctionName()
	                                          : activateFunctionName;
}

void ClickObjectElement::setTileState(int state)
{
	// Asking for the current state keeps the existing tile instead of building a new one.
	if (state == tileState)
		return;
	tileState = state;
	// Dropped before the choice below, so a state other than 1 or 2 leaves the object without a
	// tile.
	tile.reset();
	TileElementDef* tileDef = nullptr;
	if (state == 1)
		tileDef = def->getTileDef1();
	else if (state == 2)
		tileDef = def->getTileDef2();
	// A kind without the tile of a state shows nothing in that state.
	if (tileDef)
		tile = std::make_unique<TileElement>(tileDef);
	setTilePosToThis();
}

void ClickObjectElement::initToggleVisFromToggleVisName()
{
	// An object that names a visibility group starts hidden; one without a group starts shown.
	shown = toggleVisName.length() == 0;
}

void ClickObjectElement::setTilePosToThis()
{
	if (!tile)
		return;
	// Each state has its own offset, because the two tiles may need different placement around the
	// same position. For a position of (100, 50) and an offset of (5, -10) the tile stands at
	// (105, 40).
	OvGUI::Vector2d offset(0, 0);
	if (tileState == 1)
		offset = OvGUI::Vector2d(def->getTileDef1OffsetX(), def->getTileDef1OffsetY());
	else if (tileState == 2)
		offset = OvGUI::Vector2d(def->getTileDef2OffsetX(), def->getTileDef2OffsetY());
	tile->setPos(pos + offset);
}
