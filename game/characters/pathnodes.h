#pragma once

#include <vector>

class Element;
class ElementEngine;
class NodeElement;

// The path nodes of a level: the links that join them, made again wherever obstacles appear
// or vanish, and their records in the level's binary file. The engine keeps the nodes in a
// tree of its own; what they mean is the walkers' business, so it is kept here and registered
// with the level model (registerWithLevels) at start-up.
namespace PathNodes {

// Registers the nodes' binary records (after the world-map positions) and the relinking of a
// changed area with the level model. Registering again changes nothing.
void registerWithLevels();

// Whether a node search joins the two nodes within maxLength; length gets the path's length.
bool pathExistsBetween(ElementEngine& engine, NodeElement* from, NodeElement* to,
	double maxLength, double& length);
// Links the node with every node within 300 that a walker's body reaches in a straight line,
// nearest first. Nothing for an element that is not a node.
void relinkNode(ElementEngine& engine, Element* node);
void relinkNodes(ElementEngine& engine, std::vector<Element*>& nodes);
// Links a macro node with every macro node within 1700 that a node search reaches within
// 1.5 x 1700, each link costing the path's length.
void relinkMacroNode(ElementEngine& engine, Element* node);
// Rebuilds the links of the nodes around the rectangle: the ordinary links of the nodes near
// it, then the macro links of the macro nodes within a wider reach.
void relinkNodesInArea(ElementEngine& engine, double x1, double y1, double x2, double y2);

} // namespace PathNodes
