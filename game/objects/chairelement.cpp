/*
 * Places a seat in a level: the chair owns its name and position, while size, extents, outline,
 * facing and the access and sitting points come from the shared type. Those points and extents are
 * worked out from the position on demand, so a move has just two things to refresh, the quadtree
 * filing and the tile, and setPos handles both. The tile may be missing, so code that uses it
 * tests for it first.
 */
#include "game/levels/debugoverlays.h"
#include "game/objects/chairelement.h"

#include <algorithm>
#include <cmath>

#include "base/saturate.h"
#include "game/levels/tileelement.h"
#include "toolkit/core/window.h"
#include "game/levels/level.h"
#include "game/levels/tileelementdef.h"
#include "game/objects/chairtype.h"
#include "game/levels/gamesession.h"
#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/core/shapes.h"
#include "toolkit/files/utils.h"
#include "toolkit/files/xmlelement.h"

ChairElement::ChairElement(ChairType* type, GameSession* game) : game(game), type(type)
{
	// A virtual call inside a constructor runs this class's own version, so an override of
	// createTile in a subclass is not reached from here. The type is dereferenced at once and must
	// already be valid.
	createTile();
}

ChairElement::~ChairElement() = default;

void ChairElement::createTile()
{
	// The old tile goes first, so a type without a definition leaves the chair with no tile rather
	// than a stale one.
	tile.reset();
	if (!type->getTileDef())
		return;
	tile = std::make_unique<TileElement>(type->getTileDef());
	tile->setPos(pos);
}

void ChairElement::setPos(OvGUI::Vector2d p)
{
	// Filing in the quadtree is skipped for an unchanged position, but the tile is still moved
	// below.
	if (!(p == pos)) {
		pos = p;
		putInRightQuad();
	}
	if (tile)
		tile->setPos(pos);
}

double ChairElement::getWidth()
{
	return type->getTileDef() ? type->getTileDef()->getWidth() : 0;
}

double ChairElement::getHeight()
{
	return type->getTileDef() ? type->getTileDef()->getHeight() : 0;
}

int ChairElement::getExtentX1()
{
	return SaturateToInt32(type->getLocalExtentX1() + pos.x);
}

int ChairElement::getExtentX2()
{
	return SaturateToInt32(type->getLocalExtentX2() + pos.x);
}

int ChairElement::getExtentY1()
{
	return SaturateToInt32(type->getLocalExtentY1() + pos.y);
}

int ChairElement::getExtentY2()
{
	return SaturateToInt32(type->getLocalExtentY2() + pos.y);
}

double ChairElement::getBiggerDim()
{
	return std::max(getWidth(), getHeight());
}

void ChairElement::intersectAndAddToList(Element* other, std::list<IntersectedElements*>& out)
{
	handPairToMover(other, out);
}

OvGUI::ConvexPolygons* ChairElement::getIntersectionPolys()
{
	return type->getIntersectionPolys();
}

double ChairElement::getDiameter()
{
	double const w = getWidth(), h = getHeight();
	return std::sqrt(w * w + h * h);
}

double ChairElement::getRadius()
{
	return getDiameter() / 2;
}

double ChairElement::getDrawPointY()
{
	return tile ? tile->getDrawPointY() : pos.y;
}

void ChairElement::update()
{
	if (!tile)
		return;
	tile->update();
	tile->setPos(pos);
}

void ChairElement::draw(OvGUI::Window* window)
{
	if (!window)
		return;
	if (tile) {
		tile->draw(window);
		if (isHighlighted())
			tile->drawHighlight(window);
	}
	OvGUI::Shapes* shapes = OvGUI::Shapes::instance();
	// Shown in normal play too: a name two chairs share finds only the first.
	if (duplicate) {
		shapes->drawFillCircleSprite(window, SaturateToInt32(pos.x),
			SaturateToInt32(pos.y), 30, 1, 0.2, 0.2, 0.5);
		if (Level* where = duplicate->getLevel()) {
			OvGUI::Vector2d const at = duplicate->getPos();
			// Gives the other chair's level file and rounded position: (119.6, 45.2) reads as
			// "120, 45" after the file name. A chair not yet in a level has no file to name, hence
			// the test above.
			str const text = where->getFilename() + str(": ") +
				OvGUI::intToString(OvGUI::roundToInt(at.x)) + str(", ") +
				OvGUI::intToString(OvGUI::roundToInt(at.y));
			if (OvGUI::Font* font = OvGUI::Fonts::instance()->getFont(0)) {
				int const x = window->spriteToScreenX(at.x);
				font->setColour(1, 1, 1, 1);
				font->drawStringCentered(text, x, x, window->spriteToScreenY(at.y));
			}
		}
	}
	if (DebugOverlays::instance()->getShowCollisionInfo())
		shapes->drawRectEdgeSprite(window, getExtentX1(), getExtentY1(), getExtentX2(),
			getExtentY2(), 1, 1, 1, 0.5);
}

bool ChairElement::isPlayersTarget()
{
	return game && game->getPlayersTargetElement() == this;
}

bool ChairElement::isHighlighted()
{
	return game && game->getHighlightedElement() == this;
}

OvGUI::Vector2d ChairElement::getAccessPoint()
{
	return pos + type->getAccessPointLocal();
}

OvGUI::Vector2d ChairElement::getSitPosition()
{
	return pos + type->getSitPositionLocal();
}

int ChairElement::getSitDirection()
{
	return type->getSitDirection();
}

void ChairElement::readXML(OvGUI::XmlElement& xml)
{
	xml.queryStringAttribute("name", name);
	// Starting from 0 gives an absent attribute its default. Going through setPos files the chair
	// and moves the tile as well.
	int x = 0, y = 0;
	xml.queryIntAttribute("posx", x);
	xml.queryIntAttribute("posy", y);
	setPos(OvGUI::Vector2d(x, y));
}

// The fraction of a position is lost on saving: 10.6 is written as 11. The level and the duplicate
// link are not part of the record.
void ChairElement::writeXML(OvGUI::XmlElement& xml)
{
	xml.setAttribute("chairtype", type->getName());
	xml.setAttribute("name", name);
	xml.setAttribute("posx", OvGUI::roundToInt(pos.x));
	xml.setAttribute("posy", OvGUI::roundToInt(pos.y));
}
