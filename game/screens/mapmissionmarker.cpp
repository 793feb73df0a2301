/*
 * Places one mission marker on the world map and the city map and draws it there. The constructor
 * works out both positions once, so a later move of the mission marker is not followed. update
 * moves the bob offset, and both draw calls go through drawAt, which applies it.
 */
#include "game/screens/mapmissionmarker.h"

#include <cmath>

#include "base/saturate.h"
#include "game/levels/level.h"
#include "game/screens/gamemapwindow.h"
#include "game/screens/vectormap.h"
#include "game/story/missionmarker.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"
#include "toolkit/core/window.h"

namespace {

constexpr double kMouseoverRise = 5.0;
constexpr float kHighlighted[4] = {1.0f, 1.0f, 0.25f, 0.8f};
constexpr float kNormal[4] = {0.85f, 0.85f, 0.0f, 0.8f};

} // namespace

MapMissionMarker::MapMissionMarker(MissionMarker* marker, VectorMap* cityMap)
	: missionMarker(marker),
	  markerCell(OvGUI::ImageMaps::instance()->getCell("marker")),
	  smallMarkerCell(OvGUI::ImageMaps::instance()->getCell("marker_small"))
{
	if (!missionMarker)
		return;
	OvGUI::Vector2d pos(0, 0);
	Level* level = nullptr;
	missionMarker->getLevelPosForMap(pos, level);
	worldMapPos = GameMapWindow::levelToWorldMapPos(pos, level);
	onWorldMap = true;
	// A city position is worked out only when the city map shows the marker's own level.
	if (cityMap && level && cityMap->getLevel() == level) {
		cityMapPos = cityMap->levelToMapPos(pos);
		int const left = OvGUI::roundToInt(cityMap->getLevelAreaLeft() - kCityMapReach);
		int const right = OvGUI::roundToInt(cityMap->getLevelAreaRight() + kCityMapReach);
		int const top = OvGUI::roundToInt(cityMap->getLevelAreaTop() - kCityMapReach);
		int const bottom = OvGUI::roundToInt(cityMap->getLevelAreaBottom() + kCityMapReach);
		// The test uses the level position, not the map position, against the shown area widened
		// on each side. With a left edge of 100 and a reach of 10, x = 91 would count and x = 90
		// would not.
		onCityMap = left < pos.x && pos.x < right && top < pos.y && pos.y < bottom;
	}
}

OvGUI::Vector2d MapMissionMarker::getWorldMapMouseoverPos() const
{
	return worldMapPos + OvGUI::Vector2d(0, -kMouseoverRise);
}

OvGUI::Vector2d MapMissionMarker::getCityMapMouseoverPos() const
{
	return cityMapPos + OvGUI::Vector2d(0, -kMouseoverRise);
}

void MapMissionMarker::update()
{
	// A marker that is not the target is put back to rest, so its bobbing starts from 0 when it
	// becomes one.
	if (!missionMarker || !missionMarker->isTargetMission()) {
		bob = 0;
		bobRising = true;
		return;
	}
	double const dt = OvGUI::Timer::instance()->getDeltaT();
	if (bobRising) {
		bob += MissionMarker::kBobSpeed * dt;
		// Overshoot is cut off at the limit, so a long frame cannot carry the marker beyond its
		// range.
		if (bob >= MissionMarker::kBobTop) {
			bob = MissionMarker::kBobTop;
			bobRising = false;
		}
	} else {
		bob -= MissionMarker::kBobSpeed * dt;
		if (bob <= MissionMarker::kBobBottom) {
			bob = MissionMarker::kBobBottom;
			bobRising = true;
		}
	}
}

void MapMissionMarker::drawOnWorldMap(OvGUI::Window* window, bool highlighted)
{
	if (onWorldMap)
		drawAt(worldMapPos, window, highlighted);
}

void MapMissionMarker::drawOnCityMap(OvGUI::Window* window, bool highlighted)
{
	if (onCityMap)
		drawAt(cityMapPos, window, highlighted);
}

void MapMissionMarker::drawAt(OvGUI::Vector2d p, OvGUI::Window* window, bool highlighted)
{
	if (!window || !missionMarker)
		return;
	OvGUI::ImageMapCellPair* cell = missionMarker->getSmallMarker() ? smallMarkerCell : markerCell;
	if (!cell || !cell->getImageMap())
		return;
	OvGUI::ImageMap* map = cell->getImageMap();
	cell->setCell();
	int const w = map->getCellWidth();
	int const h = map->getCellHeight();
	if (w <= 0 || h <= 0)
		return;
	float const* c = highlighted ? kHighlighted : kNormal;
	map->setNormalBlending();
	map->setBlitColour(c[0], c[1], c[2], c[3]);
	// The point is where the bottom centre of the picture goes: a 20 by 30 cell at (100, 80) in a
	// window at (0, 0) is drawn from (90, 50). A growing bob moves it down the screen.
	int x = SaturateToInt32(p.x) + window->getPixPosX() - w / 2;
	int y = SaturateToInt32(p.y) + window->getPixPosY() - h;
	if (missionMarker->isTargetMission())
		y += OvGUI::roundToInt(bob);
	map->blitAlphaRect(x, y);
}
