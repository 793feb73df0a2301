#pragma once

#include "game/session/gamescreens.h"
#include <memory>
#include <vector>

#include "base/str.h"
#include "game/screens/screenconventions.h"
#include "toolkit/core/listener.h"
#include "toolkit/geometry/vector2d.h"
#include "toolkit/core/window.h"

namespace OvGUI {
class ChunkedImage;
class GraphicButton;
class ImageMapCellPair;
class TextButton;
class ToggleButtonGroup;
} // namespace OvGUI

class CityPoint;
class GameWindow;
class Level;
class MapMissionMarker;
class MouseOverTag;
class TTextGraphic;
class VectorMap;

// The full-screen map ("gamemap"). The world map (state 0) is one painted picture of the
// country with its towns, the player's marker and a marker for every mission marker; the
// city map (state 1) is the vector map of the town the player stands in, over parchment, with
// the same markers. The game window opens it (M or its map button); M or the back button go
// back. Pointing at a marker names it; a click makes its mission the target. The zoom buttons
// switch between the two maps while a city map holds the player.
//
// Markers, positions and the chosen city map are worked out once per opening.
class GameMapWindow : public screens::ModalDialog<OvGUI::Window>, public OvGUI::Listener,
                      public MapScreen {
public:
	enum MapState { kWorldMap = 0, kCityMap = 1 };
	// A level point blends the world-map anchors found this far around it.
	static constexpr double kWorldMapAnchorReach = 1200.0;
	// Markers are pushed this far apart from each other and from the player's marker.
	static constexpr double kNudgeDistance = 5.0;

	// gameWindow may be null (a map with nothing to show).
	explicit GameMapWindow(GameWindow* gameWindow = nullptr);
	~GameMapWindow() override;

	// The world-map pixel of a point of the level: a blend of the nearest world-map anchors
	// of the level around it; (0, 0) without a level or an anchor near enough.
	static OvGUI::Vector2d levelToWorldMapPos(OvGUI::Vector2d pos, Level* level);

	// Back to the game, at once.
	void goToGameWindow();
	// Selects the matching zoom button, then checks the multi-marker tutorial.
	void setMapState(int state);
	int getMapState() const { return mapState; }
	// Drops the city maps and the map markers and reads every ".xml" file of the vector-maps
	// folder in the folder's order (a file that does not load still gives an empty map).
	void readVectorMaps() override;
	// Where the player stands, as the opening finds it (the level lifted onto its parent map
	// already): the world-map position, and the city map holding the point (the zoom buttons
	// then show and the city map is chosen), else the world map.
	void placePlayer(Level* level, OvGUI::Vector2d pos);
	// Moves one marker on one map (false: the world map) to 5 pixels from the player's
	// marker and from each other marker in turn.
	void nudgeIfMarkerOverlap(MapMissionMarker* marker, bool cityMap);

	GameWindow* getGameWindow() const { return gameWindow; }
	std::vector<std::unique_ptr<VectorMap>> const& getVectorMaps() const { return vectorMaps; }
	VectorMap* getCurrentVectorMap() const { return currentVectorMap; }
	std::vector<std::unique_ptr<MapMissionMarker>> const& getMapMarkers() const { return mapMarkers; }
	// For tests and tools: a marker added as the opening would add it (not nudged).
	void addMapMarker(std::unique_ptr<MapMissionMarker> marker);
	MapMissionMarker* getHoveredMarker() const { return hoveredMarker; }
	bool isPlayerHovered() const { return playerHovered; }
	OvGUI::Vector2d getPlayerWorldPos() const { return playerWorldPos; }
	OvGUI::Vector2d getPlayerCityPos() const { return playerCityPos; }
	void setPlayerWorldPos(OvGUI::Vector2d p) { playerWorldPos = p; }
	void setPlayerCityPos(OvGUI::Vector2d p) { playerCityPos = p; }
	std::vector<std::unique_ptr<CityPoint>> const& getCityPoints() const { return cityPoints; }
	OvGUI::ToggleButtonGroup* getZoomGroup() const { return zoomGroup.get(); }
	OvGUI::GraphicButton* getZoomOutButton() const { return zoomOutButton; }
	OvGUI::GraphicButton* getZoomInButton() const { return zoomInButton; }
	OvGUI::TextButton* getBackButton() const { return backButton.get(); }
	MouseOverTag* getTag() const { return tag.get(); }
	TTextGraphic* getCityTitle() const { return cityTitle.get(); }
	// The draw order of the markers on a map (sorted by y; equal y keep their list order),
	// with null standing for the player's marker. Sorts the marker list itself.
	std::vector<MapMissionMarker*> sortForDrawing(bool cityMap);

	// Where the tag of a mouse-over text at a map position (window pixels) is anchored on the
	// screen: 40 pixels above a marker, 55 above the player's, kept inside the screen.
	OvGUI::Vector2d placeMouseOverText(str text, OvGUI::Vector2d pos, bool forPlayer);

	void updateSelf() override;
	void draw() override;
	void messageMousePressed(int x, int y, int button) override;
	void messageActivate() override;
	void messageDeactivate() override {}
	void messageBecomeVisible() override {}
	void messageBecomeInvisible() override {}
	void messageCallback(OvGUI::OvEvent& e) override;
	void buttonReleased(OvGUI::Button* b) override;
	void itemSelected(OvGUI::Window* source, int index) override;

private:
	// The marker under the pointer, or the player's marker, on one map.
	void updateHover(bool cityMap, OvGUI::Vector2d pointer);
	// Whether the pointer (window pixels) lies on the player's marker at p.
	bool pointerOnPlayerMarker(OvGUI::Vector2d p, OvGUI::Vector2d pointer);
	void drawPlayerMarker(OvGUI::Vector2d p);
	void drawMarkers(bool cityMap);
	void drawWorldLabel(str key, int x, int y);
	void drawMouseOverText(str text, OvGUI::Vector2d pos, bool forPlayer);
	void drawHoverText(bool cityMap);
	// The pointed icon's text under the city title.
	void drawIconText();
	void rebuildMarkers();
	void checkMultMarkerTutorial();

	std::unique_ptr<OvGUI::ToggleButtonGroup> zoomGroup;
	OvGUI::GraphicButton* zoomOutButton = nullptr; // owned by the group
	OvGUI::GraphicButton* zoomInButton = nullptr;  // owned by the group
	std::unique_ptr<OvGUI::TextButton> backButton;
	GameWindow* gameWindow; // not owned
	OvGUI::ImageMapCellPair* playerMarkerCell = nullptr; // not owned: the image maps'
	std::unique_ptr<OvGUI::ChunkedImage> worldPicture;
	std::unique_ptr<OvGUI::ChunkedImage> parchmentPicture;
	std::unique_ptr<TTextGraphic> cityTitle;
	bool playerHovered = false;
	OvGUI::Vector2d playerWorldPos{0, 0};
	OvGUI::Vector2d playerCityPos{0, 0};
	std::vector<std::unique_ptr<MapMissionMarker>> mapMarkers;
	MapMissionMarker* hoveredMarker = nullptr; // one of mapMarkers
	std::unique_ptr<MouseOverTag> tag;
	int mapState = kWorldMap;
	std::vector<std::unique_ptr<CityPoint>> cityPoints;
	std::vector<std::unique_ptr<VectorMap>> vectorMaps;
	VectorMap* currentVectorMap = nullptr; // one of vectorMaps
};
