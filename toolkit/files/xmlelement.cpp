#include "toolkit/files/xmlelement.h"

#include <utility>
#include <vector>

#include "base/dbgfilereport.h"
#include "xml/xmlnode.h"
#include "toolkit/files/utils.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <type_traits>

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

// A text that is not one number the type holds, told as a fault of the file being read with
// the value the game uses instead.
template <typename T>
void noteUnread(XmlElement const& element, str const& name, str const& text, NumberText read,
	T used)
{
	if (read == NumberText::kTooLarge && std::is_integral<T>::value)
		TDbgFileReport::Note("%s: %s %s is outside %s to %s; %s used", element.describe().c_str(),
			name.c_str(), text.c_str(), numberText(std::numeric_limits<T>::lowest()).c_str(),
			numberText(std::numeric_limits<T>::max()).c_str(), numberText(used).c_str());
	else if (read == NumberText::kTooLarge)
		TDbgFileReport::Note("%s: %s %s is too large a number; %s used", element.describe().c_str(),
			name.c_str(), text.c_str(), numberText(used).c_str());
	else
		TDbgFileReport::Note("%s: %s \"%s\" is not a number; %s used", element.describe().c_str(),
			name.c_str(), text.c_str(), numberText(used).c_str());
}

// A plain query: what the text begins with is stored (0 when it begins with no number), as
// the conversions read it, except a double or float beyond its range, which leaves out as it
// was; a text that is not one number is told.
template <typename T, typename Parse>
bool queryNumber(XmlElement const& element, TXmlNode* node, str const& name, T& out, Parse parse)
{
	str value;
	if (!attributeText(node, name, value))
		return true;
	NumberText read = NumberText::kWhole;
	T const got = parse(value, read);
	if (read == NumberText::kWhole) {
		out = got;
		return false;
	}
	if (std::isfinite(double(got)))
		out = got;
	noteUnread(element, name, value, read, out);
	return false;
}

// A ranged query: true when the attribute is absent (out unchanged), as the plain queries. A
// value outside [low, high] is taken as the nearest end (infinities too), a text with no
// number at all leaves out as it was; either, or a number followed by other characters, is
// told with the value used.
template <typename T, typename Parse>
bool queryInRange(XmlElement const& element, TXmlNode* node, str const& name, T& out, T low,
	T high, Parse parse)
{
	str value;
	if (!attributeText(node, name, value))
		return true;
	NumberText read = NumberText::kWhole;
	T const got = parse(value, read);
	// No number at all ("nan", "abc"): what out held (the caller's default) stays.
	if (read == NumberText::kNone) {
		noteUnread(element, name, value, read, out);
		return false;
	}
	T const used = got < low ? low : got > high ? high : got;
	if (read == NumberText::kFollowed)
		noteUnread(element, name, value, read, used);
	else if (used != got)
		TDbgFileReport::Note("%s: %s %s is outside %s to %s; %s used", element.describe().c_str(),
			name.c_str(), value.c_str(), numberText(low).c_str(), numberText(high).c_str(),
			numberText(used).c_str());
	else if (read == NumberText::kTooLarge)
		noteUnread(element, name, value, read, used);
	out = used;
	return false;
}

// The conversions as the templates take them.
int readInt(str const& text, NumberText& read)
{
	return stringToInt(text, read);
}

double readDouble(str const& text, NumberText& read)
{
	return stringToDouble(text, read);
}

float readFloat(str const& text, NumberText& read)
{
	return stringToFloat(text, read);
}

} // namespace

bool XmlElement::queryIntAttribute(str name, int& out) const
{
	return queryNumber(*this, node, name, out, readInt);
}

bool XmlElement::queryDoubleAttribute(str name, double& out) const
{
	return queryNumber(*this, node, name, out, readDouble);
}

bool XmlElement::queryFloatAttribute(str name, float& out) const
{
	return queryNumber(*this, node, name, out, readFloat);
}

bool XmlElement::queryIntAttribute(str name, int& out, int low, int high) const
{
	return queryInRange(*this, node, name, out, low, high, readInt);
}

bool XmlElement::queryDoubleAttribute(str name, double& out, double low, double high) const
{
	return queryInRange(*this, node, name, out, low, high, readDouble);
}

bool XmlElement::queryFloatAttribute(str name, float& out, float low, float high) const
{
	return queryInRange(*this, node, name, out, low, high, readFloat);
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
