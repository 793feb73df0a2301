#include "game/characters/pathfinder.h"

#include <algorithm>

#include "game/characters/nodeelement.h"
#include "toolkit/utils.h"

Pathfinder::Pathfinder(ElementEngine* engine, int quality)
	: elementEngine(engine), quality(quality), recheckTime(OvGUI::randomDouble(0.2, 0.5))
{
}

Pathfinder::~Pathfinder() = default;

// Placeholders until the route planner lands: a straight walk to the end.
Element* Pathfinder::removeClosestElement(OvGUI::Vector2d, std::vector<Element*>&) { return nullptr; }
void Pathfinder::smoothOutBeginAndEnd(OvGUI::ConvexPolygons*) {}
NodeElement* Pathfinder::incrementNode(bool, bool, OvGUI::ConvexPolygons*) { return nullptr; }
NodeElement* Pathfinder::removeClosestNode(OvGUI::Vector2d, std::vector<Element*>&) { return nullptr; }
double Pathfinder::generateMidQualityRecheckTime() { return OvGUI::randomDouble(0.2, 0.5); }
bool Pathfinder::doAStarSearchMacro(NodeElement*, NodeElement*) { return false; }
void Pathfinder::findPath(OvGUI::Vector2d s, OvGUI::Vector2d e, OvGUI::ConvexPolygons*)
{
	start = s;
	end = e;
}
bool Pathfinder::getCouldntGetToTermNodes() { return couldntGetToTermNodes; }
bool Pathfinder::getNextPos(OvGUI::Vector2d current, OvGUI::Vector2d& next,
	OvGUI::ConvexPolygons*)
{
	if (gaveUp || reachedEnd) {
		next = current;
		return true;
	}
	next = end;
	return current.roughlyEqual(end, 0.5);
}
OvGUI::Vector2d Pathfinder::getEnd() { return end; }
bool Pathfinder::skipPos(OvGUI::Vector2d pos, OvGUI::ConvexPolygons*)
{
	if (pos.roughlyEqual(end, 0.5))
		reachedEnd = true;
	return reachedEnd;
}
void Pathfinder::messageTileCollision() {}
void Pathfinder::draw(OvGUI::Window*) {}

bool Pathfinder::doAStarSearch(NodeElement* from, NodeElement* to, double maxLength,
	double& length)
{
	if (!from || !to)
		return false;
	std::vector<NodeElement*> open{from};
	std::vector<NodeElement*> closed;
	from->searchParent = nullptr;
	from->fCost = from->gCost = from->hCost = 0;
	from->inOpenList = true;

	bool found = false;
	for (int expansions = 0; expansions < kMaxExpansions && !open.empty(); ++expansions) {
		size_t best = 0;
		for (size_t i = 1; i < open.size(); ++i)
			if (open[i]->fCost < open[best]->fCost)
				best = i;
		NodeElement* current = open[best];
		if (current->fCost > maxLength)
			break;
		open.erase(open.begin() + static_cast<std::ptrdiff_t>(best));
		current->inOpenList = false;
		current->inClosedList = true;
		closed.push_back(current);
		if (current == to) {
			found = true;
			break;
		}
		for (NodeElement* next : current->getSiblings()) {
			if (next->inClosedList)
				continue;
			double const g = current->gCost + (next->getPos() - current->getPos()).getR();
			if (!next->inOpenList) {
				next->searchParent = current;
				next->gCost = g;
				next->hCost = (to->getPos() - next->getPos()).getR();
				next->fCost = next->gCost + next->hCost;
				next->inOpenList = true;
				open.push_back(next);
			} else if (g < next->gCost) {
				next->gCost = g;
				next->fCost = next->gCost + next->hCost;
				next->searchParent = current;
			}
		}
	}

	for (NodeElement* n : open)
		n->inOpenList = false;
	for (NodeElement* n : closed)
		n->inClosedList = false;
	if (!found)
		return false;

	length = to->gCost;
	path.clear();
	// The parent chain is acyclic (a parent is always closed before its child is opened), but
	// it is walked at most as many steps as nodes were closed.
	NodeElement* n = to;
	for (size_t steps = 0; n && steps <= closed.size(); ++steps) {
		path.push_back(n);
		if (n == from)
			break;
		n = n->searchParent;
	}
	std::reverse(path.begin(), path.end());
	return true;
}
