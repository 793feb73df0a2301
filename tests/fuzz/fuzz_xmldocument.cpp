// Loads arbitrary bytes as a game XML document, plain (text or "ZXML") and encrypted (Base64
// of the enciphered text), walks every element with the typed queries the game uses, and
// copies the tree into a new document.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/file.h"
#include "base/debug.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"

namespace {

void walk(OvGUI::XmlElement root)
{
	// An explicit stack: the parser caps the depth, but the walk should not rely on it.
	std::vector<OvGUI::XmlElement> pending{root};
	while (!pending.empty()) {
		OvGUI::XmlElement e = pending.back();
		pending.pop_back();
		int i = 0;
		double d = 0;
		float f = 0;
		bool b = false;
		str s;
		e.queryIntAttribute("x", i);
		e.queryDoubleAttribute("y", d);
		e.queryFloatAttribute("circleradius", f);
		e.queryBoolAttribute("visible", b);
		e.queryStringAttribute("name", s);
		// The queries that hold a value to a range, and note what they refuse.
		e.queryIntAttribute("width", i, 320, 16384);
		e.queryDoubleAttribute("musicvolume", d, 0.0, 1.0);
		e.queryFloatAttribute("r", f, 0.0f, 1.0f);
		e.describe();
		e.getName();
		e.resetIterateChildren();
		for (OvGUI::XmlElement c = e.iterateChildren(); c.isValid(); c = e.iterateChildren())
			pending.push_back(c);
	}
}

void load(bool encrypted)
{
	OvGUI::XmlDocument doc("fuzz.xml", encrypted);
	if (!doc.isLoadOkay())
		return;
	walk(doc.getRoot());
	OvGUI::XmlElement root = doc.getRoot();
	OvGUI::XmlDocument copy(false);
	copy.setRoot(root);
	walk(copy.getRoot());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
	static bool quiet = [] {
		SetDbgSink([](char const*) {});
		return true;
	}();
	(void)quiet;
	if (size > 1u << 20)
		return 0;
	TFile::AddMemoryFile("fuzz.xml", data, static_cast<uint32_t>(size));
	load(false);
	load(true);
	TFile::AddMemoryFile("fuzz.xml", nullptr, 0);
	return 0;
}
