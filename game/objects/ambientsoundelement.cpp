/*
 * Draws the marker of an ambient sound and converts it to and from XML, where its kind is stored
 * as a name. Both conversions share one name table and fall back to the fireplace, so an unknown
 * kind never stops a level from loading.
 */
#include "game/objects/ambientsoundelement.h"

#include "toolkit/core/shapes.h"
#include "toolkit/files/utils.h"
#include "toolkit/core/window.h"
#include "toolkit/files/xmlelement.h"

namespace {

// Indexed by Type, so the order must match the enum.
char const* const kTypeNames[] = {"fireplace", "ocean", "river", "forest"};

} // namespace

void AmbientSoundElement::draw(OvGUI::Window* window)
{
	if (!window)
		return;
	int const cx = window->spriteToScreenX(pos.x);
	int const cy = window->spriteToScreenY(pos.y);
	// A width of 100 gives a rim of radius 50 and a ring of 25.
	int const outer = OvGUI::roundToInt(getWidth() * 0.5);
	int const inner = OvGUI::roundToInt(getWidth() * 0.25);
	OvGUI::Shapes* shapes = OvGUI::Shapes::instance();
	shapes->drawFillCircle(cx, cy, outer, 0.1, 0.1, 0.4, 1.0);
	shapes->drawCircleEdge(cx, cy, outer, 0.3, 0.3, 1.0, 1.0);
	shapes->drawCircleEdge(cx, cy, inner, 0.3, 0.3, 1.0, 1.0);
}

str AmbientSoundElement::typeToString(int t)
{
	// Keeps the index inside the table: -1 or 4 becomes 0.
	if (t < kFireplace || t > kForest)
		t = kFireplace;
	return str(kTypeNames[t]);
}

int AmbientSoundElement::stringToType(str name)
{
	for (int t = kFireplace; t <= kForest; ++t)
		if (name == str(kTypeNames[t]))
			return t;
	return kFireplace;
}

void AmbientSoundElement::readXML(OvGUI::XmlElement& xml)
{
	int x = 0;
	int y = 0;
	xml.queryIntAttribute("posx", x);
	xml.queryIntAttribute("posy", y);
	pos = OvGUI::Vector2d(x, y);
	// This default stands when the attribute is absent.
	str name("fireplace");
	xml.queryStringAttribute("type", name);
	type = stringToType(name);
}

void AmbientSoundElement::writeXML(OvGUI::XmlElement& xml)
{
	xml.setAttribute("posx", OvGUI::roundToInt(pos.x));
	xml.setAttribute("posy", OvGUI::roundToInt(pos.y));
	xml.setAttribute("type", typeToString(type));
}
