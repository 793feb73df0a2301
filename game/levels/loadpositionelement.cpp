/*
 * Draws a load position as a disc and carries its position through two XML attributes.
 */
#include "game/levels/loadpositionelement.h"

#include "toolkit/core/shapes.h"
#include "toolkit/files/utils.h"
#include "toolkit/core/window.h"
#include "toolkit/files/xmlelement.h"

void LoadPositionElement::draw(OvGUI::Window* window)
{
	if (!window)
		return;
	int cx = window->spriteToScreenX(pos.x);
	int cy = window->spriteToScreenY(pos.y);
	// Half the fixed width of 14, so 7; only the centre goes through the window's conversion.
	int radius = OvGUI::roundToInt(getWidth() * 0.5);
	OvGUI::Shapes* shapes = OvGUI::Shapes::instance();
	shapes->drawFillCircle(cx, cy, radius, 1.0, 0.2, 1.0, 1.0);
	shapes->drawCircleEdge(cx, cy, radius, 0.0, 0.0, 0.0, 1.0);
}

void LoadPositionElement::readXML(OvGUI::XmlElement& xml)
{
	int x = 0;
	int y = 0;
	xml.queryIntAttribute(str("posx"), x);
	xml.queryIntAttribute(str("posy"), y);
	pos = OvGUI::Vector2d(x, y);
}

void LoadPositionElement::writeXML(OvGUI::XmlElement& xml)
{
	// The reader takes ints, so a fraction is lost here: 10.6 comes back as 11.
	xml.setAttribute(str("posx"), OvGUI::roundToInt(pos.x));
	xml.setAttribute(str("posy"), OvGUI::roundToInt(pos.y));
}
