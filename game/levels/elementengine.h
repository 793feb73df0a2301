#pragma once

#include <list>
#include <memory>
#include <vector>

#include "toolkit/geometry/vector2d.h"

namespace OvGUI {
class BinaryFile;
class ConvexPolygon;
class ConvexPolygons;
class XmlElement;
class Window;
} // namespace OvGUI

class Element;
class GameSession;
class Layer;
class Level;
class Quadtree;
class WorldMapPosElement;

// The element world of one level: its layers in depth order (index 0 drawn first) and four
// more quadtrees for the special elements that live in no layer: path nodes, world-map
// positions, load positions and ambient sounds. The engine owns its layers and trees, and
// through them every element filed in it.
//
// Each frame (update) it sweeps out, every ten seconds, the elements that asked to be deleted,
// updates the elements of a 1024 x 768 work rectangle around the view, offers every pair of
// possibly touching elements there to the elements themselves, and only then lets the
// recorded elements react, so every test of a frame sees the positions from before any
// reaction. It answers the spatial questions of characters, pathfinding, pick-ups and the
// game window, and keeps the path-node graph linked when obstacles appear or vanish.
class ElementEngine {
public:
	// Seconds between delete sweeps; the timer starts far past it so that the first update
	// sweeps at once.
	static constexpr double kDeleteInterval = 10.0;
	static constexpr double kDeleteTimerStart = 1000.0;
	// Half the work rectangle around the centre of the view.
	static constexpr int kWorkHalfWidth = 512;
	static constexpr int kWorkHalfHeight = 384;
	// getElementsAt selectors of the extra trees (other values are layer indices).
	static constexpr int kNodeTree = -1;
	static constexpr int kWorldMapTree = -2;
	static constexpr int kLoadPositionTree = -3;
	static constexpr int kAmbientSoundTree = -4;

	// game is null for a level loaded outside a session; what needs a session is skipped.
	ElementEngine(OvGUI::Window* window, GameSession* game);
	ElementEngine(ElementEngine const&) = delete;
	ElementEngine& operator=(ElementEngine const&) = delete;
	// Destroys each layer (and every element in it), then the four extra trees.
	~ElementEngine();

	// The frame step; frozen is the session's freeze.
	void update(bool frozen);
	// The layers whose flag (one per index; missing flags count as false) is set, then the
	// developer overlays the cheat switches turn on.
	void draw(std::vector<bool>& visible);
	// Every layer, then the overlays.
	void draw();

	// Files e in the layer's tree of e's intersection type. False, filing nothing, for a
	// layer index that names no layer (with a debug line) or an intersection type other than
	// 0, 1, 2; the caller keeps e then.
	bool addElement(Element* e, int layer);
	// Takes e out of the layer's trees without destroying it (the caller owns it afterwards),
	// searching ever wider around its centre (attempts 0 to 9) for an element that moved
	// without being re-filed. False when it was not found or the index names no layer.
	bool removeElement(Element* e, int layer);
	// Elements of all layers (the extra trees are not counted).
	int getNumElements();

	// ---- layers ----
	// A new empty layer appended after the others (index getNumLayers() - 1); the engine
	// owns it. The level's XML reader makes the layers through this, in document order.
	Layer* addLayer();
	int getNumLayers() const { return static_cast<int>(layers.size()); }
	// Null for an index that names no layer.
	Layer* getLayer(int index) const;
	std::vector<std::unique_ptr<Layer>> const& getLayers() const { return layers; }

	// ---- the extra trees ----
	Quadtree* getNodeQuadtree() const { return nodeTree.get(); }
	Quadtree* getWorldMapPosQuadtree() const { return worldMapTree.get(); }
	Quadtree* getLoadPositionQuadtree() const { return loadPositionTree.get(); }
	Quadtree* getAmbientSoundQuadtree() const { return ambientSoundTree.get(); }

	OvGUI::Window* getWindow() const { return window; }
	GameSession* getGame() const { return game; }
	// The work rectangle of the last update (all 0 before the first).
	int getWorkX1() const { return workX1; }
	int getWorkY1() const { return workY1; }
	int getWorkX2() const { return workX2; }
	int getWorkY2() const { return workY2; }

	// While the game is frozen, characters (type 2) and vehicles (type 10) in the work
	// rectangle are not updated but handed to this hook, which keeps their pieces visible
	// (starts their standing animation when none shows). Their kinds install it; without one
	// they simply stand still.
	using FrozenPiecesHook = void (*)(Element* e);
	static void setFrozenPiecesHook(FrozenPiecesHook hook);

	// ---- queries ----
	// Whether poly placed at pos overlaps a static element of any layer.
	bool intersection(OvGUI::Vector2d pos, OvGUI::ConvexPolygon* poly);
	// Whether e's first intersection polygon placed at pos overlaps a static or moving element
	// of any layer other than e; false for an element without polygons.
	bool intersectsWithAnything(OvGUI::Vector2d pos, Element* e);
	// Whether poly can slide straight from `from` to `to` without touching a static element.
	// Moving elements never block a path.
	bool clearPathBetween(OvGUI::Vector2d from, OvGUI::Vector2d to, OvGUI::ConvexPolygon* poly);
	// The same for every polygon of the set; false at the first blocked one.
	bool clearPathBetween(OvGUI::Vector2d from, OvGUI::Vector2d to,
		OvGUI::ConvexPolygons* polys);
	// Whether the segment crosses a static or moving element not in ignore. Without
	// includeSeeThrough, outlines that block walking but not sight are skipped.
	bool intersectsLineWithAnything(double x1, double y1, double x2, double y2,
		bool includeSeeThrough, std::list<Element*>& ignore);
	// Whether the segment crosses a static element.
	bool intersectsLineWithStatic(double x1, double y1, double x2, double y2,
		bool includeSeeThrough);
	// The elements near p in one tree: which is kNodeTree .. kAmbientSoundTree or a layer
	// index (its trees none, static, moving). An index that names nothing finds nothing.
	void getElementsAt(OvGUI::Vector2d p, int which, double r, bool withinRadiusOnly,
		std::vector<Element*>& out);
	void getElementsAtAllLayers(OvGUI::Vector2d p, double r, bool withinRadiusOnly,
		std::vector<Element*>& out);
	// Mouse-over hits of every layer, in layer order.
	void getElementsWithPointInInnerMouseOver(OvGUI::Vector2d& p, std::list<Element*>& out);
	void getElementsWithPointInOuterMouseOver(OvGUI::Vector2d& p, std::list<Element*>& out);
	// The footstep sound under p: the first non-zero answer of the layers 5 down to 0 (layers
	// the level lacks are skipped; those above 5 are never asked); 0 for none.
	int getTileSoundTypeUnder(OvGUI::Vector2d p);
	// The load position nearest to p among those filed in nodes whose loose box meets the
	// square p +- r (so possibly further than r); the later one on equal distance. Null when
	// there is none.
	Element* findClosestLoadPosition(OvGUI::Vector2d p, double r);
	// The ambient sounds (world-map positions) within r of p, unsorted. The ambient sounds'
	// kind is theirs (LevelRecords): they are handed out as that kind.
	template <class AmbientSound>
	void findClosestAmbientSoundElements(OvGUI::Vector2d p, std::vector<AmbientSound*>& out,
		double r)
	{
		appendWithinRadius(ambientSoundTree.get(), p, r, out);
	}
	void findClosestWorldMapPosElements(OvGUI::Vector2d p,
		std::vector<WorldMapPosElement*>& out, double r);

	// ---- path nodes ----
	// Rebuilds the links of the path nodes around the rectangle, where obstacles appeared or
	// vanished. The nodes' kind installs the relinking (PathNodes); without it there is none.
	void relinkNodesInArea(double x1, double y1, double x2, double y2);
	using RelinkNodesHook = void (*)(ElementEngine& engine, double x1, double y1, double x2,
		double y2);
	static void setRelinkNodesHook(RelinkNodesHook hook);

	// ---- the level files ----
	// The engine's part of the level's XML file: a layer per "layer" child (layers are made
	// only here), then the children of the first "loadpositions" and "ambientsound".
	void readXML(OvGUI::XmlElement& el, Level* level);
	void writeXML(OvGUI::XmlElement& el);
	// The engine's part of the binary file after the version. False, with the file marked
	// damaged, when the stored layer count differs from the layers made from the XML file or a
	// record is damaged; nothing after that point is read.
	bool readBinary(bool editorMode, OvGUI::BinaryFile& f, int version, Level* level);
	void writeBinary(OvGUI::BinaryFile& f, int version);

	// ---- pruning emptied quadtree nodes (no engine needed) ----
	// From q up: while the node is empty and has a parent, the parent destroys it. Nothing for
	// a null node.
	static void removeEmptyQuadtree(Quadtree* q);
	// Prunes from every node of the list, which may name a node several times and name nodes
	// together with their ancestors. Empties the list.
	static void removeEmptyQuadtrees(std::list<Quadtree*>& touched);
	// Takes e out of the node it is filed in (nothing when none) and prunes from there; e is
	// left in no node.
	static void leaveQuadtree(Element* e);

private:
	void updateWorkRectangle();
	void sweepDeleteMes();
	void drawOverlays(std::vector<bool>& visible);
	bool layerIndexValid(int index, char const* operation) const;
	// The elements of the tree within r of p, handed out as T.
	template <class T>
	static void appendWithinRadius(Quadtree* tree, OvGUI::Vector2d p, double r,
		std::vector<T*>& out)
	{
		std::vector<Element*> found;
		getWithinRadius(tree, p, r, found);
		for (Element* e : found)
			out.push_back(static_cast<T*>(e));
	}
	static void getWithinRadius(Quadtree* tree, OvGUI::Vector2d p, double r,
		std::vector<Element*>& out);

	OvGUI::Window* window; // not owned
	GameSession* game;      // not owned; null outside a session
	int workX1 = 0, workY1 = 0, workX2 = 0, workY2 = 0;
	double deleteTimer = kDeleteTimerStart;
	std::vector<std::unique_ptr<Layer>> layers;
	std::unique_ptr<Quadtree> nodeTree;
	std::unique_ptr<Quadtree> worldMapTree;
	std::unique_ptr<Quadtree> loadPositionTree;
	std::unique_ptr<Quadtree> ambientSoundTree;
};
