#pragma once

#include <list>
#include <memory>
#include <vector>

#include "base/str.h"
#include "toolkit/geometry/vector2d.h"

namespace OvGUI {
class BinaryFile;
class ConvexPolygon;
class XmlElement;
class Window;
} // namespace OvGUI

class Element;
class GameSession;
class IntersectedElements;
class Level;
class Quadtree;
class TileGridNode;
class TileGridTree;
class ToggleVisElsManager;

// One depth slice of a level. Its elements live in three loose quadtrees, one per
// intersection type (0 none, 1 static, 2 moving), and the plain 40 x 40 floor tiles of an
// unsorted layer in a compact tile grid. Object layers draw sorted by draw point (things
// overlap by depth); floor layers draw unsorted, their grid tiles over the other elements.
// The layer answers the element engine's queries by asking its trees, always in the order
// none, static, moving.
//
// The layer owns its trees (and through them their elements) and its grid.
class Layer {
public:
	Layer(OvGUI::Window* window, GameSession* game);
	Layer(Layer const&) = delete;
	Layer& operator=(Layer const&) = delete;
	~Layer();

	// A new, empty grid root over -40960..40960; the caller owns it.
	TileGridNode* createTileGridRoot();

	// Files e in the tree of its intersection type; false, filing nothing, for any other type.
	bool addElement(Element* e);
	// Whether e stands within kWorldReach of the origin on both axes, the reach the level files
	// are written from. The readers drop elements placed outside it (a binary file is damaged
	// then): their extents would overflow the int arithmetic of the trees.
	static constexpr double kWorldReach = 10000000.0;
	static bool isInWorld(Element* e);
	// Asks the trees 0, 1, 2 in turn to take e out with the given widening attempt; the node
	// that lost it is appended to touched.
	bool removeElement(Element* e, std::list<Quadtree*>& touched, int attempt);
	// The delete sweep of the three trees over the rectangle.
	void removeDeleteMes(int x1, int y1, int x2, int y2, std::list<Quadtree*>& touched);
	// Elements of the three trees; tiles held by the grid are not counted.
	int getNumElements();
	// Every element of the three trees (not the grid's tiles), in the trees' order.
	void getAllElements(std::vector<Element*>& out);

	// Elements of the trees 0, 1, 2 whose extents overlap the rectangle strictly, in visiting
	// order; grid tiles are not included.
	void getUnsortedElements(int x1, int y1, int x2, int y2, std::vector<Element*>& out);
	// The same, sorted by draw point (unstable: equal draw points come out in any order).
	void getSortedElements(int x1, int y1, int x2, int y2, std::vector<Element*>& out);

	// Draws the rectangle of the level (the view's sprite rectangle): unsorted, the trees
	// 0, 1, 2 and then the grid; sorted, the elements in draw-point order and no grid.
	void draw(int x1, int y1, int x2, int y2);
	// The same, leaving out the grid's tiles that the grids above (drawn later) hide.
	void draw(int x1, int y1, int x2, int y2, std::vector<TileGridTree*> const& gridsAbove);
	// The node outlines of the three trees (developer overlay).
	void drawGrid(int x1, int y1, int x2, int y2);

	void getElementsAt(OvGUI::Vector2d p, double r, bool withinRadiusOnly,
		std::vector<Element*>& out);
	void getElementsWithPointInInnerMouseOver(OvGUI::Vector2d& p, std::list<Element*>& out);
	void getElementsWithPointInOuterMouseOver(OvGUI::Vector2d& p, std::list<Element*>& out);
	// The grid's footstep sound under the point, else that of the tiles of tree 0; 0 for none.
	int getTileSoundTypeUnder(int x, int y);

	// Candidate collision pairs inside the layer: moving with moving, then moving with static.
	void getIntersections(int x1, int y1, int x2, int y2, std::list<IntersectedElements*>& out);
	// Candidate pairs between this layer and other: this moving with other's moving, this
	// moving with other's static, other's moving with this static.
	void getIntersections(Layer* other, int x1, int y1, int x2, int y2,
		std::list<IntersectedElements*>& out);

	// Whether poly (already placed; its box min x, max x, min y, max y) overlaps a static
	// element (testStatic) or, when none does, a moving one (testMoving), other than exclude.
	bool intersects(OvGUI::ConvexPolygon* poly, double minX, double maxX, double minY,
		double maxY, bool testStatic, bool testMoving, Element* exclude);
	// Whether the segment crosses a static element or, when none, a moving one. The box is
	// truncated toward zero for the tree walk.
	bool intersectsLine(double x1, double y1, double x2, double y2, double minX, double minY,
		double maxX, double maxY, bool includeSeeThrough, std::list<Element*>& ignore);
	// The same over the static elements only.
	bool intersectsLineStatic(double x1, double y1, double x2, double y2, double minX,
		double minY, double maxX, double maxY, bool includeSeeThrough,
		std::list<Element*>& ignore);

	// ---- the level files ----
	// The layer's XML record: its name, sorted-draw flag, entities and the children of the
	// registered kinds (LevelRecords: doors, chairs). Children whose definition is unknown are
	// skipped; other kinds live in the binary file.
	void readXML(OvGUI::XmlElement& el, Level* level);
	void writeXML(OvGUI::XmlElement& el);
	// The layer's binary record: super tiles, the sections of wave makers and click objects
	// (LevelRecords), the tile-definition table, free tiles and the tile grid. In editor mode the grid is dissolved into tile
	// elements. False when the file is damaged.
	bool readBinary(bool editorMode, OvGUI::BinaryFile& f, int version, Level* level);
	void writeBinary(OvGUI::BinaryFile& f, int version);
	// Files an element a reader made: false, filing nothing, for one placed outside the world
	// (isInWorld), which the XML reader skips with a warning and the binary reader takes as
	// damage to the file.
	bool addReadElement(Element* e);
	bool addReadElement(Element* e, OvGUI::BinaryFile& f);
	// The session's visibility groups, which the readers fill; null outside a session.
	ToggleVisElsManager* getVisibilityGroups() const;

	// ---- what the level files read and write ----
	str getName() const { return name; }
	void setName(str n) { name = n; }
	bool getSortedDraw() const { return sortedDraw; }
	void setSortedDraw(bool sorted) { sortedDraw = sorted; }
	// The tree of an intersection type (0, 1, 2); null for any other index.
	Quadtree* getQuadtree(int intersectionType) const;
	// Whether root is one of the layer's three trees.
	bool holdsTree(Quadtree const* root) const;
	TileGridNode* getTileGrid() const { return tileGrid.get(); }
	// Takes grid as the layer's grid, destroying the one it had; null leaves the layer with a
	// fresh empty grid.
	void setTileGrid(TileGridNode* grid);
	OvGUI::Window* getWindow() const { return window; }
	GameSession* getGame() const { return game; }

private:
	static constexpr int kTrees = 3;

	OvGUI::Window* window; // not owned
	GameSession* game;      // not owned; null outside a session
	str name;
	std::unique_ptr<Quadtree> trees[kTrees];
	std::unique_ptr<TileGridNode> tileGrid;
	bool sortedDraw = true;
};
