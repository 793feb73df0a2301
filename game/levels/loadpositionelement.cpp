#include "game/levels/loadpositionelement.h"

#include <algorithm>

#include "base/saturate.h"
#include "toolkit/shapes.h"
#include "toolkit/utils.h"
#include "toolkit/window.h"
#include "toolkit/xmlelement.h"

int LoadPositionElement::getExtentX1()
{
	return SaturateToInt32(pos.x - getWidth() / 2);
}

int LoadPositionElement::getExtentX2()
{
	return SaturateToInt32(pos.x + getWidth() / 2);
}

int LoadPositionElement::getExtentY1()
{
	return SaturateToInt32(pos.y - getHeight() / 2);
}

int LoadPositionElement::getExtentY2()
{
	return SaturateToInt32(pos.y + getHeight() / 2);
}

double LoadPositionElement::getBiggerDim()
{
	return std::max(getWidth(), getHeight());
}

void LoadPositionElement::draw(OvGUI::Window* window)
{
	if (!window)
		return;
	int cx = window->spriteToScreenX(pos.x);
	int cy = window->spriteToScreenY(pos.y);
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
	xml.setAttribute(str("posx"), OvGUI::roundToInt(pos.x));
	xml.setAttribute(str("posy"), OvGUI::roundToInt(pos.y));
}
