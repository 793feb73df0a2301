#pragma once

#include <memory>

#include "game/levels/element.h"

namespace OvGUI {
class Sprite;
class XmlElement;
} // namespace OvGUI

class EntityDef;

// A free-standing prop of a level: a sprite with a collision outline, both from its
// definition. It starts at rest and moves by its velocity every frame. Overlapping a tile or
// another entity, it is pushed out by a small impulse model: against a tile it takes the whole
// push, against an entity the two share it by their mass multipliers (the heavier moves
// less). The push also changes its velocity: the speed towards the other is given back times
// the bounce, the speed along the contact keeps (1 - friction) of itself.
//
// An entity has no size of its own: width, height, diameter and radius are 0, so its extent
// box is the point of its position and the bounding-circle test of Element::checkIntersection
// only lets it overlap another entity at the very same position, or a tile whose own radius
// reaches its position.
//
// XML record inside a layer record: an element "entity" with
//   entitydef  the definition's name (resolved by the layer, which creates the entity)
//   posx, posy the position (doubles, default 0)
// Entities have no binary record.
class Entity : public Element {
public:
	// At rest at (0, 0) with everything taken from def; without one it neither draws nor
	// collides.
	Entity(EntityDef* def, OvGUI::Window* window);
	~Entity() override;

	OvGUI::Vector2d getPos() override { return pos; }
	void setPos(OvGUI::Vector2d p) override { pos = p; }
	OvGUI::Vector2d getVel() override { return vel; }
	double getAngle() override { return angle; }
	double getWidth() override { return width; }
	double getHeight() override { return height; }
	bool isDrawnElsewhere() override { return false; }
	// The position -/+ the radius, toward zero, saturating at the ends of the int range.
	int getExtentX1() override;
	int getExtentX2() override;
	int getExtentY1() override;
	int getExtentY2() override;
	double getBiggerDim() override { return biggerDim; }
	int getElementType() override { return kElementEntity; }
	// None without outline polygons, else static or moving as the definition says.
	int getIntersectionType() override;
	// Tests tiles and entities only; a record names this entity first, with the push that
	// takes it out of the other.
	void intersectAndAddToList(Element* other, std::list<IntersectedElements*>& out) override;
	// Against a tile this entity takes the push; against an entity the two share it.
	void doReaction(Element* other, OvGUI::Vector2d push) override;
	OvGUI::ConvexPolygons* getIntersectionPolys() override { return polys.get(); }
	double getDiameter() override { return diameter; }
	double getRadius() override { return radius; }
	bool getDeleteMe() override { return false; }
	// Sorted by the bottom of the outline.
	double getDrawPointY() override { return pos.y + drawPointY; }
	// Moves by the velocity over the frame time and advances the animation.
	void update() override;
	// The sprite when the position lies in the window's sprite rectangle, then the collision
	// overlay when it is switched on.
	void draw(OvGUI::Window* w) override;

	// Tints the sprite with the definition's colour.
	virtual void setNormalBlitColour();
	// Every field back to its empty state, the window stored.
	virtual void init(OvGUI::Window* window);
	// init(window), then the sprite, outline and constants from def.
	virtual void init(EntityDef* def, OvGUI::Window* window);
	// Takes ownership; the old sprite is deleted.
	virtual void setSprite(OvGUI::Sprite* sprite);
	virtual OvGUI::Sprite* getSprite();
	virtual void setAngle(double a);
	virtual void setVel(OvGUI::Vector2d v);
	// The two bounding circles touch.
	virtual bool checkRoughIntersection(Entity* other);
	virtual void collisionReaction(Entity* other, OvGUI::Vector2d& push, bool pushIsMine);
	// One impulse step on this entity: it takes (1 - ratio) of push and of the change of its
	// velocity v against the other's vOther.
	virtual void physicsReactionHelper(OvGUI::Vector2d push, double ratio, OvGUI::Vector2d v,
		OvGUI::Vector2d vOther);
	// This entity takes the whole push (turned round unless it is this entity's own).
	virtual void applyPhysicsReaction(Element* other, OvGUI::Vector2d push, bool pushIsMine);
	// Both entities share the push by their mass multipliers.
	virtual void applyPhysicsReactionBoth(Entity* other, OvGUI::Vector2d push, bool pushIsMine);

	virtual void readXML(OvGUI::XmlElement& xml);
	virtual void writeXML(OvGUI::XmlElement& xml);

	EntityDef* getEntityDef() const { return def; }
	bool isStatic() const { return staticEntity; }
	double getFriction() const { return friction; }
	double getBounce() const { return bounce; }
	double getMassMultiplier() const { return massMultiplier; }

private:
	OvGUI::Window* window = nullptr; // not owned: the layer's
	std::unique_ptr<OvGUI::Sprite> sprite;
	EntityDef* def = nullptr; // not owned: the definitions table's
	OvGUI::Vector2d pos{0, 0};
	OvGUI::Vector2d vel{0, 0};
	double angle = 0;
	double width = 0, height = 0, biggerDim = 0, diameter = 0, radius = 0;
	std::unique_ptr<OvGUI::ConvexPolygons> polys; // this entity's own copy
	bool staticEntity = false;
	double friction = 0;
	double bounce = 0;
	double massMultiplier = 0.5;
	double drawPointY = 0;
};
