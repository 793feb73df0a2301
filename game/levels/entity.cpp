/*
 * Moves, collides and draws a level element built from a definition, which supplies its picture or
 * animation, its outline and its physical constants. Collision runs in two stages:
 * intersectAndAddToList only records an overlap with its push, and doReaction later turns that
 * push into a new position and velocity. Reactions to tiles and to other entities both end in
 * physicsReactionHelper, where bounce and friction take effect. The radius drives the extents, the
 * rough test and the on-screen test.
 */
#include "game/levels/debugoverlays.h"
#include "game/levels/entity.h"

#include <cfloat>
#include <cmath>

#include "game/levels/entitydef.h"
#include "game/levels/intersectedelements.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/core/shapes.h"
#include "toolkit/pictures/sprite.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"
#include "toolkit/core/window.h"
#include "toolkit/files/xmlelement.h"

using OvGUI::Vector2d;

namespace {

// Toward zero; a position read from a damaged level may lie far outside the int range.
int truncateToInt(double v)
{
	return v >= 0 ? OvGUI::roundDownToInt(v) : OvGUI::roundUpToInt(v);
}

} // namespace

Entity::Entity(EntityDef* def, OvGUI::Window* window)
{
	init(def, window);
}

Entity::~Entity() = default;

// Leaves size and radius at 0, so the four extents equal the truncated centre until a radius is
// set.
void Entity::init(OvGUI::Window* w)
{
	window = w;
	sprite.reset();
	def = nullptr;
	pos = Vector2d(0, 0);
	vel = Vector2d(0, 0);
	angle = 0;
	width = height = biggerDim = diameter = radius = 0;
	polys.reset();
	staticEntity = false;
	friction = 0;
	bounce = 0;
	massMultiplier = 0.5;
	drawPointY = 0;
}

void Entity::init(EntityDef* d, OvGUI::Window* w)
{
	// Has to come before the assignment below, because it clears def; it also leaves a blank
	// entity behind when the definition is null.
	init(w);
	def = d;
	if (!def)
		return; // a prop without picture or outline: it neither draws nor collides
	// The image map wins when the definition has both. With neither there is no sprite, yet the
	// entity can still collide through its polygons.
	if (def->getImageMap()) {
		sprite = std::make_unique<OvGUI::Sprite>(window);
		sprite->setImageMap(def->getImageMap());
		sprite->setCell(def->getCell());
	} else if (def->getAnimationDef()) {
		sprite = std::make_unique<OvGUI::Sprite>(window);
		sprite->playAnimation(def->getAnimationDef(), 1.0, nullptr);
	}
	staticEntity = def->isStatic();
	friction = def->getFriction();
	bounce = def->getBounce();
	massMultiplier = def->getMassMultiplier();
	if (sprite)
		setNormalBlitColour();
	polys = std::make_unique<OvGUI::ConvexPolygons>(def->getIntersectionPolys());
	// An offset from the entity's position, not a world coordinate.
	drawPointY = polys->getLocalMaxExtentY();
}

void Entity::setNormalBlitColour()
{
	if (sprite && def)
		sprite->setBlitColour(float(def->getR()), float(def->getG()), float(def->getB()),
		                      float(def->getA()));
}

// Takes ownership of s and destroys the previous sprite, so s must not be the one already held;
// null leaves the entity without a picture.
void Entity::setSprite(OvGUI::Sprite* s)
{
	sprite.reset(s);
}

OvGUI::Sprite* Entity::getSprite()
{
	return sprite.get();
}

void Entity::setAngle(double a)
{
	angle = a;
}

void Entity::setVel(Vector2d v)
{
	vel = v;
}

// Truncation pulls both edges toward zero: with radius 2, a centre at 10.5 gives 8 and 12, one at
// -10.5 gives -12 and -8.
int Entity::getExtentX1()
{
	return truncateToInt(pos.x - radius);
}

int Entity::getExtentX2()
{
	return truncateToInt(pos.x + radius);
}

int Entity::getExtentY1()
{
	return truncateToInt(pos.y - radius);
}

int Entity::getExtentY2()
{
	return truncateToInt(pos.y + radius);
}

int Entity::getIntersectionType()
{
	if (!polys || polys->size() == 0)
		return kIntersectNone;
	return staticEntity ? kIntersectStatic : kIntersectMoving;
}

void Entity::intersectAndAddToList(Element* other, std::list<IntersectedElements*>& out)
{
	int const type = other->getElementType();
	if (type != kElementEntity && type != kElementTile)
		return;
	Vector2d push(0, 0);
	if (checkIntersection(other, push))
		out.push_back(new IntersectedElements(this, other, push));
}

// A tile stays put and this entity takes the whole push. Between entities the other one runs the
// shared reaction with the push marked as not its own, so the signs still move this entity along
// push.
void Entity::doReaction(Element* other, Vector2d push)
{
	switch (other->getElementType()) {
	case kElementTile:
		applyPhysicsReaction(other, push, true);
		break;
	case kElementEntity:
		// Only entities report the entity type; the cast guards against a stray kind.
		if (def) {
			if (auto* entity = dynamic_cast<Entity*>(other))
				entity->applyPhysicsReactionBoth(this, push, false);
		}
		break;
	default:
		break;
	}
}

bool Entity::checkRoughIntersection(Entity* other)
{
	return OvGUI::distanceBetweenPoints(pos, other->getPos()) <= radius + other->getRadius();
}

void Entity::collisionReaction(Entity* other, Vector2d& push, bool pushIsMine)
{
	if (def)
		applyPhysicsReaction(other, push, pushIsMine);
}

void Entity::applyPhysicsReaction(Element* other, Vector2d push, bool pushIsMine)
{
	if (!pushIsMine)
		push = push * -1.0;
	physicsReactionHelper(push, 0, vel, other->getVel());
}

// The heavier entity moves less: with multipliers 0.5 and 1.5 the ratios are 0.25 and 0.75, so
// this one moves 0.75 of the push and the other 0.25 the opposite way, together the full push.
void Entity::applyPhysicsReactionBoth(Entity* other, Vector2d push, bool pushIsMine)
{
	double const m1 = massMultiplier, m2 = other->getMassMultiplier();
	double const sum = m1 + m2;
	double ratioThis = m1 / sum, ratioThat = m2 / sum;
	// Two weightless entities (or weights that cancel out) share the push evenly rather
	// than moving by a ratio that is not a number.
	if (!std::isfinite(ratioThis) || !std::isfinite(ratioThat))
		ratioThis = ratioThat = 0.5;
	if (!pushIsMine)
		push = push * -1.0;
	// Both velocities are copied first, since the first helper call overwrites vel and the second
	// still needs the old value.
	Vector2d const vThis = vel, vThat = other->getVel();
	physicsReactionHelper(push, ratioThis, vThis, vThat);
	other->physicsReactionHelper(push * -1.0, ratioThat, vThat, vThis);
}

// A ratio of 0 applies the full reaction, a ratio of 1 none. The push must point away from the
// other element.
void Entity::physicsReactionHelper(Vector2d push, double ratio, Vector2d v, Vector2d vOther)
{
	double const k = 1.0 - ratio;
	pos += push * k;

	// The relative velocity in the push's frame: x along the push, y across it.
	Vector2d rel = v - vOther;
	double const phi = push.getTheta();
	rel.setTheta(rel.getTheta() - phi);
	// Only an approaching speed bounces back; a receding one is not kept.
	double along = -rel.x * bounce;
	OvGUI::boundDouble(along, 0.0, DBL_MAX);
	rel.x = along;
	rel.y = (1.0 - friction) * rel.y;
	rel.setTheta(rel.getTheta() + phi);

	Vector2d const target = rel + vOther;
	vel = v + (target - v) * k;
	if (polys)
		polys->forceAbsRecompute();
}

void Entity::update()
{
	pos += vel * OvGUI::Timer::instance()->getDeltaT();
	OvGUI::set0To360(angle);
	if (sprite)
		sprite->update();
}

void Entity::draw(OvGUI::Window* w)
{
	bool const onScreen = pos.x + radius >= w->getSpriteLeft() &&
	                      pos.x - radius <= w->getSpriteRight() &&
	                      pos.y + radius >= w->getSpriteTop() &&
	                      pos.y - radius <= w->getSpriteBottom();
	if (sprite && onScreen) {
		setNormalBlitColour();
		sprite->setAdditiveColour(false);
		sprite->setPos(pos);
		sprite->setAngle(angle);
		sprite->draw();
	}
	if (DebugOverlays::instance()->getShowCollisionInfo()) {
		OvGUI::Shapes::instance()->drawCircleEdgeSprite(w, OvGUI::roundToInt(pos.x),
			OvGUI::roundToInt(pos.y), OvGUI::roundToInt(radius), 1, 1, 0, 0.5);
		if (polys)
			polys->draw(this, w, false, 1, 0, 0, 0.5);
	}
}

void Entity::readXML(OvGUI::XmlElement& xml)
{
	double x = 0, y = 0;
	xml.queryDoubleAttribute("posx", x);
	xml.queryDoubleAttribute("posy", y);
	setPos(Vector2d(x, y));
}

void Entity::writeXML(OvGUI::XmlElement& xml)
{
	xml.setAttribute("entitydef", def ? def->getName() : str());
	xml.setDoubleAttribute("posx", pos.x);
	xml.setDoubleAttribute("posy", pos.y);
}
