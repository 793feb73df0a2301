#pragma once

#include <list>

class Quadtree;

// The element world of one level. So far it holds the pruning of emptied quadtree nodes,
// which needs no engine: the nodes that removals and delete sweeps emptied are destroyed, and
// their ancestors with them while they become empty in turn. Roots are never destroyed.
class ElementEngine {
public:
	// From q up: while the node is empty and has a parent, the parent destroys it. Nothing for
	// a null node.
	static void removeEmptyQuadtree(Quadtree* q);
	// Prunes from every node of the list, which may name a node several times and name nodes
	// together with their ancestors. Empties the list.
	static void removeEmptyQuadtrees(std::list<Quadtree*>& touched);
};
