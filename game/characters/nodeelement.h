#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "game/levels/element.h"

namespace OvGUI {
class BinaryFile;
}

// One point of a level's walking graph. The element engine keeps every node of a level in
// its node quadtree (never in a layer): nodes take part in no collision, are never updated
// and are drawn only by the pathfinding overlay.
//
// Two kinds of link, both kept symmetric (when A lists B, B lists A):
//   siblings        ordinary links, at most 300 apart, where a walker's body passes straight
//   macro siblings  links between macro nodes at most 1700 apart, each with the length of
//                   the shortest chain of ordinary links between them as its cost
// A node holds at most 999 links of each kind; the links are plain pointers, owning nothing.
//
// Binary record (one per node inside the level's node block, which is an int count N and N
// records; nodes are named by their position in that block):
//   int    macro flag, 1 or 0 (read as true only when 1)
//   uchar  node kind, 0 to 2 (only the debug colour reads it)
//   int    x, int y    the position rounded to the nearest int
//   int    sibling count, then that many ints: the siblings' block indices
//   int    macro count, then that many (int block index, double cost) pairs
class NodeElement : public Element {
public:
	// Rounds of linking per node in the engine's relinking; a node itself refuses the 1000th
	// link (kMaxLinks).
	static constexpr int kMaxSiblings = 1000;
	static constexpr int kMaxLinks = 999;
	static constexpr double kMaxSiblingDistance = 300.0;
	static constexpr double kMaxMacroSiblingDistance = 1700.0;
	static constexpr double kAverageMacroGridSize = 1000.0;

	NodeElement() = default;
	~NodeElement() override = default;

	static int getMaxSiblings() { return kMaxSiblings; }
	static double getMaxSiblingDistance() { return kMaxSiblingDistance; }
	static double getMaxMacroSiblingDistance() { return kMaxMacroSiblingDistance; }
	static double getAverageMacroGridSize() { return kAverageMacroGridSize; }

	OvGUI::Vector2d getPos() override { return pos; }
	// Plain assignment: the node tree is not told.
	void setPos(OvGUI::Vector2d p) override { pos = p; }
	OvGUI::Vector2d getVel() override { return OvGUI::Vector2d(0, 0); }
	double getAngle() override { return 0; }
	double getWidth() override { return kSide; }
	double getHeight() override { return kSide; }
	bool isDrawnElsewhere() override { return false; }
	// The position -+ 7, truncated toward zero.
	int getExtentX1() override;
	int getExtentX2() override;
	int getExtentY1() override;
	int getExtentY2() override;
	double getBiggerDim() override { return kSide; }
	int getElementType() override { return kElementNode; }
	int getIntersectionType() override { return kIntersectMoving; }
	void intersectAndAddToList(Element*, std::list<IntersectedElements*>&) override {}
	void doReaction(Element*, OvGUI::Vector2d) override {}
	OvGUI::ConvexPolygons* getIntersectionPolys() override { return nullptr; }
	double getDiameter() override { return 1.41; }
	double getRadius() override { return getDiameter() / 2; }
	bool getDeleteMe() override { return false; }
	double getDrawPointY() override { return 0; }
	void update() override {}
	// The debug circle in the colour of the node kind (2 dark grey, 1 dark red, else red).
	void draw(OvGUI::Window* window) override;
	void setQuadtree(Quadtree* node) override { quadtree = node; }
	Quadtree* getQuadtree() override { return quadtree; }

	// Resets the macro flag, the kind and the search fields.
	virtual void init();
	virtual bool willBeDeletedSoon() { return false; }
	// A circle (radius 7 for a macro node, 4 otherwise) at the node, then a faint white line
	// to every sibling and a blue one to every macro sibling.
	virtual void draw(OvGUI::Window* window, bool filled, float r, float g, float b, float a);

	// Two-way links. False, and nothing changed, for a link that exists, one to the node
	// itself, or one that would be the 1000th of either end.
	bool addSibling(NodeElement* other);
	void removeSibling(NodeElement* other);
	void clearSiblings();
	bool addMacroSibling(NodeElement* other, double distance);
	void removeMacroSibling(NodeElement* other);
	void clearMacroSiblings();
	bool siblingExists(NodeElement* other) const;
	bool macroSiblingExists(NodeElement* other) const;
	bool hasSiblings() const { return !siblings.empty(); }
	bool hasMacroSiblings() const { return !macroSiblings.empty(); }
	bool isMacroNode() const { return macroNode; }
	void setMacroNode(bool macro) { macroNode = macro; }
	uint8_t getNodeKind() const { return nodeKind; }
	void setNodeKind(uint8_t kind) { nodeKind = kind; }
	std::vector<NodeElement*> const& getSiblings() const { return siblings; }
	std::vector<NodeElement*> const& getMacroSiblings() const { return macroSiblings; }
	std::vector<double> const& getMacroSiblingDistances() const { return macroSiblingDistances; }

	// The record above; index gives every node of the level its block position. A link to a
	// node missing from index is written as -1 (and is skipped when read back).
	void writeBinary(std::map<Element*, int>& index, OvGUI::BinaryFile& file, int version);
	// Reads one record into this node, resolving link indices in nodes (every node of the
	// block, made before any record is read); links are set on this node only, since each
	// record lists its own. A count beyond the bytes left marks the file damaged and stops
	// (the caller names the file in its one log line). A link outside the block, to the node
	// itself, repeated, or past the 999th is skipped with one error line for the record, and
	// the record is read to its end so that the records after it stay in step.
	void readBinary(std::vector<NodeElement*>& nodes, OvGUI::BinaryFile& file, int version);

	// Search bookkeeping of the pathfinder: false outside a search.
	bool inClosedList = false;
	bool inOpenList = false;
	double fCost = 0;
	double gCost = 0;
	double hCost = 0;
	NodeElement* searchParent = nullptr;

private:
	static constexpr double kSide = 14.0;

	OvGUI::Vector2d pos{0, 0};
	bool macroNode = false;
	std::vector<NodeElement*> siblings;      // not owned
	std::vector<NodeElement*> macroSiblings; // not owned
	std::vector<double> macroSiblingDistances;
	uint8_t nodeKind = 0;
	Quadtree* quadtree = nullptr; // not owned
};
