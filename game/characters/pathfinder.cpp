#include "game/characters/pathfinder.h"

#include <algorithm>
#include <limits>

#include "game/characters/groundsearch.h"
#include "game/characters/nodeelement.h"
#include "game/levels/elementengine.h"
#include "game/levels/quadtree.h"
#include "toolkit/core/shapes.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"

namespace {

// Below this distance a clear straight line is walked without nodes, and a shortcut past the
// next node is worth a clear-path test.
constexpr double kStraightWalk = 400.0;
// Candidate nodes for the ends of the route lie this close to them; an end node that is not
// clear may lie twice as far.
constexpr double kTermNodeReach = 200.0;
constexpr double kTermNodeFallbackReach = 400.0;
// Node routes between end nodes closer than this are searched directly, within kNearLimit.
constexpr double kNearRoute = 1500.0;
constexpr double kNearLimit = 3000.0;
// Limit of the node search of one macro leg.
constexpr double kLegLimit = 10000.0;
// A macro route drops its first macro nodes within this factor of the grid from the start
// node, and its last within it from the end node.
constexpr double kMacroTrimFactor = 1.7;
// The walker is at a point when both coordinates differ by less than this.
constexpr double kAtTolerance = 0.5;
// Kept nodes of the breadcrumb trail: up to this running length or index.
constexpr double kKeepLength = 400.0;
constexpr size_t kKeepIndex = 6;
// The leg join looks for a common node among this many nodes of each side.
constexpr size_t kJoinWindow = 5;
// Tile collisions in more than this many of the recent frames end a walk.
constexpr int kCollisionsToGiveUp = 2;
// A route over the ground goes over at most this many points of its lattice (about half the
// picture round the walker), so that a walker sent again and again where the ground has no
// way, or only a long one, costs little each time.
constexpr size_t kGroundRouteSteps = 10000;
// The nearest reachable point: the straight lines from this many of the points the ground search
// reaches nearest the goal are followed, each ending this far short of what stops it, so that
// the walker stands clear there; of their ends, the nearest few are tried for a route.
constexpr size_t kReachLines = 8;
constexpr double kReachBackOff = 1.0;
constexpr size_t kReachTries = 4;

bool At(OvGUI::Vector2d a, OvGUI::Vector2d b)
{
	return a.roughlyEqual(b, kAtTolerance);
}

double Dist(OvGUI::Vector2d a, OvGUI::Vector2d b)
{
	return OvGUI::distanceBetweenPoints(a, b);
}

double Dist(NodeElement* a, NodeElement* b)
{
	return Dist(a->getPos(), b->getPos());
}

NodeElement* AsSearchNode(Element* e)
{
	return e && e->getElementType() == kElementNode ? static_cast<NodeElement*>(e) : nullptr;
}

// A* from `from` to `to` over ordinary links, or over macro links with their stored costs.
// The open list is a plain list scanned for its smallest cost, the earliest entry winning a
// tie. On success the route from `from` to `to` is appended to out; the open and closed marks
// are cleared again whatever the outcome.
bool Search(NodeElement* from, NodeElement* to, double maxCost, bool macro,
	std::vector<NodeElement*>& out, double& cost)
{
	if (!from || !to)
		return false;
	std::vector<NodeElement*> open{from};
	std::vector<NodeElement*> closed;
	from->searchParent = nullptr;
	from->fCost = from->gCost = from->hCost = 0;
	from->inOpenList = true;

	bool found = false;
	for (int expansions = 0; expansions < Pathfinder::kMaxExpansions && !open.empty();
		 ++expansions) {
		size_t best = 0;
		for (size_t i = 1; i < open.size(); ++i)
			if (open[i]->fCost < open[best]->fCost)
				best = i;
		NodeElement* current = open[best];
		if (current->fCost > maxCost)
			break;
		open.erase(open.begin() + static_cast<std::ptrdiff_t>(best));
		current->inOpenList = false;
		current->inClosedList = true;
		closed.push_back(current);
		if (current == to) {
			found = true;
			break;
		}
		std::vector<NodeElement*> const& links =
			macro ? current->getMacroSiblings() : current->getSiblings();
		std::vector<double> const& costs = current->getMacroSiblingDistances();
		for (size_t k = 0; k < links.size(); ++k) {
			NodeElement* next = links[k];
			if (next->inClosedList)
				continue;
			// A macro link without its cost (never made by the linking) is not walked.
			if (macro && k >= costs.size())
				continue;
			double const g = current->gCost + (macro ? costs[k] : Dist(current, next));
			if (!next->inOpenList) {
				next->searchParent = current;
				next->gCost = g;
				next->hCost = Dist(to, next);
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

	cost = to->gCost;
	// A parent is closed before its child is opened, so the chain ends at `from`; it is walked
	// at most as many steps as nodes were closed all the same.
	size_t const first = out.size();
	NodeElement* n = to;
	for (size_t steps = 0; n && steps <= closed.size(); ++steps) {
		out.push_back(n);
		if (n == from)
			break;
		n = n->searchParent;
	}
	std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
	return true;
}

} // namespace

namespace {

Pathfinder::Factory sFactory = nullptr;

} // namespace

Pathfinder* Pathfinder::create(ElementEngine* engine, int quality)
{
	if (sFactory)
		return sFactory(engine, quality);
	return new Pathfinder(engine, quality);
}

void Pathfinder::setFactory(Factory factory)
{
	sFactory = factory;
}

Pathfinder::Pathfinder(ElementEngine* engine, int quality)
	: elementEngine(engine), quality(quality), recheckTime(OvGUI::randomDouble(0.2, 0.5))
{
}

Pathfinder::Pathfinder(ElementEngine* engine, PlanOnly)
	: elementEngine(engine), quality(0), recheckTime(0)
{
}

Pathfinder::~Pathfinder() = default;

double Pathfinder::generateMidQualityRecheckTime()
{
	return OvGUI::randomDouble(0.2, 0.5);
}

bool Pathfinder::getCouldntGetToTermNodes()
{
	return couldntGetToTermNodes;
}

OvGUI::Vector2d Pathfinder::getEnd()
{
	return end;
}

bool Pathfinder::clear(OvGUI::Vector2d a, OvGUI::Vector2d b, OvGUI::ConvexPolygons* shape)
{
	return !elementEngine || elementEngine->clearPathBetween(a, b, shape);
}

void Pathfinder::nodesNear(OvGUI::Vector2d p, double r, bool exact, std::vector<Element*>& out)
{
	if (elementEngine && elementEngine->getNodeQuadtree())
		elementEngine->getNodeQuadtree()->getElementsAt(p, r, exact, out);
}

// ---- candidates ----

Element* Pathfinder::removeClosestElement(OvGUI::Vector2d p, std::vector<Element*>& candidates)
{
	if (candidates.empty())
		return nullptr;
	size_t best = 0;
	double bestDist = Dist(candidates[0]->getPos(), p);
	for (size_t i = 1; i < candidates.size(); ++i) {
		double const d = Dist(candidates[i]->getPos(), p);
		if (d < bestDist) {
			bestDist = d;
			best = i;
		}
	}
	Element* closest = candidates[best];
	candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(best));
	return closest;
}

NodeElement* Pathfinder::removeClosestNode(OvGUI::Vector2d p, std::vector<Element*>& candidates)
{
	while (Element* e = removeClosestElement(p, candidates)) {
		NodeElement* node = AsSearchNode(e);
		if (node && node->hasSiblings())
			return node;
	}
	return nullptr;
}

// ---- planning ----

void Pathfinder::findPath(OvGUI::Vector2d s, OvGUI::Vector2d e, OvGUI::ConvexPolygons* shape)
{
	start = s;
	end = e;
	planOverNodes(shape);
	if (couldntGetToTermNodes)
		planOverGround(shape);
}

void Pathfinder::planOverGround(OvGUI::ConvexPolygons* shape)
{
	GroundSearch ground(elementEngine, shape, start, end);
	if (!ground.usable() || !ground.search(end, kGroundRouteSteps))
		return;
	// The nodes' route gives way to the ground's whole: walked point by point, then the end.
	path.clear();
	macroPath.clear();
	groundPoints.clear();
	std::vector<OvGUI::Vector2d> const& route = ground.route();
	for (size_t i = 0; i + 1 < route.size(); ++i) {
		groundPoints.push_back(std::make_unique<NodeElement>());
		groundPoints.back()->setPos(route[i]);
		path.push_back(groundPoints.back().get());
	}
	overGround = true;
	couldntGetToTermNodes = false;
}

void Pathfinder::planOverNodes(OvGUI::ConvexPolygons* shape)
{
	double const span = Dist(start, end);
	if (span < kStraightWalk && clear(start, end, shape))
		return;

	std::vector<Element*> nearStart;
	std::vector<Element*> nearEnd;
	nodesNear(start, kTermNodeReach, true, nearStart);
	nodesNear(end, kTermNodeReach, true, nearEnd);

	// The closest node the walker reaches in a straight line from its point; failing that,
	// the closest node with links at all.
	auto termNode = [&](OvGUI::Vector2d point, std::vector<Element*>& candidates,
						NodeElement*& first) -> NodeElement* {
		first = nullptr;
		while (NodeElement* n = removeClosestNode(point, candidates)) {
			if (!first)
				first = n;
			if (clear(point, n->getPos(), shape))
				return n;
		}
		return nullptr;
	};

	NodeElement* first = nullptr;
	startNode = termNode(start, nearStart, first);
	if (!startNode) {
		startNode = first;
		couldntGetToTermNodes = true;
	}

	endNode = termNode(end, nearEnd, first);
	if (!endNode) {
		endNode = first;
		if (!endNode) {
			std::vector<Element*> wider;
			nodesNear(end, kTermNodeFallbackReach, true, wider);
			endNode = removeClosestNode(end, wider);
		}
		// An end node that leads away from the end more than the start does is no help.
		if (endNode && Dist(endNode->getPos(), end) > span)
			endNode = nullptr;
		couldntGetToTermNodes = true;
	}

	if (!startNode || !endNode)
		return;

	double cost = 0;
	if (Dist(startNode, endNode) < kNearRoute
		&& doAStarSearch(startNode, endNode, kNearLimit, cost)) {
		smoothOutBeginAndEnd(shape);
		return;
	}

	if (doAStarSearchMacro(startNode, endNode)) {
		double const limit = kMacroTrimFactor * NodeElement::getAverageMacroGridSize();
		while (!macroPath.empty() && Dist(macroPath.front(), startNode) <= limit)
			macroPath.erase(macroPath.begin());
		if (!macroPath.empty() && Dist(macroPath.back(), endNode) <= limit)
			macroPath.pop_back();
		path.clear();
		cost = 0;
		bool const found = doAStarSearch(startNode,
			macroPath.empty() ? endNode : macroPath.front(), kLegLimit, cost);
		smoothOutBeginAndEnd(shape);
		if (found)
			return;
	}
	couldntGetToTermNodes = true;
}

bool Pathfinder::doAStarSearch(NodeElement* from, NodeElement* to, double maxCost, double& cost)
{
	return Search(from, to, maxCost, false, path, cost);
}

bool Pathfinder::doAStarSearchMacro(NodeElement* from, NodeElement* to)
{
	if (!from || !to)
		return false;
	double const reach = NodeElement::getAverageMacroGridSize();

	// The macro node with links that a node search from the point reaches most cheaply,
	// within twice the grid. Each search runs on a pathfinder of its own so that this one's
	// route stays as it is.
	auto closestMacro = [&](NodeElement* point) -> NodeElement* {
		std::vector<Element*> candidates;
		nodesNear(point->getPos(), reach, false, candidates);
		NodeElement* best = nullptr;
		double bestCost = 0;
		for (Element* e : candidates) {
			NodeElement* n = AsSearchNode(e);
			if (!n || !n->isMacroNode() || !n->hasMacroSiblings())
				continue;
			Pathfinder probe(elementEngine, 0);
			double cost = 0;
			if (probe.doAStarSearch(point, n, 2 * reach, cost) && (!best || cost < bestCost)) {
				best = n;
				bestCost = cost;
			}
		}
		return best;
	};

	NodeElement* entry = closestMacro(from);
	NodeElement* exit = closestMacro(to);
	if (!entry || !exit)
		return false;
	double cost = 0;
	return Search(entry, exit, std::numeric_limits<double>::infinity(), true, macroPath, cost);
}

void Pathfinder::smoothOutBeginAndEnd(OvGUI::ConvexPolygons* shape)
{
	if (quality == 0)
		return;
	if (path.size() >= 2 && clear(start, path[1]->getPos(), shape))
		path.erase(path.begin());
	if (path.size() >= 2 && clear(end, path[path.size() - 2]->getPos(), shape))
		path.pop_back();
}

// ---- reaching ----

OvGUI::Vector2d Pathfinder::nearestReachablePoint(ElementEngine* engine, OvGUI::Vector2d from,
	OvGUI::Vector2d to, OvGUI::ConvexPolygons* shape)
{
	if (!engine || !shape || shape->size() == 0)
		return to;
	// A goal he fits on that the nodes take him to.
	bool const fits = engine->clearPathBetween(to, to, shape);
	if (fits) {
		Pathfinder nodes(engine, PlanOnly{});
		nodes.start = from;
		nodes.end = to;
		nodes.planOverNodes(shape);
		if (!nodes.couldntGetToTermNodes)
			return to;
	}
	// Or the ground does. Failing that, the points he reaches nearest the goal: round
	// something standing there, the open points round it that he reaches; otherwise those of
	// all the ground the search has gone over round him and the goal (the picture round him
	// alone for a goal too far off).
	auto ground = std::make_unique<GroundSearch>(engine, shape, from, to);
	if (!ground->usable())
		ground = std::make_unique<GroundSearch>(engine, shape, from);
	if (!ground->usable())
		return to;
	if (fits && ground->search(to, kGroundRouteSteps))
		return to;
	std::vector<OvGUI::Vector2d> nearest;
	OvGUI::Vector2d open(0, 0);
	if (!fits && ground->nearestOpen(to, open) && ground->search(open, kGroundRouteSteps))
		nearest = ground->joinedNear(open, to, kReachLines);
	if (nearest.empty()) {
		if (!ground->wentOverAll())
			ground->spread();
		nearest = ground->reachedNear(to, kReachLines);
	}

	// From the points he reaches nearest the goal, towards it as far as he gets; along the
	// edge that stopped him, one axis, then the other, both ways round.
	std::vector<OvGUI::Vector2d> ends;
	for (OvGUI::Vector2d const a : nearest) {
		OvGUI::Vector2d const stop = ground->reachTowards(a, to, kReachBackOff);
		ends.push_back(stop);
		for (bool const xFirst : {true, false}) {
			OvGUI::Vector2d p = stop;
			for (bool const alongX : {xFirst, !xFirst}) {
				OvGUI::Vector2d const aim = alongX ? OvGUI::Vector2d(to.x, p.y)
				                                   : OvGUI::Vector2d(p.x, to.y);
				p = ground->reachTowards(p, aim, kReachBackOff);
				ends.push_back(p);
			}
		}
	}
	if (ends.empty())
		return to;
	std::stable_sort(ends.begin(), ends.end(), [&](OvGUI::Vector2d a, OvGUI::Vector2d b) {
		return Dist(a, to) < Dist(b, to);
	});
	ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
	// The nearest his route gets to (the first, unless his own clear-line test disagrees with
	// the search's at the edge of something); the nearest of all when it gets to none.
	for (size_t i = 0; i < std::min(kReachTries, ends.size()); ++i)
		if (ground->search(ends[i], kGroundRouteSteps))
			return ends[i];
	return ends.front();
}

// ---- walking ----

NodeElement* Pathfinder::incrementNode(bool skipNext, bool keepAhead,
	OvGUI::ConvexPolygons* shape)
{
	if (path.empty())
		return nullptr;
	if (macroPath.empty()) {
		path.erase(path.begin());
		return path.empty() ? nullptr : path.front();
	}

	NodeElement* from = skipNext && path.size() >= 2 ? path[1] : path[0];
	NodeElement* const legTarget = macroPath.front();

	// The breadcrumb trail keeps the nodes just ahead, so that the drawn trail does not jump
	// when the next leg is planned; the leg then starts where the kept nodes end.
	std::vector<NodeElement*> kept;
	if (keepAhead) {
		double run = 0;
		bool stopped = false;
		for (size_t i = 0; i < path.size(); ++i) {
			if (i >= 2)
				run += Dist(path[i - 1], path[i]);
			if (run >= kKeepLength || i == kKeepIndex || path[i] == legTarget) {
				from = path[i];
				stopped = true;
				break;
			}
			kept.push_back(path[i]);
		}
		if (!stopped)
			kept.clear();
	}

	if (Dist(legTarget, from) <= NodeElement::getAverageMacroGridSize()) {
		macroPath.erase(macroPath.begin());
		NodeElement* goal = macroPath.empty() ? endNode : macroPath.front();
		path.clear();
		double cost = 0;
		if (!doAStarSearch(from, goal, kLegLimit, cost))
			couldntGetToTermNodes = true;
		if (keepAhead) {
			size_t const pathEnd = std::min(kJoinWindow, path.size());
			size_t const keptEnd = std::min(kJoinWindow, kept.size());
			bool joined = false;
			size_t atPath = 0;
			size_t atKept = 0;
			for (size_t i = 0; i < pathEnd; ++i)
				for (size_t j = 0; j < keptEnd; ++j)
					if (path[i] == kept[j]) {
						joined = true;
						atPath = i;
						atKept = j;
					}
			if (joined) {
				kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(atKept), kept.end());
				path.erase(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(atPath));
			}
			path.insert(path.begin(), kept.begin(), kept.end());
		}
		if (!skipNext && !path.empty())
			path.erase(path.begin());
		if (macroPath.empty())
			smoothOutBeginAndEnd(shape);
	} else {
		path.erase(path.begin());
	}
	return path.empty() ? nullptr : path.front();
}

bool Pathfinder::getNextPos(OvGUI::Vector2d current, OvGUI::Vector2d& next,
	OvGUI::ConvexPolygons* shape)
{
	if (gaveUp) {
		next = current;
		return true;
	}
	if (couldntGetToTermNodes) {
		std::copy_backward(tileCollisionFrames.begin(), tileCollisionFrames.end() - 1,
			tileCollisionFrames.end());
		tileCollisionFrames[0] = false;
	}

	if (!path.empty()) {
		NodeElement* front = path.front();
		if (At(current, front->getPos()))
			front = incrementNode(false, false, shape);

		bool check = false;
		if (quality == 0) {
			check = true;
		} else if (quality == 1) {
			recheckTime -= OvGUI::Timer::instance()->getDeltaT();
			if (recheckTime <= 0) {
				recheckTime = generateMidQualityRecheckTime();
				check = true;
			}
		}
		if (check && !path.empty()) {
			OvGUI::Vector2d const ahead = path.size() >= 2 ? path[1]->getPos() : end;
			if (Dist(current, ahead) < kStraightWalk && clear(current, ahead, shape))
				front = incrementNode(true, false, shape);
		}

		if (front) {
			next = front->getPos();
			return false;
		}
	}

	if (!reachedEnd) {
		next = end;
		return At(current, end);
	}
	next = current;
	return true;
}

bool Pathfinder::skipPos(OvGUI::Vector2d pos, OvGUI::ConvexPolygons* shape)
{
	if (!path.empty() && At(pos, path.front()->getPos()))
		incrementNode(false, false, shape);
	bool const atEnd = At(pos, end);
	if (atEnd)
		reachedEnd = true;
	return atEnd;
}

void Pathfinder::messageTileCollision()
{
	if (!couldntGetToTermNodes)
		return;
	tileCollisionFrames[0] = true;
	if (std::count(tileCollisionFrames.begin(), tileCollisionFrames.end(), true)
		> kCollisionsToGiveUp)
		gaveUp = true;
}

void Pathfinder::draw(OvGUI::Window* window)
{
	if (!window)
		return;
	for (NodeElement* n : path)
		n->draw(window, true, 0, 1, 0, 0.5f);
	OvGUI::Shapes* shapes = OvGUI::Shapes::instance();
	for (size_t i = 1; i < path.size(); ++i) {
		OvGUI::Vector2d const a = path[i - 1]->getPos();
		OvGUI::Vector2d const b = path[i]->getPos();
		shapes->drawLineSprite(window, a.x, a.y, b.x, b.y, 1, 1, 0, 0.5);
	}
}
