/*
 * Places a shared tile definition in level space: nearly every question about size, outline, sound
 * or picture goes to the definition, and local values are shifted by the tile's position. The
 * definition pointer is used without a null check, so it must be set at construction and outlive
 * the tile. Extents are whole numbers for the collision and culling side, while the sound bounds
 * stay fractional until a point is tested. Loading and saving handle the position only, plus the
 * definition's name in XML.
 */
#include "game/levels/debugoverlays.h"
#include "game/levels/tileelement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "game/levels/sessionview.h"
#include "game/levels/tileelementdef.h"
#include "toolkit/files/binaryfile.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/files/utils.h"
#include "toolkit/files/xmlelement.h"

TileElement::TileElement(TileElementDef* def) : def(def), pos(0, 0) {}

TileElement::~TileElement() = default;

int TileElement::truncate(double v)
{
	return v >= 0 ? OvGUI::roundDownToInt(v) : OvGUI::roundUpToInt(v);
}

double TileElement::getWidth()
{
	return def->getWidth();
}

double TileElement::getHeight()
{
	return def->getHeight();
}

int TileElement::extent(double v, int local)
{
	// The addition is done in 64 bits because a saturated position plus a local extent can leave
	// the int range. Dropping the fraction goes toward zero on both sides: 100.7 with local -20
	// gives 80, and -100.7 with local -20 gives -120.
	int64_t const sum = int64_t(truncate(v)) + local;
	return int(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(),
		std::numeric_limits<int>::max()));
}

int TileElement::getExtentX1()
{
	return extent(pos.x, def->getLocalExtentX1());
}

int TileElement::getExtentX2()
{
	return extent(pos.x, def->getLocalExtentX2());
}

int TileElement::getExtentY1()
{
	return extent(pos.y, def->getLocalExtentY1());
}

int TileElement::getExtentY2()
{
	return extent(pos.y, def->getLocalExtentY2());
}

double TileElement::getBiggerDim()
{
	return def->getBiggerDim();
}

int TileElement::getIntersectionType()
{
	return def->getIntersectionType();
}

void TileElement::intersectAndAddToList(Element* other, std::list<IntersectedElements*>& out)
{
	handPairToMover(other, out);
}

OvGUI::ConvexPolygons* TileElement::getIntersectionPolys()
{
	return def->getIntersectionPolys();
}

bool TileElement::hasSeeThroughIntersection()
{
	return def->hasSeeThroughIntersection();
}

double TileElement::getDiameter()
{
	return def->getDiameter();
}

double TileElement::getRadius()
{
	return def->getRadius();
}

double TileElement::getDrawPointY()
{
	// The definition holds an offset, so the sum is a level coordinate: a tile at y 100 whose draw
	// point is 20 sorts at 120.
	return pos.y + def->getDrawPointY();
}

void TileElement::draw(OvGUI::Window* w)
{
	drawTile(w);
	DebugOverlays* overlays = DebugOverlays::instance();
	// The outline goes to the session's overlay, drawn over the whole level, so that the
	// elements drawn after the tile do not hide it.
	if (overlays->getShowCollisionInfo())
		if (SessionView* view = SessionView::get())
			view->addDebugOutline(def->getIntersectionPolys(), getPos());
	// Unlike the outline, these rectangles are drawn at once, after the picture, so elements drawn
	// later can cover them.
	if (overlays->getShowSoundTileInfo())
		def->drawSoundTileInter(getPos(), w);
}

void TileElement::drawTile(OvGUI::Window* w)
{
	def->draw(getPos(), w);
}

bool TileElement::getSoundTypeInter1()
{
	return def->getSoundTypeInter1();
}

bool TileElement::getSoundTypeInter2()
{
	return def->getSoundTypeInter2();
}

double TileElement::getSoundTypeInter1ExtentX1()
{
	return def->getSoundTypeInter1LocalExtentX1() + pos.x;
}

double TileElement::getSoundTypeInter1ExtentX2()
{
	return def->getSoundTypeInter1LocalExtentX2() + pos.x;
}

double TileElement::getSoundTypeInter1ExtentY1()
{
	return def->getSoundTypeInter1LocalExtentY1() + pos.y;
}

double TileElement::getSoundTypeInter1ExtentY2()
{
	return def->getSoundTypeInter1LocalExtentY2() + pos.y;
}

double TileElement::getSoundTypeInter2ExtentX1()
{
	return def->getSoundTypeInter2LocalExtentX1() + pos.x;
}

double TileElement::getSoundTypeInter2ExtentX2()
{
	return def->getSoundTypeInter2LocalExtentX2() + pos.x;
}

double TileElement::getSoundTypeInter2ExtentY1()
{
	return def->getSoundTypeInter2LocalExtentY1() + pos.y;
}

double TileElement::getSoundTypeInter2ExtentY2()
{
	return def->getSoundTypeInter2LocalExtentY2() + pos.y;
}

bool TileElement::soundTypeIntersect(int x, int y)
{
	using OvGUI::roundToInt;
	// Each bound is rounded after the position is added, and both ends count as inside. A 40 wide
	// area on a tile at x 100 therefore accepts 80 to 120, and a neighbour at 140 accepts 120 as
	// well.
	if (getSoundTypeInter1() && roundToInt(getSoundTypeInter1ExtentX1()) <= x &&
	    x <= roundToInt(getSoundTypeInter1ExtentX2()) &&
	    roundToInt(getSoundTypeInter1ExtentY1()) <= y &&
	    y <= roundToInt(getSoundTypeInter1ExtentY2()))
		return true;
	return getSoundTypeInter2() && roundToInt(getSoundTypeInter2ExtentX1()) <= x &&
	       x <= roundToInt(getSoundTypeInter2ExtentX2()) &&
	       roundToInt(getSoundTypeInter2ExtentY1()) <= y &&
	       y <= roundToInt(getSoundTypeInter2ExtentY2());
}

bool TileElement::isGridAligned40by40NoCollide()
{
	if (getTileType() != kPlainTile)
		return false;
	// In 64 bits: the absolute value of the most negative int does not fit an int.
	int64_t const rx = OvGUI::roundToInt(pos.x), ry = OvGUI::roundToInt(pos.y);
	// Subtracting 20 turns the lattice into multiples of 40, and the absolute value serves both
	// directions: x -20 gives 40 and passes, x 30 gives 10 and fails. A grid cell stores no
	// position, so a tile off the lattice would come back somewhere else.
	if (std::llabs(rx - 20) % 40 != 0 || std::llabs(ry - 20) % 40 != 0)
		return false;
	if (std::fabs(getWidth() - 40) >= 0.0001 || std::fabs(getHeight() - 40) >= 0.0001)
		return false;
	// For this class the angle is 0 even when the definition turns its picture, so only a derived
	// class that overrides getAngle can fail here.
	if (std::fabs(getAngle()) >= 0.0001)
		return false;
	return def->getIntersectionType() == 0;
}

void TileElement::readXML(OvGUI::XmlElement& xml)
{
	int x = 0, y = 0;
	xml.queryIntAttribute("posx", x);
	// Both coordinates start at 0, so a missing attribute places the tile on that axis's origin.
	xml.queryIntAttribute("posy", y);
	setPos(OvGUI::Vector2d(x, y));
}

void TileElement::writeXML(OvGUI::XmlElement& xml)
{
	xml.setAttribute("tileelementdef", def->getName());
	// The fraction is lost on saving: a tile at 100.4 is loaded again at 100.
	xml.setAttribute("posx", OvGUI::roundToInt(pos.x));
	xml.setAttribute("posy", OvGUI::roundToInt(pos.y));
}

void TileElement::readBinary(OvGUI::BinaryFile& file, int)
{
	// x comes before y, as writeBinary puts them; the record has no field names, so both methods
	// must change together. The version argument is not used by either.
	int x = file.readInt();
	int y = file.readInt();
	setPos(OvGUI::Vector2d(x, y));
}

void TileElement::writeBinary(OvGUI::BinaryFile& file, int)
{
	file.writeInt(OvGUI::roundToInt(pos.x));
	file.writeInt(OvGUI::roundToInt(pos.y));
}

void TileElement::drawHighlight(OvGUI::Window* w)
{
	def->drawHighlight(getPos(), w);
}
