#pragma once

#include <list>
#include <memory>

#include "base/str.h"
#include "toolkit/geometry/vector2d.h"

namespace OvGUI {
class ChunkedImage;
class Window;
} // namespace OvGUI

class GameWindow;
class Level;
class VectorMapCurve;
class VectorMapIcon;

// The city map of one area of one level: streets, rivers and walls as thick coloured curves
// and buildings, trees and signs as icons, all in the level's own coordinates, fitted into
// the 800 x 600 map window keeping the area's proportions. One XML file of the vector-maps
// folder each; the map window reads them all at the start of a session and picks the one
// whose area holds the player.
//
// File layout (plain XML, the root's name is not checked; a value that cannot be read keeps
// the default):
//   root   displayname (string-table key), level (level file name), scale (1.0),
//          levelarealeft/right/top/bottom (level units), clipx1/clipy1/clipx2/clipy2 (level
//          units; a clip rectangle only when all four are given)
//   icon   image (image-map cell), x, y (centre), mouseovertext (string-table key; empty: the
//          icon cannot be pointed at), width (int, level units, 100), angle (degrees), r g b a,
//          togglevis (a visibility group of the levels, as their "togglevis": the icon shows
//          only while the story shows the group; empty: always)
//   curve  thickness (level units), r g b a (default 0 0 0 1); every child is a point:
//          x, y, fade (alpha factor, 1.0), thickness (replaces the curve's at that point)
// Other elements are ignored.
//
// A map whose file does not load, whose level is not loaded, or whose area is empty or not
// finite has no place in the world: it contains no point, so the map window never picks it.
class VectorMap {
public:
	// The largest map the window shows.
	static constexpr double kMapAreaWidth = 800.0;
	static constexpr double kMapAreaHeight = 600.0;

	// game resolves the level name; it may be null (no level then).
	explicit VectorMap(GameWindow* game);
	~VectorMap();
	VectorMap(VectorMap const&) = delete;
	VectorMap& operator=(VectorMap const&) = delete;

	// Reads the file and fits the area into the window; false when the file did not load
	// (the map then keeps its defaults).
	bool readXML(str path);

	str getDisplayName() const { return displayName; }
	Level* getLevel() const { return level; }
	// For levels made in memory (tools and tests); a read map finds its level by name.
	void setLevel(Level* l) { level = l; }
	double getLevelAreaLeft() const { return left; }
	double getLevelAreaRight() const { return right; }
	double getLevelAreaTop() const { return top; }
	double getLevelAreaBottom() const { return bottom; }
	double getMapWidth() const { return mapWidth; }
	double getMapHeight() const { return mapHeight; }
	double getMapOffsetX() const { return mapOffsetX; }
	double getMapOffsetY() const { return mapOffsetY; }
	double getScale() const { return scale; }
	bool getHasClip() const { return hasClip; }
	VectorMapIcon* getMouseOverIcon() const { return mouseOverIcon; }
	std::list<std::unique_ptr<VectorMapIcon>> const& getIcons() const { return icons; }
	std::list<std::unique_ptr<VectorMapCurve>> const& getCurves() const { return curves; }

	// Whether the area has a width and a height (finite and above 0).
	bool hasArea() const;
	// Inside the area, edges included; never for a map without an area.
	bool posInMap(OvGUI::Vector2d p) const;
	// Whether the session shows the levels' visibility group of that name (never without a
	// session, or for a group no level has).
	bool isGroupShown(str const& group) const;
	// Window pixels of a level point, rounded to whole pixels.
	OvGUI::Vector2d levelToMapPos(OvGUI::Vector2d p) const;
	// The level point of a window pixel (the pixel rounded first).
	OvGUI::Vector2d mapToLevelPos(OvGUI::Vector2d m) const;
	double levelToMapWidth(double w) const;

	// Icon hover, each frame of the city map.
	void update(OvGUI::Window* window);
	// The curves clipped to the map, a half-transparent layer of parchment over them, then
	// the icons.
	void draw(OvGUI::Window* window, OvGUI::ChunkedImage* parchment);

private:
	void computeFitting();

	GameWindow* game; // not owned
	str displayName;
	VectorMapIcon* mouseOverIcon = nullptr; // one of icons
	std::list<std::unique_ptr<VectorMapIcon>> icons;
	std::list<std::unique_ptr<VectorMapCurve>> curves;
	Level* level = nullptr; // not owned
	double scale = 1.0;
	double left = 0, right = 0, top = 0, bottom = 0;
	double areaWidth = 1.0, areaHeight = 1.0;
	double mapWidth = 1.0, mapHeight = 1.0;
	double mapOffsetX = 0, mapOffsetY = 0;
	bool hasClip = false;
	double clipX1 = 0, clipY1 = 0, clipX2 = 0, clipY2 = 0;
};
