#pragma once

#include <list>
#include <memory>

#include "base/str.h"

namespace OvGUI {
class AnimationDef;
class ConvexPolygons;
class ImageMap;
class XmlElement;
} // namespace OvGUI

class EntityDefs;
class Reaction;

// One kind of entity: its picture (an image-map cell or an animation), tint, collision outline
// and the constants of its collision response. Read once from "entitydefs.xml" into EntityDefs
// and shared by every entity of that kind; each entity copies the outline and the constants.
//
// One "entitydef" element, every attribute optional but "name":
//   name                    the key in the table
//   imagemap, imagemapcell  the picture: an image map by name and a cell number (-1)
//   animationdef            the picture as a named animation (the image map wins)
//   drawfloat               boolean (true), kept
//   r, g, b, a              tint (1 each)
//   staticentity            boolean (false): filed with the static elements, else moving
//   reactionfriction        share of the sliding speed lost in a collision (0)
//   reactionbounce          share of the approaching speed given back in a collision (0)
//   reactionmassmultiplier  the weight in collisions between entities (0.5)
// and any number of children "convexpolygons", whose children each append one polygon to the
// collision outline (clockwise screen order, local coordinates):
//   convexpoly  points as OvGUI::ConvexPolygon reads them
//   circle      posx (0), posy (0), radius (0.5): a regular octagon around the centre
//   aarect      posx (1), posy (1), x1 (-0.5), y1 (-0.5), x2 (0.5), y2 (0.5): the corners
//               (x1, y1) to (x2, y2) around the centre
//   rotrect     posx (0), posy (0), width (1), height (1), angle (0, degrees): a rectangle
//               centred there, turned by the angle
// Other children are passed over. An unknown image map or animation name leaves no picture;
// such entities are never drawn but still collide.
class EntityDef {
public:
	EntityDef();
	~EntityDef();
	EntityDef(EntityDef const&) = delete;
	EntityDef& operator=(EntityDef const&) = delete;

	// False, with nothing read, for an element without a name.
	bool readXML(OvGUI::XmlElement& xml);
	// Resolves every reaction record's definition name through the table.
	void resolveReactions(EntityDefs* defs);

	str getName() const { return name; }
	OvGUI::ImageMap* getImageMap() const { return imageMap; }
	int getCell() const { return cell; }
	OvGUI::AnimationDef* getAnimationDef() const { return animationDef; }
	bool getDrawFloat() const { return drawFloat; }
	double getR() const { return r; }
	double getG() const { return g; }
	double getB() const { return b; }
	double getA() const { return a; }
	bool isStatic() const { return staticEntity; }
	// Never null; empty without an outline.
	OvGUI::ConvexPolygons* getIntersectionPolys() const { return polys.get(); }
	std::list<std::unique_ptr<Reaction>> const& getReactions() const { return reactions; }
	double getFriction() const { return friction; }
	double getBounce() const { return bounce; }
	double getMassMultiplier() const { return massMultiplier; }

private:
	// Appends the polygons of one "convexpolygons" element.
	void readOutline(OvGUI::XmlElement& xml);

	str name;
	OvGUI::ImageMap* imageMap = nullptr; // not owned: the image-map registry's
	int cell = -1;
	OvGUI::AnimationDef* animationDef = nullptr; // not owned: the animation registry's
	bool drawFloat = true;
	double r = 1, g = 1, b = 1, a = 1;
	bool staticEntity = false;
	std::unique_ptr<OvGUI::ConvexPolygons> polys;
	std::list<std::unique_ptr<Reaction>> reactions;
	double friction = 0;
	double bounce = 0;
	double massMultiplier = 0.5;
};
