#include "toolkit/files/xmlelement.h"

#include <utility>
#include <vector>

#include "base/dbgfilereport.h"
#include "xml/xmlnode.h"
#include "toolkit/files/utils.h"

#include <cstdio>
#include <string>

namespace OvGUI {

XmlElement::XmlElement(str name)
	: owned(std::make_unique<TXmlNode>(name.c_str())), node(owned.get())
{
}

XmlElement::XmlElement(TXmlNode* node) : node(node) {}

XmlElement::XmlElement(XmlElement const& other) : node(other.node) {}

XmlElement::XmlElement(XmlElement&& other) noexcept
	: owned(std::move(other.owned)), node(other.node)
{
	other.node = nullptr;
}

XmlElement& XmlElement::operator=(XmlElement const& other)
{
	if (this != &other) {
		TXmlNode* target = other.node;
		release();
		node = target;
	}
	return *this;
}

XmlElement& XmlElement::operator=(XmlElement&& other) noexcept
{
	if (this != &other) {
		release();
		owned = std::move(other.owned);
		node = other.node;
		other.node = nullptr;
	}
	return *this;
}

XmlElement::~XmlElement() = default;

void XmlElement::release()
{
	owned.reset();
	node = nullptr;
}

str XmlElement::getName() const
{
	return node ? node->GetName() : str();
}

void XmlElement::resetIterateChildren()
{
	if (node)
		node->ResetChildren();
}

bool XmlElement::isElementName(str const& name)
{
	char const first = name.c_str()[0];
	return first != 0 && first != '!' && first != '?';
}

XmlElement XmlElement::iterateChildren()
{
	// The parsed tree keeps comments and declarations as children too; a reader of a list
	// would take each for a record with every value at its default.
	str childName;
	TXmlNode* child = nullptr;
	while (node && node->GetNextChild(&childName, &child) && child) {
		if (isElementName(childName)) {
			child->ResetChildren();
			return XmlElement(child);
		}
	}
	return XmlElement(static_cast<TXmlNode*>(nullptr));
}

XmlElement XmlElement::iterateChildren(str name)
{
	if (node) {
		str childName;
		TXmlNode* child = nullptr;
		while (node->GetNextChild(&childName, &child)) {
			if (child && childName == name) {
				child->ResetChildren();
				return XmlElement(child);
			}
		}
	}
	return XmlElement(static_cast<TXmlNode*>(nullptr));
}

namespace {

// The attribute's text; false when the element is invalid or the value absent or empty.
bool attributeText(TXmlNode* node, str const& name, str& value)
{
	if (!node)
		return false;
	value = node->GetAttribute(name.c_str());
	return value.length() > 0;
}

} // namespace

bool XmlElement::queryIntAttribute(str name, int& out) const
{
	str value;
	if (!attributeText(node, name, value))
		return true;
	out = stringToInt(value);
	return false;
}

bool XmlElement::queryDoubleAttribute(str name, double& out) const
{
	str value;
	if (!attributeText(node, name, value))
		return true;
	out = stringToDouble(value);
	return false;
}

bool XmlElement::queryFloatAttribute(str name, float& out) const
{
	str value;
	if (!attributeText(node, name, value))
		return true;
	out = stringToFloat(value);
	return false;
}

namespace {

// Shortest text that reads back as the same value, in the "C" locale.
std::string numberText(double value)
{
	char text[32];
	std::snprintf(text, sizeof text, "%.9g", value);
	return text;
}

// Whole numbers exactly: the widest int bounds are not rounded.
std::string numberText(int value)
{
	return std::to_string(value);
}

// Checks a value read from the attribute against [low, high]; a fault names the element,
// the attribute, its text and the value used.
template <typename T>
bool checkRange(XmlElement const& element, str const& name, str const& text, T read, T& out,
	T low, T high)
{
	if (read != read) { // NaN
		TDbgFileReport::Note("%s: %s \"%s\" is not a number; %s used", element.describe().c_str(),
			name.c_str(), text.c_str(), numberText(out).c_str());
		return false;
	}
	T const used = read < low ? low : read > high ? high : read;
	if (used != read)
		TDbgFileReport::Note("%s: %s %s is outside %s to %s; %s used", element.describe().c_str(),
			name.c_str(), text.c_str(), numberText(low).c_str(), numberText(high).c_str(),
			numberText(used).c_str());
	out = used;
	return true;
}

// A ranged query: true when the attribute is absent (out unchanged), as the plain queries.
template <typename T, typename Parse>
bool queryInRange(XmlElement const& element, TXmlNode* node, str const& name, T& out, T low,
	T high, Parse parse)
{
	str value;
	if (!attributeText(node, name, value))
		return true;
	checkRange(element, name, value, T(parse(value)), out, low, high);
	return false;
}

} // namespace

bool XmlElement::queryIntAttribute(str name, int& out, int low, int high) const
{
	return queryInRange(*this, node, name, out, low, high, stringToInt);
}

bool XmlElement::queryDoubleAttribute(str name, double& out, double low, double high) const
{
	return queryInRange(*this, node, name, out, low, high, stringToDouble);
}

bool XmlElement::queryFloatAttribute(str name, float& out, float low, float high) const
{
	return queryInRange(*this, node, name, out, low, high, stringToFloat);
}

str XmlElement::describe() const
{
	if (!node)
		return str("(no element)");
	str const label = node->GetAttribute("name");
	if (label.length() == 0)
		return node->GetName();
	return node->GetName() + " " + label;
}

bool XmlElement::queryStringAttribute(str name, str& out) const
{
	str value;
	if (!attributeText(node, name, value))
		return true;
	out = value;
	return false;
}

bool XmlElement::queryBoolAttribute(str name, bool& out) const
{
	str value;
	if (!attributeText(node, name, value))
		return true;
	if (value == str("true")) {
		out = true;
		return false;
	}
	if (value == str("false")) {
		out = false;
		return false;
	}
	return true;
}

void XmlElement::setAttribute(str name, int value)
{
	if (node)
		node->SetAttribute(name.c_str(), intToString(value).c_str());
}

void XmlElement::setAttribute(str name, str value)
{
	if (node)
		node->SetAttribute(name.c_str(), value.c_str());
}

void XmlElement::setDoubleAttribute(str name, double value)
{
	if (node)
		node->SetAttribute(name.c_str(), doubleToString(value).c_str());
}

void XmlElement::setFloatAttribute(str name, float value)
{
	setDoubleAttribute(name, static_cast<double>(value));
}

void XmlElement::setBoolAttribute(str name, bool value)
{
	if (node)
		node->SetAttribute(name.c_str(), value ? "true" : "false");
}

namespace {

void copyInto(TXmlNode* source, TXmlNode* parent)
{
	// An explicit stack rather than recursion, so a deep tree cannot exhaust the stack.
	std::vector<std::pair<TXmlNode*, TXmlNode*>> pending{{source, parent}};
	while (!pending.empty()) {
		auto [from, into] = pending.back();
		pending.pop_back();
		TXmlNode* copy = into->CreateChild(from->GetName().c_str());
		for (TXmlNode::TAttribute const& a : from->GetAttributes())
			copy->OnAttribute(a.mName, a.mValue, a.mQuoted);
		str content = from->GetContent();
		if (content.length() > 0)
			copy->OnContent(content, static_cast<int>(content.length()));
		// Children are created in document order: push them in reverse.
		std::vector<TXmlNode*> children;
		from->ResetChildren();
		TXmlNode* child = nullptr;
		while (from->GetNextChild(nullptr, &child))
			children.push_back(child);
		from->ResetChildren();
		for (auto it = children.rbegin(); it != children.rend(); ++it)
			pending.emplace_back(*it, copy);
	}
}

} // namespace

void XmlElement::copySubtree(TXmlNode* source, TXmlNode* parent)
{
	if (!source || !parent)
		return;
	// Through a detached copy first: the parent may lie inside the source's own subtree,
	// and a direct copy would then walk into what it is adding.
	TXmlNode holder;
	copyInto(source, &holder);
	TXmlNode* detached = nullptr;
	holder.ResetChildren();
	if (holder.GetNextChild(nullptr, &detached) && detached)
		copyInto(detached, parent);
}

void XmlElement::insertEndChild(XmlElement& child)
{
	if (!node || !child.node || child.node == node)
		return;
	copySubtree(child.node, node);
	child.release();
}

} // namespace OvGUI
