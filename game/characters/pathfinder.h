#pragma once

#include <array>
#include <memory>
#include <vector>

#include "toolkit/geometry/vector2d.h"

class Element;
class ElementEngine;
class NodeElement;

namespace OvGUI {
class ConvexPolygons;
class Window;
}

// Finds a way for one walker from a start point to an end point across a level, then hands
// out, frame by frame, the next point to walk to. Near, clear ends are walked straight; medium
// distances are searched over the ordinary links of the path nodes; long ones over the macro
// graph, whose legs are filled in with node searches as the walker goes. Straight lines are
// tested with the walker's own collision shape. Where the nodes fall short (no node in a
// straight line from the walker or from the end, a node search that fails, a gap their links
// miss), the way comes from the ground itself (GroundSearch): its points are walked as the
// nodes are.
//
// The search marks live on the nodes themselves, so one search at a time runs over a level;
// every search clears the open and closed marks again before it returns. A pathfinder serves
// one destination: its users make a new one for each.
class Pathfinder {
public:
	// Expansions after which a search gives up.
	static constexpr int kMaxExpansions = 1000;
	// Frames of tile-collision memory.
	static constexpr int kCollisionFrames = 10;

	// quality: 0 for the player and horses (shortcuts checked every frame, no end smoothing),
	// 1 for other characters (shortcuts every 0.2 to 0.5 s), 2 for the breadcrumb trail
	// (never, smoothing on).
	Pathfinder(ElementEngine* engine, int quality);
	// A new pathfinder over the engine, of the installed factory's making when there is one;
	// the caller owns it. Tests hand out pathfinders of their own through the factory (null:
	// the node pathfinder).
	static Pathfinder* create(ElementEngine* engine, int quality);
	using Factory = Pathfinder* (*)(ElementEngine* engine, int quality);
	static void setFactory(Factory factory);
	Pathfinder(Pathfinder const&) = delete;
	Pathfinder& operator=(Pathfinder const&) = delete;

	// Picks the candidate closest to p (the first of equals), removes it and returns it; null
	// when there is none.
	virtual Element* removeClosestElement(OvGUI::Vector2d p, std::vector<Element*>& candidates);
	// Drops the first route node when the walker's shape gets past it in a straight line, and
	// the last one likewise from the end; only for qualities other than 0.
	virtual void smoothOutBeginAndEnd(OvGUI::ConvexPolygons* shape);
	// Passes the first route node (planning the next macro leg when one is due) and returns
	// the new first node, or null.
	virtual NodeElement* incrementNode(bool skipNext, bool keepAhead,
		OvGUI::ConvexPolygons* shape);
	// As removeClosestElement, skipping (and removing) nodes without ordinary links.
	virtual NodeElement* removeClosestNode(OvGUI::Vector2d p, std::vector<Element*>& candidates);
	virtual double generateMidQualityRecheckTime();
	virtual ~Pathfinder();

	// A* from `from` to `to` over ordinary links. Fails when the smallest open cost exceeds
	// maxCost (a cost equal to it still goes on), when the open list runs dry, or when a
	// 1001st expansion would begin. The open list is scanned in insertion order and an
	// earlier entry wins a tie. On success cost receives the route's cost and the route is
	// appended to the path, from `from` to `to`; on failure both are left as they were.
	virtual bool doAStarSearch(NodeElement* from, NodeElement* to, double maxCost, double& cost);
	// The same over macro links between the macro nodes nearest the two nodes; appends the
	// macro route to the macro path.
	virtual bool doAStarSearchMacro(NodeElement* from, NodeElement* to);
	// Plans the route from start to end for a walker of the given shape.
	virtual void findPath(OvGUI::Vector2d start, OvGUI::Vector2d end,
		OvGUI::ConvexPolygons* shape);
	virtual bool getCouldntGetToTermNodes();
	// Writes the point to walk to next into `next`; true when the walk is over (the walker is
	// at the end, the end was reported reached, or the pathfinder gave up).
	virtual bool getNextPos(OvGUI::Vector2d current, OvGUI::Vector2d& next,
		OvGUI::ConvexPolygons* shape);
	virtual OvGUI::Vector2d getEnd();
	// The walker cannot stand at pos: the next node there is passed, the end there counts as
	// reached. Returns whether pos is the end.
	virtual bool skipPos(OvGUI::Vector2d pos, OvGUI::ConvexPolygons* shape);
	// The walker touched a tile this frame.
	virtual void messageTileCollision();
	// Debug drawing of the route.
	virtual void draw(OvGUI::Window* window);

	// The point that a click on `to` sends a walker of the shape standing at `from` to: `to`
	// itself when he fits there and his route gets there, over the nodes or over the ground.
	// Otherwise (past the ground's edge, the black beyond a room's floor, the sea beyond the
	// shore, or on something standing there) the nearest ground point he reaches: from the
	// points of the ground search nearest `to` that he reaches, straight lines towards `to`
	// as far as his body gets, then along each axis in turn, each ending a unit short of what
	// stops it; the end nearest `to` that his route gets to. `to` again when nothing gets
	// anywhere (no engine, no shape, a walker squeezed in).
	static OvGUI::Vector2d nearestReachablePoint(ElementEngine* engine, OvGUI::Vector2d from,
		OvGUI::Vector2d to, OvGUI::ConvexPolygons* shape);

	// The nodes still to walk, the next one first; the macro nodes still closing a leg.
	std::vector<NodeElement*> const& getPath() const { return path; }
	std::vector<NodeElement*> const& getMacroPath() const { return macroPath; }
	NodeElement* getStartNode() const { return startNode; }
	NodeElement* getEndNode() const { return endNode; }
	bool getGaveUp() const { return gaveUp; }
	// Whether the route came from the ground, the nodes having fallen short.
	bool getOverGround() const { return overGround; }
	int getQuality() const { return quality; }
	ElementEngine* getElementEngine() const { return elementEngine; }

protected:
	ElementEngine* elementEngine; // not owned
	int quality;
	double recheckTime;
	OvGUI::Vector2d start{0, 0};
	OvGUI::Vector2d end{0, 0};
	NodeElement* startNode = nullptr; // not owned
	NodeElement* endNode = nullptr; // not owned
	std::vector<NodeElement*> path; // not owned
	std::vector<NodeElement*> macroPath; // not owned
	bool reachedEnd = false;
	bool couldntGetToTermNodes = false;
	bool gaveUp = false;
	std::array<bool, kCollisionFrames> tileCollisionFrames{}; // newest first
	// The points of a route over the ground, walked as nodes are; `path` names them.
	bool overGround = false;
	std::vector<std::unique_ptr<NodeElement>> groundPoints;

private:
	// A pathfinder for a click's look at the player's route over the nodes: it draws no
	// recheck time from the random source, so that the look leaves the game's random course
	// as it was.
	struct PlanOnly {};
	Pathfinder(ElementEngine* engine, PlanOnly);

	// Whether the walker's shape slides from a to b without touching anything solid; every
	// line is clear without an engine.
	bool clear(OvGUI::Vector2d a, OvGUI::Vector2d b, OvGUI::ConvexPolygons* shape);
	// The path nodes around p from the engine's node tree, none without an engine.
	void nodesNear(OvGUI::Vector2d p, double r, bool exact, std::vector<Element*>& out);
	// The route from start to end over the path nodes alone.
	void planOverNodes(OvGUI::ConvexPolygons* shape);
	// The route from start to end over the ground, in place of the nodes' when one is found.
	void planOverGround(OvGUI::ConvexPolygons* shape);
};
