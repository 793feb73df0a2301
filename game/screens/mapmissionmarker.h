#pragma once

#include "toolkit/geometry/vector2d.h"

namespace OvGUI {
class ImageMapCellPair;
class Window;
} // namespace OvGUI

class MissionMarker;
class VectorMap;

// A mission marker as the map screen shows it: where its target sits on the world map and on
// the current city map (fixed when the screen opens, apart from the screen's nudging of
// overlapping markers), whether it lies on the city map at all, and the bob of the target
// marker. The map screen makes one per mission marker each time it opens and deletes them
// when it opens again, reloads its maps or goes.
class MapMissionMarker {
public:
	// A target this far outside the city map's area still shows on it, at its edge or beyond.
	static constexpr double kCityMapReach = 250.0;

	// The marker is not owned; cityMap is the city map the screen shows, or null.
	MapMissionMarker(MissionMarker* marker, VectorMap* cityMap);

	MissionMarker* getMissionMarker() const { return missionMarker; }
	bool getOnWorldMap() const { return onWorldMap; }
	bool getOnCityMap() const { return onCityMap; }
	OvGUI::Vector2d getWorldMapPos() const { return worldMapPos; }
	OvGUI::Vector2d getCityMapPos() const { return cityMapPos; }
	void setWorldMapPos(OvGUI::Vector2d p) { worldMapPos = p; }
	void setCityMapPos(OvGUI::Vector2d p) { cityMapPos = p; }
	// The points the pointer is measured against: 5 pixels above the positions.
	OvGUI::Vector2d getWorldMapMouseoverPos() const;
	OvGUI::Vector2d getCityMapMouseoverPos() const;
	double getBob() const { return bob; }

	// The bob, once a frame.
	void update();
	void drawOnWorldMap(OvGUI::Window* window, bool highlighted);
	void drawOnCityMap(OvGUI::Window* window, bool highlighted);

private:
	// The marker picture standing on the map point; nothing without a picture.
	void drawAt(OvGUI::Vector2d p, OvGUI::Window* window, bool highlighted);

	MissionMarker* missionMarker; // not owned
	OvGUI::ImageMapCellPair* markerCell = nullptr;      // not owned: the image maps'
	OvGUI::ImageMapCellPair* smallMarkerCell = nullptr; // not owned: the image maps'
	double bob = 0;
	bool bobRising = true;
	bool onWorldMap = true;
	bool onCityMap = false;
	OvGUI::Vector2d worldMapPos{0, 0};
	OvGUI::Vector2d cityMapPos{0, 0};
};
