/*
 * Draws a world-map reference point as a disc and moves it to and from its record of four ints.
 * Reading and writing must keep the same field order, as the record carries no field names.
 */
#include "game/levels/worldmapposelement.h"

#include "base/saturate.h"
#include "toolkit/files/binaryfile.h"
#include "toolkit/core/shapes.h"
#include "toolkit/files/utils.h"
#include "toolkit/core/window.h"

namespace {

// Four ints.
constexpr int32_t kRecordBytes = 16;

} // namespace

void WorldMapPosElement::draw(OvGUI::Window* window)
{
	if (!window)
		return;
	int cx = window->spriteToScreenX(SaturateToInt32(pos.x));
	int cy = window->spriteToScreenY(SaturateToInt32(pos.y));
	// The width is the disc's diameter: 30 gives a radius of 15.
	int radius = OvGUI::roundToInt(getWidth() / 2);
	OvGUI::Shapes* shapes = OvGUI::Shapes::instance();
	shapes->drawFillCircle(cx, cy, radius, 0.5, 0.5, 1.0, 1.0);
	// Drawn after the fill, which would otherwise cover the rim's inner part.
	shapes->drawCircleEdge(cx, cy, radius, 0.0, 0.0, 0.0, 1.0);
}

void WorldMapPosElement::readBinary(OvGUI::BinaryFile& file, int)
{
	// Checked first, so a cut record changes nothing.
	if (file.isDamaged() || !file.countFits(1, kRecordBytes))
		return;
	int const x = file.readInt();
	int const y = file.readInt();
	int const mapX = file.readInt();
	int const mapY = file.readInt();
	pos = OvGUI::Vector2d(x, y);
	worldMapPos = OvGUI::Vector2d(mapX, mapY);
}

void WorldMapPosElement::writeBinary(OvGUI::BinaryFile& file, int)
{
	// Fractions are lost on saving: 12.6 comes back as 13.
	file.writeInt(OvGUI::roundToInt(pos.x));
	file.writeInt(OvGUI::roundToInt(pos.y));
	file.writeInt(OvGUI::roundToInt(worldMapPos.x));
	file.writeInt(OvGUI::roundToInt(worldMapPos.y));
}
