#pragma once

#include "base/str.h"

#include <memory>

class TXmlNode;

namespace OvGUI {

// A handle to one element of an XML tree. An element made with XmlElement(name) owns its new
// node until it is inserted into a parent or set as a document's root; elements got from a
// document or by iteration only refer to nodes of that document's tree.
//
// Queries return a status, not a success flag: false when a value was found and stored,
// true when the attribute is absent or empty and the target was left as it was, so callers
// preset their defaults. Numbers are read as stringToInt/stringToDouble/stringToFloat read
// them (a text without a leading number stores 0 and counts as found); a bool counts only
// as the exact text "true" or "false". A number text that is not one number of its type
// ("0x10", "12abc", "nan", "1e309") is a fault of the file being read, told in the file's
// one line (see TDbgFileReport::Note) with the value used: the leading number, or for a
// double or float beyond its range the value out held before.
//
// Inserting copies the child's whole subtree as it is at that moment and invalidates the
// child's handle, so trees are built bottom-up.
class XmlElement {
public:
	explicit XmlElement(str name);
	// A handle that refers to a node without owning it; null gives an invalid element.
	explicit XmlElement(TXmlNode* node);
	// Copies refer to the same node and never own it.
	XmlElement(XmlElement const& other);
	XmlElement(XmlElement&& other) noexcept;
	XmlElement& operator=(XmlElement const& other);
	XmlElement& operator=(XmlElement&& other) noexcept;
	~XmlElement();

	bool isValid() const { return node != nullptr; }
	str getName() const;
	void resetIterateChildren();
	// The next child element in document order (invalid at the end), its own cursor
	// restarted. Comments and declarations, which the parsed tree keeps as children, are
	// passed over.
	XmlElement iterateChildren();
	// The next child with exactly that name; others on the way are passed over.
	XmlElement iterateChildren(str name);

	bool queryIntAttribute(str name, int& out) const;
	bool queryDoubleAttribute(str name, double& out) const;
	bool queryFloatAttribute(str name, float& out) const;
	bool queryStringAttribute(str name, str& out) const;
	bool queryBoolAttribute(str name, bool& out) const;

	// The same for a number the game can only use within [low, high]: a value outside is
	// taken as the nearest end, and a text with no number at all ("nan", "inf") leaves out as
	// it was; either is a fault of the file being read, told in the file's one line with the
	// value the game uses instead.
	bool queryIntAttribute(str name, int& out, int low, int high) const;
	bool queryDoubleAttribute(str name, double& out, double low, double high) const;
	bool queryFloatAttribute(str name, float& out, float low, float high) const;
	// The element as a fault line names it: its tag and, when it has one, its name
	// ("itemtype sword_1").
	str describe() const;

	// Replace the value of the attribute of that name, or append a new one.
	void setAttribute(str name, int value);
	void setAttribute(str name, str value);
	void setAttribute(str name, char const* value) { setAttribute(name, str(value)); }
	void setDoubleAttribute(str name, double value);
	void setFloatAttribute(str name, float value);
	void setBoolAttribute(str name, bool value);

	void insertEndChild(XmlElement& child);

	TXmlNode* getNode() const { return node; }
	// Whether a node of the parsed tree with this name is an element: comments,
	// declarations and text are kept as nodes whose names start with "!" or "?" or are empty.
	static bool isElementName(str const& name);
	// Copies node's subtree (name, attributes, text, children) as a new last child of parent.
	static void copySubtree(TXmlNode* node, TXmlNode* parent);
	// Gives up the node (deleting it when owned) and becomes invalid.
	void release();

private:
	// Holds the node while the element owns it.
	std::unique_ptr<TXmlNode> owned;
	// The node, owned or not; null for an invalid element.
	TXmlNode* node = nullptr;
};

} // namespace OvGUI
