/*
 * Lets a second element stand in for a horse while keeping only a position, a level and a quadtree
 * node of its own. Size, extents, speed and angle are asked of the horse on each call, so just the
 * position and level must be kept in step. After unbindHorse the same getters fall back to fixed
 * values round the stored position.
 */
#include "game/economy/horseelementbehind.h"

#include "game/economy/horseelement.h"
#include "game/economy/vehicleelement.h"
#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "game/levels/quadtree.h"

namespace {

// Without its horse the proxy is a small square round its position.
constexpr double kLoneSize = 10.0;

} // namespace

HorseElementBehind::HorseElementBehind(HorseElement* horse) : horse(horse)
{
}

HorseElementBehind::~HorseElementBehind()
{
	// The pointer is already null if the horse went first, so the call back happens only when the
	// proxy dies before its horse.
	if (horse)
		horse->forgetBehind(this);
}

void HorseElementBehind::setPos(OvGUI::Vector2d p)
{
	if (p.x == pos.x && p.y == pos.y)
		return;
	pos = p;
	putInRightQuad();
}

OvGUI::Vector2d HorseElementBehind::getVel()
{
	return horse ? horse->getVel() : OvGUI::Vector2d(0, 0);
}

double HorseElementBehind::getAngle()
{
	return horse ? horse->getAngle() : 0.0;
}

double HorseElementBehind::getWidth()
{
	return horse ? horse->getWidth() : kLoneSize;
}

double HorseElementBehind::getHeight()
{
	return horse ? horse->getHeight() : kLoneSize;
}

int HorseElementBehind::getExtentX1()
{
	// At x 100 a lone proxy reaches from 90 to 110.
	return horse ? horse->getExtentX1() : int(pos.x - kLoneSize);
}

int HorseElementBehind::getExtentX2()
{
	return horse ? horse->getExtentX2() : int(pos.x + kLoneSize);
}

int HorseElementBehind::getExtentY1()
{
	return horse ? horse->getExtentY1() : int(pos.y - kLoneSize);
}

int HorseElementBehind::getExtentY2()
{
	return horse ? horse->getExtentY2() : int(pos.y + kLoneSize);
}

double HorseElementBehind::getBiggerDim()
{
	return horse ? horse->getBiggerDim() : kLoneSize;
}

double HorseElementBehind::getDiameter()
{
	return horse ? horse->getDiameter() : kLoneSize;
}

double HorseElementBehind::getRadius()
{
	return horse ? horse->getRadius() : kLoneSize;
}

double HorseElementBehind::getDrawPointY()
{
	if (!horse)
		return pos.y;
	// With y 200 the key is 197 for directions 1 and 3, 195 for 5 and 7, and 200 for the rest.
	switch (horse->getFacingDirection()) {
	case 1:
	case 3:
		return pos.y - 3;
	case 5:
	case 7:
		return pos.y - 5;
	default:
		return pos.y;
	}
}

void HorseElementBehind::draw(OvGUI::Window* window)
{
	if (!horse)
		return;
	// Later calls paint over earlier ones, so the shadow comes first; the pieces are sorted before
	// they are drawn.
	horse->drawShadowSprite(window);
	horse->drawReticle(window);
	horse->sortCharPieces();
	horse->drawBehindPieces(window);
}

void HorseElementBehind::setLevel(Level* l, OvGUI::Vector2d position)
{
	if (l == level) {
		setPos(position);
		return;
	}
	setLevel(l);
	// Stored directly, because setPos would re-file the element while it still holds the old
	// level's quadtree node.
	pos = position;
	ElementEngine::leaveQuadtree(this);
	// As its horse: refused by a level without the vehicles' layer, it stands in no level and
	// goes with its horse.
	if (l && !(l->getElementEngine() && l->getElementEngine()->addElement(this, VehicleElement::kLayer)))
		setLevel(nullptr);
}
