#pragma once

#include "game/levels/markerelement.h"

namespace OvGUI {
class BinaryFile;
}

// A point of a level tied to the world-map pixel that shows it. The map window blends the
// nearest of these around a level point to place markers on the painted world map. It lives
// in its element engine's own world-map store (never in a layer), takes part in no collision
// and is drawn only as a debug marker.
//
// Binary record in the level's binary file (the engine writes the count before the records):
//   int x, int y           the level position, each rounded to the nearest int
//   int mapx, int mapy     the world-map pixel, each rounded
// The version is passed along and not used. A record cut short leaves the element as it was
// and the file damaged.
class WorldMapPosElement : public MarkerElement {
public:
	WorldMapPosElement() = default;
	~WorldMapPosElement() override = default;

	int getElementType() override { return kElementWorldMapPos; }
	// A light blue disc with a black rim at the position (the engine draws the store only
	// while its debug switch is on).
	void draw(OvGUI::Window* window) override;

	OvGUI::Vector2d getWorldMapPos() { return worldMapPos; }
	void setWorldMapPos(OvGUI::Vector2d p) { worldMapPos = p; }
	void readBinary(OvGUI::BinaryFile& file, int version);
	void writeBinary(OvGUI::BinaryFile& file, int version);

private:
	OvGUI::Vector2d worldMapPos{0, 0};
};
