#pragma once

#include <map>
#include <memory>

#include "base/dbgfilereport.h"
#include "base/str.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"

// Definitions read from one XML file: every child of the root (the root may have any name)
// that carries the child name becomes a Def through Def::readXML and is filed under its
// getName. A later definition of a name replaces an earlier one; a missing or unreadable file
// adds nothing and is told in one line, what naming what the file holds ("Door types"); a
// definition without a name is skipped, told in the file's one line.
template <class Def>
class DefinitionTable {
public:
	void readXML(str const& path, char const* childName, char const* what)
	{
		OvGUI::XmlDocument doc(path, false, what);
		if (!doc.isLoadOkay())
			return;
		OvGUI::XmlElement root = doc.getRoot();
		if (!root.isValid())
			return;
		root.resetIterateChildren();
		for (OvGUI::XmlElement child = root.iterateChildren(childName); child.isValid();
		     child = root.iterateChildren(childName)) {
			auto def = std::make_unique<Def>();
			def->readXML(child);
			str name = def->getName();
			if (name.length() == 0) {
				TDbgFileReport::Note("a %s without a name; skipped", childName);
				continue;
			}
			defs[name] = std::move(def);
		}
	}

	// Null for an unknown name.
	Def* find(str const& name) const
	{
		auto it = defs.find(name);
		return it == defs.end() ? nullptr : it->second.get();
	}

	size_t size() const { return defs.size(); }

private:
	std::map<str, std::unique_ptr<Def>> defs;
};
