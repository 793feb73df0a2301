#pragma once

#include <memory>

#include "base/str.h"
#include "game/objects/clickobjectelementdef.h"
#include "game/objects/definitiontable.h"

// The table of click-object kinds, read once from "clickobjectdefs.xml" in the
// editable-assets folder when first used: every child "clickobjectdef" of the root (of any
// name), in file order, as ClickObjectElementDef describes; other children are passed over.
// A later definition of a name replaces an earlier one; a missing or unreadable file leaves
// the table empty without a message. The tile definitions are looked up while reading.
class ClickObjectElementDefs {
public:
	static ClickObjectElementDefs* instance();
	static void deleteInstance();

	~ClickObjectElementDefs();
	ClickObjectElementDefs(ClickObjectElementDefs const&) = delete;
	ClickObjectElementDefs& operator=(ClickObjectElementDefs const&) = delete;

	// Null for an unknown name; the lookup adds nothing.
	ClickObjectElementDef* getClickObjectDefFromString(str name) const;
	size_t size() const { return defs.size(); }
	str getPath() const { return path; }

private:
	ClickObjectElementDefs();
	void readXML();

	static std::unique_ptr<ClickObjectElementDefs> sInstance;

	str path;
	DefinitionTable<ClickObjectElementDef> defs;
};
