/*
 * Turns one definition element into the picture, tint, collision constants and outline of an
 * entity kind. readXML takes the attributes first, then passes each outline element to
 * readOutline, which builds one polygon per recognised child. The polygons of several outline
 * elements all collect in the same list, so their order in the file is kept.
 */
#include "game/levels/entitydef.h"

#include "game/levels/reaction.h"
#include "toolkit/pictures/animationdefs.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/geometry/vector2d.h"
#include "toolkit/files/xmlelement.h"

using OvGUI::ConvexPolygon;
using OvGUI::Vector2d;

EntityDef::EntityDef() : polys(std::make_unique<OvGUI::ConvexPolygons>()) {}

EntityDef::~EntityDef() = default;

bool EntityDef::readXML(OvGUI::XmlElement& xml)
{
	// The query calls return true on failure, so a missing name ends the reading here before any
	// other field is touched. The negated tests below look a picture up only when its attribute
	// was read.
	if (xml.queryStringAttribute("name", name))
		return false;

	str imageMapName;
	if (!xml.queryStringAttribute("imagemap", imageMapName))
		imageMap = OvGUI::ImageMaps::instance()->get(imageMapName);
	xml.queryIntAttribute("imagemapcell", cell);
	str animationName;
	if (!xml.queryStringAttribute("animationdef", animationName))
		animationDef = OvGUI::AnimationDefs::instance()->get(animationName);
	xml.queryBoolAttribute("drawfloat", drawFloat);
	xml.queryDoubleAttribute("r", r);
	xml.queryDoubleAttribute("g", g);
	xml.queryDoubleAttribute("b", b);
	xml.queryDoubleAttribute("a", a);
	xml.queryBoolAttribute("staticentity", staticEntity);
	xml.queryDoubleAttribute("reactionfriction", friction);
	xml.queryDoubleAttribute("reactionbounce", bounce);
	xml.queryDoubleAttribute("reactionmassmultiplier", massMultiplier);

	xml.resetIterateChildren();
	for (OvGUI::XmlElement child = xml.iterateChildren("convexpolygons"); child.isValid();
	     child = xml.iterateChildren("convexpolygons"))
		readOutline(child);
	return true;
}

void EntityDef::readOutline(OvGUI::XmlElement& xml)
{
	xml.resetIterateChildren();
	for (OvGUI::XmlElement child = xml.iterateChildren(); child.isValid();
	     child = xml.iterateChildren()) {
		str const kind = child.getName();
		// Made before the kind is checked; for an unrecognised child the unique_ptr frees it at
		// the continue.
		auto poly = std::make_unique<ConvexPolygon>();
		if (kind == str("convexpoly")) {
			poly->readXML(child);
		} else if (kind == str("circle")) {
			double x = 0, y = 0, radius = 0.5;
			child.queryDoubleAttribute("posx", x);
			child.queryDoubleAttribute("posy", y);
			child.queryDoubleAttribute("radius", radius);
			poly->createNSided(Vector2d(x, y), radius, 8);
		} else if (kind == str("aarect")) {
			double x = 1, y = 1, x1 = -0.5, y1 = -0.5, x2 = 0.5, y2 = 0.5;
			child.queryDoubleAttribute("posx", x);
			child.queryDoubleAttribute("posy", y);
			child.queryDoubleAttribute("x1", x1);
			child.queryDoubleAttribute("y1", y1);
			child.queryDoubleAttribute("x2", x2);
			child.queryDoubleAttribute("y2", y2);
			// The four offsets are relative to this point: with every default the corners run from
			// (0.5, 0.5) to (1.5, 1.5).
			Vector2d const c(x, y);
			poly->addPoint(c + Vector2d(x1, y1));
			poly->addPoint(c + Vector2d(x2, y1));
			poly->addPoint(c + Vector2d(x2, y2));
			poly->addPoint(c + Vector2d(x1, y2));
			// Derived from the points, so it must follow the last addPoint.
			poly->computeLocalCenterPosAndRadius();
		} else if (kind == str("rotrect")) {
			double x = 0, y = 0, w = 1, h = 1, angle = 0;
			child.queryDoubleAttribute("posx", x);
			child.queryDoubleAttribute("posy", y);
			child.queryDoubleAttribute("width", w);
			child.queryDoubleAttribute("height", h);
			child.queryDoubleAttribute("angle", angle);
			Vector2d const c(x, y);
			Vector2d corners[] = {Vector2d(-w / 2, -h / 2), Vector2d(w / 2, -h / 2),
			                      Vector2d(w / 2, h / 2), Vector2d(-w / 2, h / 2)};
			// Each corner is turned about the origin and only then moved to the centre; the other
			// order would swing the rectangle away from its position. A 2 by 2 square turned by 45
			// degrees gets its corners straight above, below, left and right of the centre, about
			// 1.414 away.
			for (Vector2d& corner : corners) {
				corner.setTheta(corner.getTheta() + angle);
				poly->addPoint(c + corner);
			}
			poly->computeLocalCenterPosAndRadius();
		} else {
			continue;
		}
		polys->add(poly.release());
	}
}

void EntityDef::resolveReactions(EntityDefs* defs)
{
	for (auto& reaction : reactions)
		reaction->setEntityDefFromString(defs);
}
