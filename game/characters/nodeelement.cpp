/*
 * Keeps the links of a walking-graph node in step at both ends, stores and restores the node as a
 * binary record, and draws it for debugging. Linking writes to both nodes at once, and unlinking
 * passes back and forth between the two ends until neither lists the other. Macro links carry a
 * cost in a second list that runs parallel to the first, so both lists change together. Reading
 * sets this node's side alone, so a link is two-way again only once the records of both ends are
 * read.
 */
#include "game/characters/nodeelement.h"

#include <algorithm>

#include "base/dbgfilereport.h"
#include "base/saturate.h"
#include "toolkit/files/binaryfile.h"
#include "toolkit/core/shapes.h"
#include "toolkit/files/utils.h"
#include "toolkit/core/window.h"

// The extents form a box of side 14 round the position: x = 100.6 gives 93 here and 107 in
// getExtentX2.
int NodeElement::getExtentX1()
{
	return SaturateToInt32(pos.x - kSide / 2);
}

int NodeElement::getExtentX2()
{
	return SaturateToInt32(pos.x + kSide / 2);
}

int NodeElement::getExtentY1()
{
	return SaturateToInt32(pos.y - kSide / 2);
}

int NodeElement::getExtentY2()
{
	return SaturateToInt32(pos.y + kSide / 2);
}

// Links, costs and position are left alone, so a linked node stays linked through this.
void NodeElement::init()
{
	macroNode = false;
	nodeKind = 0;
	inClosedList = false;
	inOpenList = false;
	fCost = gCost = hCost = 0;
	searchParent = nullptr;
}

bool NodeElement::siblingExists(NodeElement* other) const
{
	return std::find(siblings.begin(), siblings.end(), other) != siblings.end();
}

bool NodeElement::macroSiblingExists(NodeElement* other) const
{
	return std::find(macroSiblings.begin(), macroSiblings.end(), other) != macroSiblings.end();
}

bool NodeElement::addSibling(NodeElement* other)
{
	if (!other || other == this || siblingExists(other))
		return false;
	// Both ends are tested before either list changes, so a refusal leaves no one-sided link. With
	// 998 links one more is accepted; with 999 it is refused.
	if (siblings.size() + 1 > kMaxLinks || other->siblings.size() + 1 > kMaxLinks)
		return false;
	siblings.push_back(other);
	other->siblings.push_back(this);
	return true;
}

void NodeElement::removeSibling(NodeElement* other)
{
	// Each erased entry is erased before the other end is told, so the mutual calls end.
	for (size_t i = 0; i < siblings.size();) {
		if (siblings[i] == other) {
			// The next entry slides into place i, so i advances only when nothing was erased.
			siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(i));
			// The other end erases this node and calls back here; that call finds no entry left
			// and returns, which ends the exchange.
			other->removeSibling(this);
		} else {
			++i;
		}
	}
}

void NodeElement::clearSiblings()
{
	while (!siblings.empty()) {
		NodeElement* first = siblings.front();
		// This call also takes the entry out of our own list through the call back, so the loop
		// works from the front instead of iterating over a shrinking vector.
		first->removeSibling(this);
		// A link the other end did not hold back (a damaged file) goes from this end alone.
		if (!siblings.empty() && siblings.front() == first)
			removeSibling(first);
	}
}

bool NodeElement::addMacroSibling(NodeElement* other, double distance)
{
	if (!other || other == this || macroSiblingExists(other))
		return false;
	if (macroSiblings.size() + 1 > kMaxLinks || other->macroSiblings.size() + 1 > kMaxLinks)
		return false;
	macroSiblings.push_back(other);
	macroSiblingDistances.push_back(distance);
	other->macroSiblings.push_back(this);
	other->macroSiblingDistances.push_back(distance);
	return true;
}

void NodeElement::removeMacroSibling(NodeElement* other)
{
	for (size_t i = 0; i < macroSiblings.size();) {
		if (macroSiblings[i] == other) {
			// Link and cost go from the same index before the other end is told, so the nested
			// call back sees matching lists.
			macroSiblings.erase(macroSiblings.begin() + static_cast<std::ptrdiff_t>(i));
			if (i < macroSiblingDistances.size())
				macroSiblingDistances.erase(
					macroSiblingDistances.begin() + static_cast<std::ptrdiff_t>(i));
			other->removeMacroSibling(this);
		} else {
			++i;
		}
	}
}

void NodeElement::clearMacroSiblings()
{
	while (!macroSiblings.empty()) {
		NodeElement* first = macroSiblings.front();
		first->removeMacroSibling(this);
		if (!macroSiblings.empty() && macroSiblings.front() == first)
			removeMacroSibling(first);
	}
	macroSiblingDistances.clear();
}

// ---- record ----

void NodeElement::writeBinary(std::map<Element*, int>& index, OvGUI::BinaryFile& file, int)
{
	auto indexOf = [&index](NodeElement* n) {
		auto it = index.find(n);
		return it == index.end() ? -1 : it->second;
	};
	file.writeBoolean(macroNode);
	file.writeUnsignedChar(nodeKind);
	file.writeInt(OvGUI::roundToInt(pos.x));
	file.writeInt(OvGUI::roundToInt(pos.y));
	// The full count is written even when some links have no index; those follow as -1, so count
	// and entries agree.
	file.writeInt(static_cast<int32_t>(siblings.size()));
	for (NodeElement* s : siblings)
		file.writeInt(indexOf(s));
	file.writeInt(static_cast<int32_t>(macroSiblings.size()));
	for (size_t i = 0; i < macroSiblings.size(); ++i) {
		file.writeInt(indexOf(macroSiblings[i]));
		file.writeDouble(i < macroSiblingDistances.size() ? macroSiblingDistances[i] : 0.0);
	}
}

void NodeElement::readBinary(std::vector<NodeElement*>& nodes, OvGUI::BinaryFile& file, int)
{
	// A count beyond the bytes left marks the file damaged and stops. A link that names no
	// node of the block, this node itself, a node already linked, or one past what a node can
	// hold is skipped and the rest of the record read on: the record keeps its length, so the
	// records after it stay in step, and the two-way unlinking relies on each end listing the
	// other once.
	int skipped = 0;
	auto linkable = [&](int32_t i, std::vector<NodeElement*> const& have) -> NodeElement* {
		// The sign is tested before the cast, so -1 from a link without an index ends as a skipped
		// link.
		NodeElement* n = i >= 0 && static_cast<size_t>(i) < nodes.size()
			? nodes[static_cast<size_t>(i)]
			: nullptr;
		if (!n || n == this || have.size() >= kMaxLinks
			|| std::find(have.begin(), have.end(), n) != have.end()) {
			++skipped;
			return nullptr;
		}
		return n;
	};
	// The lists are appended to, not emptied, so links already held stay and count towards
	// kMaxLinks.
	macroNode = file.readBoolean();
	nodeKind = file.readUnsignedChar();
	int32_t x = file.readInt();
	int32_t y = file.readInt();
	pos = OvGUI::Vector2d(x, y);

	int32_t count = file.readInt();
	if (file.isDamaged() || !file.countFits(count, 4))
		return;
	for (int32_t i = 0; i < count; ++i)
		if (NodeElement* n = linkable(file.readInt(), siblings))
			siblings.push_back(n);

	count = file.readInt();
	// A macro entry takes 12 bytes, a 4-byte index and an 8-byte cost.
	if (file.isDamaged() || !file.countFits(count, 12))
		return;
	for (int32_t i = 0; i < count; ++i) {
		NodeElement* n = linkable(file.readInt(), macroSiblings);
		// The cost is read even for a skipped link; otherwise the next index would be taken from
		// the middle of this entry.
		double distance = file.readDouble();
		if (n) {
			macroSiblings.push_back(n);
			macroSiblingDistances.push_back(distance);
		}
	}

	// Told in the line of the level file being read, which names it.
	if (skipped > 0 && !file.isDamaged()) {
		auto self = std::find(nodes.begin(), nodes.end(), this);
		TDbgFileReport::Note("path node %d at (%d, %d): skipped %d of its links (outside the "
							 "block, to the node itself, repeated, or past the 999th)",
			static_cast<int>(self - nodes.begin()), x, y, skipped);
	}
}

// ---- debug drawing ----

void NodeElement::draw(OvGUI::Window* window)
{
	switch (nodeKind) {
	case 2:
		draw(window, false, 0.2f, 0.2f, 0.2f, 1.0f);
		break;
	case 1:
		draw(window, false, 0.5f, 0.0f, 0.0f, 1.0f);
		break;
	default:
		draw(window, false, 1.0f, 0.0f, 0.0f, 1.0f);
		break;
	}
}

void NodeElement::draw(OvGUI::Window* window, bool filled, float r, float g, float b, float a)
{
	if (!window)
		return;
	auto screenX = [window](NodeElement* n) {
		return window->spriteToScreenX(static_cast<int>(SaturateToInt32(n->pos.x)));
	};
	auto screenY = [window](NodeElement* n) {
		return window->spriteToScreenY(static_cast<int>(SaturateToInt32(n->pos.y)));
	};
	int const x = screenX(this);
	int const y = screenY(this);
	// With a side of 14 this gives 7 for a macro node and 4.9, cut to 4, for others.
	int const radius = SaturateToInt32((macroNode ? 0.5 : 0.35) * getWidth());
	OvGUI::Shapes* shapes = OvGUI::Shapes::instance();
	if (filled)
		shapes->drawFillCircle(x, y, radius, r, g, b, a);
	else
		shapes->drawCircleEdge(x, y, radius, r, g, b, a);
	// A two-way link is drawn once from each end, so its line is laid down twice when both nodes
	// are drawn.
	for (NodeElement* s : siblings)
		shapes->drawLine(x, y, screenX(s), screenY(s), 1, 1, 1, 0.15);
	for (NodeElement* m : macroSiblings)
		shapes->drawLine(x, y, screenX(m), screenY(m), 0, 0.5, 1, 0.5);
}
