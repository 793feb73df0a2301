#pragma once

#include <vector>

class ElementEngine;
class NodeElement;

// Finds ways over a level's path nodes. So far it holds the node search the element engine
// measures macro links with: an A* search over ordinary links, costs being straight-line
// distances and the heuristic the straight-line distance to the goal.
//
// The search marks live on the nodes themselves, so one search at a time runs over a level;
// every search clears the open and closed marks again before it returns.
class Pathfinder {
public:
	// Expansions after which a search gives up.
	static constexpr int kMaxExpansions = 1000;

	// kind: 0 for the player and horses, 1 for other characters, 2 for the breadcrumb trail.
	Pathfinder(ElementEngine* engine, int kind);
	Pathfinder(Pathfinder const&) = delete;
	Pathfinder& operator=(Pathfinder const&) = delete;
	virtual ~Pathfinder();

	// A* from `from` to `to`. Fails when the smallest open cost exceeds maxLength (a cost equal
	// to it still goes on), when the open list runs dry, or when a 1001st expansion would
	// begin. The open list is scanned in insertion order and an earlier entry wins a tie. On
	// success length receives the path's cost and the path holds the nodes from `from` to `to`;
	// on failure both are left as they were.
	virtual bool doAStarSearch(NodeElement* from, NodeElement* to, double maxLength,
		double& length);

	// The nodes still to walk, the next one first.
	std::vector<NodeElement*> const& getPath() const { return path; }
	int getKind() const { return quality; }
	ElementEngine* getElementEngine() const { return elementEngine; }

protected:
	ElementEngine* elementEngine; // not owned
	int quality;
	std::vector<NodeElement*> path; // not owned
};
