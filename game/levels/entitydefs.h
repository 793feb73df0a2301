#pragma once

#include <map>
#include <memory>

#include "base/str.h"
#include "game/levels/entitydef.h"

namespace OvGUI {
class XmlDocument;
}

// The table of entity definitions, read once from "entitydefs.xml" in the editable-assets
// folder: a root element of any name whose children "entitydef" are definitions as EntityDef
// describes (other children are passed over). A later definition of a name replaces an
// earlier one. A missing file leaves the table empty; a damaged one too, with the one line
// the XML reader logs naming it.
class EntityDefs {
public:
	static EntityDefs* instance();
	static void deleteInstance();

	~EntityDefs();
	EntityDefs(EntityDefs const&) = delete;
	EntityDefs& operator=(EntityDefs const&) = delete;

	// Null for an unknown name.
	EntityDef* getEntityDef(str name) const;
	// Reads the editable-assets folder's file of that name into the table (what it held
	// stays when the file gives no document), then resolves the reaction records.
	void readXML(str fileName);
	size_t size() const { return defs.size(); }

private:
	EntityDefs();

	static std::unique_ptr<EntityDefs> sInstance;

	std::unique_ptr<OvGUI::XmlDocument> document;
	std::map<str, std::unique_ptr<EntityDef>> defs;
};
