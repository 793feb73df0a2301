#pragma once

#include <memory>

#include "base/str.h"
#include "game/objects/definitiontable.h"
#include "game/objects/doortype.h"

// The table of door templates, read once from "doortypes.xml" in the editable-assets folder:
// a root element of any name whose children "doortype" are read as DoorType describes. A
// later template of a name replaces an earlier one; a missing or unreadable file leaves the
// table empty, and every door record then names an unknown template and is skipped.
class DoorTypes {
public:
	static DoorTypes* instance();
	static void deleteInstance();

	~DoorTypes();
	DoorTypes(DoorTypes const&) = delete;
	DoorTypes& operator=(DoorTypes const&) = delete;

	// Null for an unknown name.
	DoorType* getDoorTypeFromString(str name) const;
	void readXML();
	size_t size() const { return types.size(); }
	str getPath() const { return path; }

private:
	DoorTypes();

	static std::unique_ptr<DoorTypes> sInstance;

	str path;
	DefinitionTable<DoorType> types;
};
