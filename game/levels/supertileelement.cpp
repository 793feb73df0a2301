/*
 * Gives a tile its own height, tint, see-through flag and visibility group on top of the plain
 * tile's behaviour. Height and definition feed a cached local box, which the extent getters
 * combine with the position; the group name sets the starting visibility, which drawing and
 * collision then consult. Box and visibility are both worked out again after loading, since the
 * records hold only the values they come from.
 */
#include "game/levels/supertileelement.h"

#include "game/levels/tileelementdef.h"
#include "toolkit/files/binaryfile.h"
#include "toolkit/core/manager.h"
#include "toolkit/files/utils.h"
#include "toolkit/files/xmlelement.h"

#include <algorithm>
#include <cstdint>

SuperTileElement::SuperTileElement(TileElementDef* def) : TileElement(def) {}

SuperTileElement::~SuperTileElement() = default;

int SuperTileElement::getExtentX1()
{
	return extent(pos.x, localX1);
}

int SuperTileElement::getExtentX2()
{
	return extent(pos.x, localX2);
}

int SuperTileElement::getExtentY1()
{
	return extent(pos.y, localY1);
}

int SuperTileElement::getExtentY2()
{
	return extent(pos.y, localY2);
}

OvGUI::ConvexPolygons* SuperTileElement::getIntersectionPolys()
{
	return visible ? TileElement::getIntersectionPolys() : nullptr;
}

void SuperTileElement::drawTile(OvGUI::Window* w)
{
	// A hidden member is left out of the game only; editors and previews still show it.
	if (!visible) {
		// With no manager there is no game window to match, so the hidden tile is drawn.
		OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny();
		if (manager && w == manager->getGameWindow())
			return;
	}
	// Only the drawn position is raised: at y 100 with height 30 the picture goes to y 70, while
	// pos stays put.
	OvGUI::Vector2d raised(pos.x, pos.y - heightInLevel);
	if (overrideColour)
		def->draw(raised, w, r, g, b, a);
	else
		def->draw(raised, w);
}

void SuperTileElement::initToggleVisFromToggleVisName()
{
	// Runs after each load or change of name, so giving a shown tile a group name hides it again
	// until setToggleVisOn.
	visible = toggleVisName.length() == 0;
}

void SuperTileElement::setHeightInLevel(int h)
{
	heightInLevel = h;
	// The box is cached, so a new height shows in getExtentY1 only after this call.
	calcLocalExtent();
}

void SuperTileElement::setColour(float nr, float ng, float nb, float na)
{
	r = nr;
	g = ng;
	b = nb;
	a = na;
}

void SuperTileElement::getColour(float& outR, float& outG, float& outB, float& outA)
{
	outR = r;
	outG = g;
	outB = b;
	outA = a;
}

void SuperTileElement::setToggleVis(str name)
{
	toggleVisName = name;
	initToggleVisFromToggleVisName();
}

void SuperTileElement::calcLocalExtent()
{
	// Without a definition the previous box stays, at first the 10-unit margin around the
	// position.
	if (!def)
		return;
	localX1 = def->getLocalExtentX1();
	localX2 = def->getLocalExtentX2();
	// A damaged level may give a height near the ends of the int range: the raised top
	// saturates there rather than wrapping round below the tile.
	localY1 = int(std::clamp<int64_t>(int64_t(def->getLocalExtentY1()) - heightInLevel,
		INT32_MIN, INT32_MAX));
	// The bottom ignores the height, so a raised tile's box stretches rather than moves: top -40,
	// bottom 10 and height 30 give -70 to 10.
	localY2 = def->getLocalExtentY2();
}

void SuperTileElement::readXML(OvGUI::XmlElement& xml)
{
	TileElement::readXML(xml);
	xml.queryIntAttribute("heightinlevel", heightInLevel);
	xml.queryBoolAttribute("seethroughinter", seeThrough);
	xml.queryBoolAttribute("overridecolour", overrideColour);
	xml.queryFloatAttribute("r", r);
	xml.queryFloatAttribute("g", g);
	xml.queryFloatAttribute("b", b);
	xml.queryFloatAttribute("a", a);
	xml.queryStringAttribute("togglevis", toggleVisName);
	// Must follow the reads above: visibility depends on the group name, and the box on the
	// height.
	initToggleVisFromToggleVisName();
	calcLocalExtent();
}

void SuperTileElement::writeXML(OvGUI::XmlElement& xml)
{
	TileElement::writeXML(xml);
	xml.setAttribute("heightinlevel", heightInLevel);
	xml.setBoolAttribute("seethroughinter", seeThrough);
	xml.setBoolAttribute("overridecolour", overrideColour);
	xml.setFloatAttribute("r", r);
	xml.setFloatAttribute("g", g);
	xml.setFloatAttribute("b", b);
	xml.setFloatAttribute("a", a);
	xml.setAttribute("togglevis", toggleVisName);
}

void SuperTileElement::readBinary(OvGUI::BinaryFile& file, int version)
{
	// The fields carry no names, so their order and types must match writeBinary after its
	// definition name.
	TileElement::readBinary(file, version);
	heightInLevel = file.readInt();
	seeThrough = file.readBoolean();
	overrideColour = file.readBoolean();
	r = file.readFloat();
	g = file.readFloat();
	b = file.readFloat();
	a = file.readFloat();
	toggleVisName = file.readString();
	initToggleVisFromToggleVisName();
	calcLocalExtent();
}

void SuperTileElement::writeBinary(OvGUI::BinaryFile& file, int version)
{
	// The name goes before the base record because the layer needs it to pick the definition; def
	// must not be null here.
	file.writeString(def->getName());
	TileElement::writeBinary(file, version);
	file.writeInt(heightInLevel);
	file.writeBoolean(seeThrough);
	file.writeBoolean(overrideColour);
	file.writeFloat(r);
	file.writeFloat(g);
	file.writeFloat(b);
	file.writeFloat(a);
	file.writeString(toggleVisName);
}
