#include "game/levels/elementengine.h"

#include <algorithm>

#include "game/levels/quadtree.h"

void ElementEngine::removeEmptyQuadtree(Quadtree* q)
{
	while (q && q->isEmpty() && q->getParent()) {
		Quadtree* parent = q->getParent();
		parent->deleteChild(q);
		q = parent;
	}
}

void ElementEngine::removeEmptyQuadtrees(std::list<Quadtree*>& touched)
{
	while (!touched.empty()) {
		Quadtree* n = touched.back();
		bool destroyedFirst = false;
		while (n->isEmpty() && n->getParent()) {
			Quadtree* parent = n->getParent();
			// Every mention goes before the node does, so no destroyed node is looked at again.
			touched.remove(n);
			parent->deleteChild(n);
			destroyedFirst = true;
			n = parent;
		}
		// A node that stays is done with; the ones it made empty have left the list already.
		if (!destroyedFirst)
			touched.pop_back();
	}
}
