/*
 * Shows the player and the mission markers on a world map or, where a vector map covers the
 * player's place, on a city map. messageActivate resolves the player's level and position,
 * placePlayer picks the map from them, and rebuildMarkers makes the markers and pushes them apart;
 * this order matters, since markers take the chosen vector map and are pushed away from the
 * player's position. Each update then finds what the pointer is on, and draw and the mouse press
 * use that result. Marker and player positions are relative to the window, and mapState decides
 * which of the two sets of coordinates applies.
 */
#include "game/levels/debugoverlays.h"
#include "game/screens/gamemapwindow.h"

#include <algorithm>
#include <cmath>

#include "base/color.h"
#include "base/debug.h"
#include "base/rect.h"
#include "base/saturate.h"
#include "base/vec.h"
#include "game/characters/characterelement.h"
#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "game/objects/doorelement.h"
#include "game/screens/citypoint.h"
#include "game/screens/dialoglayout.h"
#include "game/story/mouseovertag.h"
#include "game/levels/options.h"
#include "game/screens/screenconventions.h"
#include "game/screens/vectormap.h"
#include "game/screens/vectormapicon.h"
#include "game/levels/worldmapposelement.h"
#include "game/session/gamewindow.h"
#include "game/screens/mapmissionmarker.h"
#include "game/story/missionmanager.h"
#include "game/story/missionmarker.h"
#include "game/story/scriptmanager.h"
#include "game/story/tutorialmanager.h"
#include "text/textgraphic.h"
#include "toolkit/pictures/chunkedimage.h"
#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/widgets/graphicbutton.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/input.h"
#include "toolkit/core/manager.h"
#include "toolkit/pictures/mousecursor.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/widgets/textbutton.h"
#include "toolkit/widgets/togglebuttongroup.h"
#include "toolkit/files/utils.h"

namespace {

constexpr int kMapWidth = 800;
constexpr int kMapHeight = 600;

// Whether a marker standing on the point (its picture's bottom centre, in window pixels)
// shows on the map's picture.
bool onPicture(OvGUI::Vector2d p)
{
	// The borders are excluded, so the position (0, 0), which levelToWorldMapPos returns for a
	// level it can't place, counts as off the picture.
	return p.x > 0 && p.x < kMapWidth && p.y > 0 && p.y < kMapHeight;
}

struct CitySpot {
	char const* key;
	int x, y;
};
// The towns and inns of the story on the world map.
constexpr CitySpot kCities[] = {
	{"tarbes", 312, 563},
	{"meung", 387, 313},
	{"larochelle", 261, 376},
	{"colombierrougeout_door", 299, 382},
	{"paris", 410, 253},
	{"stcloud", 377, 257},
	{"stgermain", 344, 247},
	{"pontoisehouseaout_door", 386, 220},
	{"ecudefrancehouseout_door", 375, 193},
	{"hersedorhouseout_door", 376, 159},
	{"stvaleryhouseout_door", 383, 122},
	{"chantilly", 429, 204},
	{"crevecoeur", 424, 168},
	{"amiens", 414, 139},
	{"calais", 398, 76},
	{"hersedorhousebout_door", 433, 104},
	{"bethune", 443, 80},
	{"armentieres", 465, 80},
	{"erquinghem", 472, 99},
	{"dover", 378, 62},
	{"london", 320, 39},
	{"windsor", 289, 41},
};

// Quadrants around a point, y growing downwards.
enum Quadrant { kUpperLeft, kUpperRight, kLowerLeft, kLowerRight, kQuadrants };
// Starting distance for a quadrant with no anchor yet. It has to exceed any real distance, because
// the choice of the nearest quadrant compares these values without looking at whether an anchor
// was found.
constexpr double kFarAway = 10000000.0;
// Anchors closer together than this across give no usable width.
constexpr double kMinAnchorWidth = 50.0;
constexpr double kFallbackAnchorWidth = 800.0;

// Hover: a marker this near always wins; the player's marker or a marker this near wins
// otherwise; the player's hover point and the markers' are raised.
constexpr double kSureHover = 10.0;
constexpr double kNearHover = 20.0;
// Stands for "no marker" in updateHover. It is far above both hover limits, so the player's marker
// wins the comparison when the list is empty.
constexpr double kNoMarker = 1000000.0;
constexpr double kPlayerHoverRise = 10.0;
constexpr int kHandCursor = 1;
// Two points closer than this are taken as lying on each other: the line between them gives no
// dependable direction to push along.
constexpr double kMinPush = 0.1;
constexpr double kPushSpread = 15.0;

constexpr int kTitleFont = 3;
constexpr int kSmallFont = 5;
constexpr unsigned kTitleBoxWidth = 500;
constexpr unsigned kTitleBoxHeight = 200;
constexpr int kTextRiseMarker = 40;
constexpr int kTextRisePlayer = 55;

// Builds one zoom button and hands it over to the group. The returned pointer doesn't own the
// button; the window keeps it to tell the two apart in itemSelected and to select one in
// setMapState.
OvGUI::GraphicButton* makeZoomButton(OvGUI::ToggleButtonGroup* group, char const* prefix,
	char const* tipKey, int x)
{
	auto button = std::make_unique<OvGUI::GraphicButton>();
	str const p(prefix);
	button->setGraphic(p + "_up", p + "_down", p + "_over", p + "_up");
	button->setTooltip(true, screens::text(tipKey));
	button->setAlign(OvGUI::Window::kAlignLeft, OvGUI::Window::kAlignTop);
	button->setPixAlPos(x, 0);
	button->setVisible(true);
	OvGUI::GraphicButton* raw = button.get();
	group->addButton(std::move(button));
	return raw;
}

} // namespace

GameMapWindow::GameMapWindow(GameWindow* gameWindow)
	: zoomGroup(std::make_unique<OvGUI::ToggleButtonGroup>()),
	  backButton(std::make_unique<OvGUI::TextButton>()),
	  gameWindow(gameWindow),
	  playerMarkerCell(OvGUI::ImageMaps::instance()->getCell("map_pointer_player")),
	  tag(std::make_unique<MouseOverTag>(nullptr))
{
	screens::setUpCentredWindow(this, "gamemap", kMapWidth, kMapHeight);
	screens::setPixelSprites(this, kMapWidth, kMapHeight);

	str const graphics = OvGUI::Pathnames::instance()->getGraphics();
	worldPicture = std::make_unique<OvGUI::ChunkedImage>(graphics, "bigmap");
	parchmentPicture = std::make_unique<OvGUI::ChunkedImage>(graphics, "map_parchment");

	tag->setBackOpacityMult(0.9f);
	tag->setVisible(true);

	zoomGroup->setUseVirtCoordPos(false, false);
	zoomGroup->setUseVirtCoordDim(false, false);
	zoomGroup->setPixAlPos(10, 3);
	zoomGroup->setAlign(kAlignLeft, kAlignBottom);
	zoomGroup->setPixSize(0, 0);
	zoomOutButton = makeZoomButton(zoomGroup.get(), "gui_map_zoomout", "worldzoomtip", 0);
	zoomInButton = makeZoomButton(zoomGroup.get(), "gui_map_zoomin", "cityzoomtip", 45);
	// The group starts with a size of 0 by 0 and is fitted here, after both buttons have been
	// added.
	zoomGroup->setFitSize();
	zoomGroup->setOpacity(1.0);
	zoomGroup->setListener(this);
	zoomGroup->setVisible(false);
	addWindow(zoomGroup.get());

	backButton->setText(screens::text("ok"));
	backButton->setTooltip(true, screens::text("backtogametip"));
	backButton->setUseVirtCoordPos(false, false);
	backButton->setUseVirtCoordDim(false, false);
	backButton->setPixAlPos(10, 5);
	backButton->setAlign(kAlignRight, kAlignBottom);
	backButton->setPixSize(70, 30);
	backButton->setListener(this);
	addWindow(backButton.get());

	for (CitySpot const& c : kCities)
		cityPoints.push_back(std::make_unique<CityPoint>(c.key, c.x, c.y));
}

GameMapWindow::~GameMapWindow()
{
	// Both widgets are owned by this object and would be deleted before the base window's
	// destructor runs, so they are detached first.
	removeWindow(zoomGroup.get());
	removeWindow(backButton.get());
}

// ---- world-map positions ----

OvGUI::Vector2d GameMapWindow::levelToWorldMapPos(OvGUI::Vector2d p, Level* level)
{
	// Converts a position in a level to one on the world map from nearby anchors, elements that
	// know their place on both. With an anchor in each quadrant around the point the four world
	// positions are blended; otherwise the nearest anchor's position is taken as it is. Without a
	// level, an element engine or any anchor the result is (0, 0).
	if (!level || !level->getElementEngine())
		return OvGUI::Vector2d(0, 0);
	std::vector<WorldMapPosElement*> candidates;
	level->getElementEngine()->findClosestWorldMapPosElements(p, candidates, kWorldMapAnchorReach);
	WorldMapPosElement* best[kQuadrants] = {};
	double bestDistance[kQuadrants] = {kFarAway, kFarAway, kFarAway, kFarAway};
	for (WorldMapPosElement* e : candidates) {
		OvGUI::Vector2d const at = e->getPos();
		// An anchor level with the point counts as right or below, so each anchor falls into
		// exactly one quadrant, and one lying exactly on the point goes to the lower right.
		bool const right = at.x >= p.x;
		bool const below = at.y >= p.y;
		int const q = below ? (right ? kLowerRight : kLowerLeft) : (right ? kUpperRight : kUpperLeft);
		double const d = OvGUI::distanceBetweenPoints(at, p);
		if (d < bestDistance[q]) {
			bestDistance[q] = d;
			best[q] = e;
		}
	}
	if (best[kUpperLeft] && best[kUpperRight] && best[kLowerLeft] && best[kLowerRight]) {
		OvGUI::Vector2d const ul = best[kUpperLeft]->getPos();
		double w = best[kUpperRight]->getPos().x - ul.x;
		// Written as a negated comparison, so that a width that is not a number takes the fallback
		// too. A width of exactly 50 is still used.
		if (!(w >= kMinAnchorWidth))
			w = kFallbackAnchorWidth;
		// Both fractions go by the width: the anchors are laid out on a square grid.
		double const tx = std::clamp((p.x - ul.x) / w, 0.0, 1.0);
		double const ty = std::clamp((p.y - ul.y) / w, 0.0, 1.0);
		// The weights add up to 1. With the upper-left anchor at x 100, the upper-right one at x
		// 300 and the point 50 to the right and 100 below the upper-left one, tx is 0.25 and ty
		// 0.5: the two right anchors weigh 0.125 each and the two left ones 0.375 each.
		return best[kLowerRight]->getWorldMapPos() * (tx * ty) +
			best[kLowerLeft]->getWorldMapPos() * ((1 - tx) * ty) +
			best[kUpperRight]->getWorldMapPos() * (tx * (1 - ty)) +
			best[kUpperLeft]->getWorldMapPos() * ((1 - tx) * (1 - ty));
	}
	// Finds the quadrant with the nearest anchor. The comparisons are strict, so of equal
	// distances the later quadrant in the enum wins. Empty quadrants still hold kFarAway; if all
	// four are empty, the lower right is left over and its null anchor gives (0, 0).
	double const* d = bestDistance;
	int q = kLowerRight;
	if (d[kUpperLeft] < d[kUpperRight] && d[kUpperLeft] < d[kLowerLeft] &&
		d[kUpperLeft] < d[kLowerRight])
		q = kUpperLeft;
	else if (d[kUpperRight] < d[kLowerLeft] && d[kUpperRight] < d[kLowerRight])
		q = kUpperRight;
	else if (d[kLowerLeft] < d[kLowerRight])
		q = kLowerLeft;
	return best[q] ? best[q]->getWorldMapPos() : OvGUI::Vector2d(0, 0);
}

// ---- state and maps ----

void GameMapWindow::goToGameWindow()
{
	if (OvGUI::Window* game = screens::findScreen("gamewindow")) {
		game->setAlwaysActive(true);
		game->setVisible(true);
	}
	setAlwaysActive(false);
	setVisible(false);
}

void GameMapWindow::setMapState(int state)
{
	// The state is stored before the tutorial check, which looks only at the markers of the
	// current map.
	mapState = state;
	if (state == kWorldMap)
		zoomGroup->setSelectedButton(zoomOutButton);
	else if (state == kCityMap)
		zoomGroup->setSelectedButton(zoomInButton);
	checkMultMarkerTutorial();
}

void GameMapWindow::readVectorMaps()
{
	// currentVectorMap points into vectorMaps and hoveredMarker into mapMarkers, so both are reset
	// before the lists are emptied. The markers go too, since they were built with a vector map
	// that is about to be deleted.
	currentVectorMap = nullptr;
	vectorMaps.clear();
	hoveredMarker = nullptr;
	mapMarkers.clear();
	OvGUI::Pathnames* paths = OvGUI::Pathnames::instance();
	str const folder = paths->getVectorMaps();
	std::vector<str> names;
	paths->getAllFilesInFolder(folder, names);
	str const extension(".xml");
	for (str const& name : names) {
		// The name has to be longer than the extension, so a file called just ".xml" is passed
		// over.
		if (name.length() <= extension.length() || !OvGUI::fileHasExtension(name, extension))
			continue;
		auto map = std::make_unique<VectorMap>(gameWindow);
		map->readXML(folder + name);
		vectorMaps.push_back(std::move(map));
	}
	// The maps are whatever the folder holds: none at all is told, since every city map of
	// the game is then missing.
	if (vectorMaps.empty())
		WriteDbgErrorOnce("Vector maps could not be read: %s*.xml: missing", folder.c_str());
}

void GameMapWindow::addMapMarker(std::unique_ptr<MapMissionMarker> marker)
{
	// The marker is added where it stands, without being pushed off its neighbours, and it stays
	// until the next activation or reading of the maps empties the list.
	mapMarkers.push_back(std::move(marker));
}

// ---- input ----

void GameMapWindow::buttonReleased(OvGUI::Button* b)
{
	if (b == backButton.get())
		goToGameWindow();
}

void GameMapWindow::itemSelected(OvGUI::Window* source, int index)
{
	if (source != zoomGroup.get())
		return;
	OvGUI::Button* b = zoomGroup->getButton(index);
	if (b == zoomOutButton)
		setMapState(kWorldMap);
	else if (b == zoomInButton)
		setMapState(kCityMap);
}

void GameMapWindow::messageCallback(OvGUI::OvEvent& e)
{
	if (screens::isKeyDown(e, OvGUI::Key::kM)) {
		TutorialManager* tutorials = TutorialManager::instance();
		// The key stands in for the back button: the tutorial is asked as if that button were
		// pressed and is told of its use afterwards. The event goes on to the base window whether
		// or not the map was closed.
		if (tutorials->allowButtonUse(backButton.get(), true)) {
			goToGameWindow();
			tutorials->buttonUsed(backButton.get());
		}
	}
	Window::messageCallback(e);
}

void GameMapWindow::messageMousePressed(int x, int y, int button)
{
	// Relies on the marker found by the last updateHover rather than on x and y, so a press acts
	// on the marker that is highlighted. Any mouse button will do.
	if (hoveredMarker && gameWindow && gameWindow->getMissionManager())
		gameWindow->getMissionManager()->setTargetMissionMarker(hoveredMarker->getMissionMarker());
	Window::messageMousePressed(x, y, button);
}

// ---- opening ----

void GameMapWindow::messageActivate()
{
	Window::messageActivate();
	// Cleared before the list, because it points at one of the markers deleted on the next line.
	// The list must be empty before placePlayer, whose calls to setMapState run the tutorial check
	// and would otherwise judge the markers of the previous opening.
	hoveredMarker = nullptr;
	mapMarkers.clear();
	if (gameWindow) {
		if (CharacterElement* player = gameWindow->getPlayerCharacter()) {
			Level* level = player->getLevel();
			OvGUI::Vector2d pos = player->getPos();
			// A player without a level may be inside a door, in which case the door's level and
			// position stand in.
			if (!level) {
				if (DoorElement* door = player->getInDoor()) {
					level = door->getLevel();
					pos = door->getPos();
				}
			}
			// A level with a parent map level is shown as one point on that parent. Only one step
			// up is taken, so a parent's own parent plays no part.
			if (level && level->getParentMapLevel()) {
				pos = level->getParentMapPos();
				level = level->getParentMapLevel();
			}
			placePlayer(level, pos);
		}
		rebuildMarkers();
	}
	// The checks made while the player was being placed saw an empty list; this one is the first
	// to see the new markers.
	checkMultMarkerTutorial();
}

void GameMapWindow::placePlayer(Level* level, OvGUI::Vector2d pos)
{
	// Starts from the world map with the zoom buttons hidden. They appear only if a vector map
	// holds the player, so without one the player can't switch to a city map with them.
	zoomGroup->setVisible(false);
	setMapState(kWorldMap);
	currentVectorMap = nullptr;
	if (level) {
		// The last map in the folder's order that holds the point wins.
		for (auto const& map : vectorMaps) {
			if (map->getLevel() != level || !map->posInMap(pos))
				continue;
			zoomGroup->setVisible(true);
			setMapState(kCityMap);
			currentVectorMap = map.get();
			cityTitle.reset();
			OvGUI::Font* font = OvGUI::Fonts::instance()->getFont(kTitleFont);
			str const fontName = font ? font->getFontName() : str();
			int const height = font ? font->getHeightPix() : 0;
			using M = OvGUI::Manager;
			cityTitle = TTextGraphic::Create(map->getDisplayName(), kTitleBoxWidth,
				kTitleBoxHeight, 0, fontName.c_str(), height > 0 ? unsigned(height) : 0u,
				TColor(M::titleColourR, M::titleColourG, M::titleColourB, M::titleColourA));
		}
	}
	// Worked out even when a city map was found, because the player can zoom out to the world map
	// later.
	playerWorldPos = levelToWorldMapPos(pos, level);
	if (currentVectorMap)
		playerCityPos = currentVectorMap->levelToMapPos(pos);
}

void GameMapWindow::rebuildMarkers()
{
	MissionManager* missions = gameWindow ? gameWindow->getMissionManager() : nullptr;
	if (!missions)
		return;
	std::vector<MissionMarker*> markers;
	missions->getMissionMarkers(markers);
	// Each new marker is first moved clear of the player and the markers already listed. The
	// second loop goes over the full list, so that earlier markers also give way to those added
	// after them. Both maps are handled apart, as a marker has its own position on each.
	for (MissionMarker* m : markers) {
		auto marker = std::make_unique<MapMissionMarker>(m, currentVectorMap);
		nudgeIfMarkerOverlap(marker.get(), false);
		nudgeIfMarkerOverlap(marker.get(), true);
		mapMarkers.push_back(std::move(marker));
	}
	for (auto const& marker : mapMarkers) {
		nudgeIfMarkerOverlap(marker.get(), false);
		nudgeIfMarkerOverlap(marker.get(), true);
	}
}

// Pushes one marker away from the player and from every other marker on the same map that is
// nearer than kNudgeDistance. Only the given marker moves, and its position is read afresh for
// each neighbour, so the pushes add up and a later one starts from where the earlier one left it.
void GameMapWindow::nudgeIfMarkerOverlap(MapMissionMarker* marker, bool cityMap)
{
	if (!marker)
		return;
	auto onMap = [cityMap](MapMissionMarker* m) {
		return cityMap ? m->getOnCityMap() : m->getOnWorldMap();
	};
	auto posOf = [cityMap](MapMissionMarker* m) {
		return cityMap ? m->getCityMapPos() : m->getWorldMapPos();
	};
	int const count = int(mapMarkers.size());
	// Index -1 stands for the player, who is not in the list; other is then null and the player's
	// own position is used. The player comes first, before the markers.
	for (int i = -1; i < count; ++i) {
		MapMissionMarker* other = i >= 0 ? mapMarkers[size_t(i)].get() : nullptr;
		if (other == marker)
			continue;
		if (!onMap(marker))
			continue;
		if (other && !onMap(other))
			continue;
		OvGUI::Vector2d const o = other ? posOf(other) : (cityMap ? playerCityPos : playerWorldPos);
		OvGUI::Vector2d const p = posOf(marker);
		double const d = OvGUI::distanceBetweenPoints(p, o);
		if (d >= kNudgeDistance)
			continue;
		OvGUI::Vector2d dir(1, 0);
		OvGUI::Vector2d const away = p - o;
		if (away.getR() >= kMinPush) {
			dir = away;
			dir.normalize();
		} else {
			bool found = false;
			// Looked up only when the obstacle is the player. For two markers on one spot it stays
			// null, and the direction is then drawn at random.
			CharacterElement* player =
				(!other && gameWindow) ? gameWindow->getPlayerCharacter() : nullptr;
			if (player) {
				// Places that coincide on the world map can lie well apart on the city map, so the
				// direction there is borrowed. If it is too short as well, or the marker isn't on
				// the city map, the mission marker is asked for a direction from the player.
				OvGUI::Vector2d const cityAway = marker->getCityMapPos() - playerCityPos;
				if (!cityMap && marker->getOnCityMap() && cityAway.getR() >= kMinPush) {
					// The way the marker lies from the player on the city map.
					dir = cityAway;
					dir.normalize();
					found = true;
				} else if (MissionMarker* m = marker->getMissionMarker()) {
					OvGUI::Vector2d best(0, 0);
					if (m->getBestDirectionFromCharacter(player, best)) {
						dir = best;
						found = true;
					}
				}
			}
			if (!found) {
				// Sideways, left or right, so that a pile of markers spreads into a row.
				double const centre = OvGUI::randomBool() ? 0.0 : 180.0;
				dir.setPolar(1.0, OvGUI::randomAngle(centre, kPushSpread));
			}
		}
		// Only the missing distance is added: a marker at distance d that is pushed straight away
		// from its neighbour ends up exactly kNudgeDistance from it.
		OvGUI::Vector2d const moved = p + dir * (kNudgeDistance - d);
		if (cityMap)
			marker->setCityMapPos(moved);
		else
			marker->setWorldMapPos(moved);
	}
}

void GameMapWindow::checkMultMarkerTutorial()
{
	ScriptManager* scripts = ScriptManager::instance();
	// Gives the variable a value the first time, so that the read on the next line finds one; a
	// value already there is kept.
	scripts->setLuaBooleanVariableIfNotExists("shownmultimarkertut", false);
	if (scripts->getLuaBooleanVariable("shownmultimarkertut"))
		return;
	bool qualifies = false;
	for (auto const& marker : mapMarkers) {
		MissionMarker* m = marker->getMissionMarker();
		if (!m)
			continue;
		// Only a marker the player sees explains anything: one whose level the world map
		// does not place stands at the picture's corner, out of sight.
		bool const shown = mapState == kWorldMap
			? marker->getOnWorldMap() && onPicture(marker->getWorldMapPos())
			: mapState == kCityMap ? marker->getOnCityMap() && onPicture(marker->getCityMapPos())
			                       : false;
		if (!shown || m->isTargetMission())
			continue;
		// A mission can have several markers. If another one of the same mission is the target,
		// the player has already chosen that mission, and this marker is no reason for the
		// tutorial.
		bool missionIsTarget = false;
		for (auto const& other : mapMarkers) {
			MissionMarker* o = other->getMissionMarker();
			if (other != marker && o && o->getMissionName() == m->getMissionName() &&
				o->isTargetMission())
				missionIsTarget = true;
		}
		if (!missionIsTarget)
			qualifies = true;
	}
	TutorialManager* tutorials = TutorialManager::instance();
	// The variable is set only together with the dialogue. If another tutorial dialogue is active,
	// nothing is recorded and the next change of map or activation tries again.
	if (qualifies && !tutorials->hasActiveTutorialDialogue()) {
		tutorials->setDialogueScript("multimarker", 0);
		scripts->setLuaBooleanVariable("shownmultimarkertut", true);
	}
}

// ---- frame update ----

bool GameMapWindow::pointerOnPlayerMarker(OvGUI::Vector2d p, OvGUI::Vector2d pointer)
{
	if (!playerMarkerCell || !playerMarkerCell->getImageMap())
		return false;
	playerMarkerCell->setCell();
	int const w = playerMarkerCell->getImageMap()->getCellWidth();
	int const h = playerMarkerCell->getImageMap()->getCellHeight();
	if (w <= 0 || h <= 0)
		return false;
	// The point is the bottom centre of the picture, and the edges count as inside. For a cell 30
	// wide and 40 high at (100, 200), x from 85 to 115 and y from 160 to 200 are on the marker.
	int const left = SaturateToInt32(p.x - w / 2);
	int const bottom = SaturateToInt32(p.y);
	return left <= pointer.x && pointer.x <= left + w && bottom - h <= pointer.y &&
		pointer.y <= bottom;
}

void GameMapWindow::updateHover(bool cityMap, OvGUI::Vector2d pointer)
{
	MapMissionMarker* nearest = nullptr;
	double nearestDistance = kNoMarker;
	for (auto const& marker : mapMarkers) {
		if (!(cityMap ? marker->getOnCityMap() : marker->getOnWorldMap()))
			continue;
		OvGUI::Vector2d const at =
			cityMap ? marker->getCityMapMouseoverPos() : marker->getWorldMapMouseoverPos();
		double const d = OvGUI::distanceBetweenPoints(at, pointer);
		// Equal distances go to the later marker. sortForDrawing leaves the list ordered from top
		// to bottom, so that is the one drawn over the other.
		if (d <= nearestDistance) {
			nearestDistance = d;
			nearest = marker.get();
		}
	}
	OvGUI::Vector2d const player = cityMap ? playerCityPos : playerWorldPos;
	hoveredMarker = nullptr;
	playerHovered = false;
	OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny();
	auto handCursor = [manager] {
		if (manager && manager->getMouseCursor())
			manager->getMouseCursor()->setCursorType(kHandCursor);
	};
	double const playerDistance = OvGUI::distanceBetweenPoints(
		player + OvGUI::Vector2d(0, -kPlayerHoverRise), pointer);
	// The order of the tests settles overlaps. A marker within 10 wins even if the player's point
	// is nearer; at 12 it loses to a player at 8, but wins if the player is at 12 too. The picture
	// test comes last, so that the outer parts of the player's marker react when nothing else is
	// near.
	if (nearest && nearestDistance <= kSureHover) {
		hoveredMarker = nearest;
		handCursor();
	} else if (playerDistance <= kNearHover && playerDistance < nearestDistance) {
		playerHovered = true;
	} else if (nearest && nearestDistance <= kNearHover) {
		hoveredMarker = nearest;
		handCursor();
	} else if (pointerOnPlayerMarker(player, pointer)) {
		playerHovered = true;
	}
}

void GameMapWindow::updateSelf()
{
	Window::updateSelf();
	OvGUI::Input* input = OvGUI::Input::instance();
	// The mouse position is turned into window coordinates, in which the markers and the player
	// are kept.
	OvGUI::Vector2d const pointer(input->getMouseX() - getPixPosX(), input->getMouseY() - getPixPosY());
	if (mapState == kWorldMap) {
		for (auto const& point : cityPoints)
			point->update(int(pointer.x), int(pointer.y));
		updateHover(false, pointer);
	} else if (mapState == kCityMap) {
		if (currentVectorMap)
			currentVectorMap->update(this);
		updateHover(true, pointer);
	}
	for (auto const& marker : mapMarkers)
		marker->update();
	if (OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny())
		manager->setFillBack(0, 0, 0);
}

// ---- drawing ----

std::vector<MapMissionMarker*> GameMapWindow::sortForDrawing(bool cityMap)
{
	// Stable: markers at one height keep their list order, frame after frame.
	std::stable_sort(mapMarkers.begin(), mapMarkers.end(),
		[cityMap](std::unique_ptr<MapMissionMarker> const& a,
			std::unique_ptr<MapMissionMarker> const& b) {
			// Smaller y comes first, so a marker further down the map is drawn later and covers
			// those behind it. The sort reorders mapMarkers itself, but hoveredMarker stays valid,
			// since the unique_ptrs move and the markers they own do not.
			return cityMap ? b->getCityMapPos().y > a->getCityMapPos().y
			               : b->getWorldMapPos().y > a->getWorldMapPos().y;
		});
	double const playerY = cityMap ? playerCityPos.y : playerWorldPos.y;
	// A null entry marks the player's turn in the drawing order, and the result holds exactly one.
	// With the player at y 200 and markers at 100, 200 and 300, it comes after the second: a
	// marker at the player's own height is drawn first and lies under the player's.
	std::vector<MapMissionMarker*> order;
	bool playerDone = false;
	for (auto const& marker : mapMarkers) {
		double const y = cityMap ? marker->getCityMapPos().y : marker->getWorldMapPos().y;
		if (!playerDone && y > playerY) {
			order.push_back(nullptr);
			playerDone = true;
		}
		order.push_back(marker.get());
	}
	if (!playerDone)
		order.push_back(nullptr);
	return order;
}

void GameMapWindow::drawPlayerMarker(OvGUI::Vector2d p)
{
	if (!playerMarkerCell || !playerMarkerCell->getImageMap())
		return;
	OvGUI::ImageMap* map = playerMarkerCell->getImageMap();
	playerMarkerCell->setCell();
	int const w = map->getCellWidth();
	int const h = map->getCellHeight();
	if (w <= 0 || h <= 0)
		return;
	// Hovering raises the red and green parts only, which makes the blue marker paler.
	float const c = playerHovered ? 0.65f : 0.35f;
	map->setNormalBlending();
	map->setBlitColour(c, c, 1.0f, 0.8f);
	// Moved left by half the width and up by the full height, so that the bottom centre of the
	// picture stands on the point, as pointerOnPlayerMarker assumes.
	map->blitAlphaRect(SaturateToInt32(getPixPosX() + p.x - w / 2),
		SaturateToInt32(getPixPosY() + p.y - h));
}

void GameMapWindow::drawMarkers(bool cityMap)
{
	for (MapMissionMarker* marker : sortForDrawing(cityMap)) {
		if (!marker)
			drawPlayerMarker(cityMap ? playerCityPos : playerWorldPos);
		else if (cityMap)
			marker->drawOnCityMap(this, marker == hoveredMarker);
		else
			marker->drawOnWorldMap(this, marker == hoveredMarker);
	}
}

void GameMapWindow::drawWorldLabel(str key, int x, int y)
{
	OvGUI::Font* font = OvGUI::Fonts::instance()->getFont(kTitleFont);
	if (!font)
		return;
	str const text = screens::text(key);
	using M = OvGUI::Manager;
	// The text is drawn twice: first a fainter copy two pixels to the right and down, then the
	// main one over it.
	font->setColour(M::textColourR, M::textColourG, M::textColourB, M::textColourA * 0.5);
	font->drawStringFromLeft(text, x + 2, y + 2);
	font->setColour(M::textShadowColourR, M::textShadowColourG, M::textShadowColourB,
		M::textShadowColourA * 0.9);
	font->drawStringFromLeft(text, x, y);
}

OvGUI::Vector2d GameMapWindow::placeMouseOverText(str text, OvGUI::Vector2d pos, bool forPlayer)
{
	OvGUI::Vector2d p = pos + OvGUI::Vector2d(getPixPosX(), getPixPosY()) +
		OvGUI::Vector2d(0, forPlayer ? -kTextRisePlayer : -kTextRiseMarker);
	// The text is set before the size is read, because the tag's width and height are needed for
	// this text and not for the one shown before.
	tag->setText(text);
	if (p.y <= 0)
		p.y = 0;
	// Kept on the screen: a tag that would start at the left edge or reach the right one is
	// moved inside (both tests use the first placement).
	double const w = tag->getWidth();
	int const left = OvGUI::roundToInt(p.x - w / 2);
	int const screenWidth = Options::instance()->getWidth();
	// Here p.x is the tag's centre. On a screen 1000 wide, a tag of width 100 centred at 30 would
	// start at -20 and moves to 50; one centred at 970 would end at 1020 and moves to 950. For a
	// tag wider than the screen the second test has the last word.
	if (left <= 0)
		p.x = w / 2;
	if (left + w >= screenWidth)
		p.x = screenWidth - w / 2;
	// The result is the middle of the tag's bottom edge, hence the added height.
	return OvGUI::Vector2d(p.x, p.y + tag->getHeight());
}

void GameMapWindow::drawMouseOverText(str text, OvGUI::Vector2d pos, bool forPlayer)
{
	tag->setDesiredScreenPos(placeMouseOverText(text, pos, forPlayer));
	tag->update();
	tag->draw(1.0f);
}

void GameMapWindow::drawHoverText(bool cityMap)
{
	// A hovered marker comes before the player, so at most one tag is drawn. A marker without a
	// mission marker shows none.
	if (hoveredMarker) {
		if (MissionMarker* m = hoveredMarker->getMissionMarker())
			drawMouseOverText(m->getDisplayName(),
				cityMap ? hoveredMarker->getCityMapPos() : hoveredMarker->getWorldMapPos(), false);
	} else if (playerHovered) {
		drawMouseOverText(screens::text("youarehere"), cityMap ? playerCityPos : playerWorldPos,
			true);
	}
}

void GameMapWindow::drawIconText()
{
	VectorMapIcon* icon = currentVectorMap ? currentVectorMap->getMouseOverIcon() : nullptr;
	OvGUI::Font* font = OvGUI::Fonts::instance()->getFont(kSmallFont);
	if (!icon || !font)
		return;
	using M = OvGUI::Manager;
	font->setColour(M::titleColourR, M::titleColourG, M::titleColourB,
		M::titleColourA * getOpacity());
	font->drawStringFromLeft(icon->getMouseOverText(), getPixPosX() + 22, getPixPosY() + 55);
	// What follows is a debugging aid: the icon's own position, drawn near the bottom of the
	// screen.
	if (!DebugOverlays::instance()->getShowPointerPos())
		return;
	OvGUI::Font* debugFont = OvGUI::Fonts::instance()->getFont(0);
	if (!debugFont)
		return;
	Options* options = Options::instance();
	OvGUI::Vector2d const at = icon->getPos();
	debugFont->setColour(0.5, 0.5, 0.5, 1.0);
	debugFont->drawStringCentered(str::getFormatted("%d, %d", OvGUI::roundToInt(at.x),
		OvGUI::roundToInt(at.y)), 0, options->getWidth(), options->getHeight() - 30);
}

void GameMapWindow::draw()
{
	if (!isVisible())
		return;
	int const x = getPixPosX();
	int const y = getPixPosY();
	if (mapState == kWorldMap) {
		if (worldPicture)
			worldPicture->blitAlphaRect(x, y);
		drawWorldLabel("france", x + 376, y + 408);
		drawWorldLabel("england", x + 10, y + 10);
		// The points are drawn under the markers and their names over them, which is why the list
		// is gone through twice. The hover text follows, so that nothing on the map hides it.
		for (auto const& point : cityPoints)
			point->drawPoint(this);
		drawMarkers(false);
		for (auto const& point : cityPoints)
			point->drawText(this);
		drawHoverText(false);
	} else if (mapState == kCityMap) {
		if (parchmentPicture)
			parchmentPicture->blitAlphaRect(x, y);
		// The state can be the city map without a vector map, so the parchment and the markers are
		// drawn either way.
		if (currentVectorMap) {
			currentVectorMap->draw(this, parchmentPicture.get());
			drawIconText();
		}
		if (cityTitle)
			cityTitle->Draw(TRect(x + 20, y + 20, x + 520, y + 520), 1.0f, 0, 1.0f);
		drawMarkers(true);
		drawHoverText(true);
	}
	// Comes last, so that the zoom and back buttons lie over the map.
	Window::draw();
}
