#include "game/characters/pathnodes.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "game/characters/nodeelement.h"
#include "game/characters/pathfinder.h"
#include "game/levels/elementengine.h"
#include "game/levels/layer.h"
#include "game/levels/levelrecords.h"
#include "game/levels/quadtree.h"
#include "toolkit/files/binaryfile.h"
#include "toolkit/geometry/convexpolygon.h"

namespace PathNodes {

namespace {

// Probe of the ordinary links: a hexagon of this radius, about a walker's body.
constexpr double kLinkProbeRadius = 15.0;
// Macro links: the node search may run this many times the link distance.
constexpr double kMacroPathFactor = 1.5;
// Reach of the relinking around a changed area.
constexpr double kRelinkMargin = 300.0;
constexpr double kMacroRelinkMargin = 1000.0;
// The reach of the gathering of the node tree for the file.
constexpr int kWholeLevel = 1000000;
// The smallest node record: its macro flag, kind byte, x, y and its two link counts.
constexpr int32_t kNodeMin = 4 + 1 + 4 * 2 + 4 * 2;

NodeElement* AsNode(Element* e)
{
	if (!e || e->getElementType() != kElementNode)
		return nullptr;
	return dynamic_cast<NodeElement*>(e);
}

// The section of the engine's binary record after the world-map positions.
bool ReadNodes(OvGUI::BinaryFile& f, int version, int32_t count, Quadtree& tree)
{
	// All nodes exist before the first record is read, so that links may name nodes further
	// on; each is filed once its record has placed it.
	if (!f.countFits(count, kNodeMin))
		return false;
	std::vector<NodeElement*> nodes;
	std::vector<std::unique_ptr<NodeElement>> unfiled;
	nodes.reserve(static_cast<size_t>(count));
	unfiled.reserve(static_cast<size_t>(count));
	for (int32_t i = 0; i < count; ++i) {
		unfiled.push_back(std::make_unique<NodeElement>());
		nodes.push_back(unfiled.back().get());
	}
	for (size_t i = 0; i < nodes.size(); ++i) {
		nodes[i]->readBinary(nodes, f, version);
		if (!Layer::isInWorld(nodes[i]))
			f.countFits(-1, 1); // marks the file damaged
		if (f.isDamaged()) {
			// The nodes read so far stay, linked only among themselves.
			std::set<NodeElement*> const lost(nodes.begin() + std::ptrdiff_t(i), nodes.end());
			for (size_t j = 0; j < i; ++j) {
				std::vector<NodeElement*> const siblings = nodes[j]->getSiblings();
				for (NodeElement* s : siblings)
					if (lost.count(s))
						nodes[j]->removeSibling(s);
				std::vector<NodeElement*> const macroSiblings = nodes[j]->getMacroSiblings();
				for (NodeElement* s : macroSiblings)
					if (lost.count(s))
						nodes[j]->removeMacroSibling(s);
			}
			return false;
		}
		tree.addElement(unfiled[i].release());
	}
	return true;
}

void WriteNodes(OvGUI::BinaryFile& f, int version, Quadtree& tree)
{
	std::vector<Element*> found;
	tree.getUnsortedElements(-kWholeLevel, -kWholeLevel, kWholeLevel, kWholeLevel, found);
	std::vector<NodeElement*> nodes;
	std::map<Element*, int> numbering;
	for (Element* e : found) {
		if (NodeElement* node = AsNode(e)) {
			numbering.emplace(node, static_cast<int>(nodes.size()));
			nodes.push_back(node);
		}
	}
	f.writeInt(static_cast<int32_t>(nodes.size()));
	for (NodeElement* node : nodes)
		node->writeBinary(numbering, f, version);
}

} // namespace

void registerWithLevels()
{
	LevelRecords::registerEngineSection(LevelRecords::kPathNodes, {ReadNodes, WriteNodes});
	ElementEngine::setRelinkNodesHook(relinkNodesInArea);
}

bool pathExistsBetween(ElementEngine& engine, NodeElement* from, NodeElement* to,
	double maxLength, double& length)
{
	Pathfinder search(&engine, 0);
	return search.doAStarSearch(from, to, maxLength, length);
}

void relinkNode(ElementEngine& engine, Element* element)
{
	NodeElement* node = AsNode(element);
	if (!node)
		return;
	OvGUI::Vector2d const at = node->getPos();
	std::vector<Element*> candidates;
	engine.getElementsAt(at, ElementEngine::kNodeTree, NodeElement::getMaxSiblingDistance(), true, candidates);
	node->clearSiblings();

	OvGUI::ConvexPolygon probe;
	probe.createNSided(OvGUI::Vector2d(0, 0), kLinkProbeRadius, 6);
	candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
						 [&](Element* c) {
							 return c == node || !AsNode(c)
								 || !engine.clearPathBetween(at, c->getPos(), &probe);
						 }),
		candidates.end());

	// Nearest first (the earlier one on equal distance).
	for (int round = 0; round < NodeElement::getMaxSiblings() && !candidates.empty(); ++round) {
		auto nearest = candidates.begin();
		double best = ((*nearest)->getPos() - at).getRSquared();
		for (auto it = candidates.begin() + 1; it != candidates.end(); ++it) {
			double const d = ((*it)->getPos() - at).getRSquared();
			if (d < best) {
				best = d;
				nearest = it;
			}
		}
		node->addSibling(AsNode(*nearest));
		candidates.erase(nearest);
	}
}

void relinkMacroNode(ElementEngine& engine, Element* element)
{
	NodeElement* node = AsNode(element);
	if (!node || !node->isMacroNode())
		return;
	std::vector<Element*> gathered;
	engine.getElementsAt(node->getPos(), ElementEngine::kNodeTree, NodeElement::getMaxMacroSiblingDistance(), true,
		gathered);
	node->clearMacroSiblings();
	double const limit = kMacroPathFactor * NodeElement::getMaxMacroSiblingDistance();
	for (Element* e : gathered) {
		NodeElement* other = AsNode(e);
		if (!other || other == node || !other->isMacroNode())
			continue;
		double length = 0;
		if (pathExistsBetween(engine, other, node, limit, length))
			node->addMacroSibling(other, length);
	}
}

void relinkNodes(ElementEngine& engine, std::vector<Element*>& nodes)
{
	for (Element* node : nodes)
		relinkNode(engine, node);
}

void relinkNodesInArea(ElementEngine& engine, double x1, double y1, double x2, double y2)
{
	double const left = std::min(x1, x2) - kRelinkMargin;
	double const right = std::max(x1, x2) + kRelinkMargin;
	double const top = std::min(y1, y2) - kRelinkMargin;
	double const bottom = std::max(y1, y2) + kRelinkMargin;
	OvGUI::Vector2d const centre((left + right) / 2, (top + bottom) / 2);
	double const w = right - left;
	double const h = bottom - top;

	std::vector<Element*> near;
	engine.getElementsAt(centre, ElementEngine::kNodeTree, std::max(w, h) / 2, true, near);
	relinkNodes(engine, near);

	std::vector<Element*> wide;
	engine.getElementsAt(centre, ElementEngine::kNodeTree,
		std::max(w + 2 * kMacroRelinkMargin, h + 2 * kMacroRelinkMargin), true, wide);
	for (Element* e : wide) {
		NodeElement* node = AsNode(e);
		if (node && node->isMacroNode())
			relinkMacroNode(engine, node);
	}
}

} // namespace PathNodes
