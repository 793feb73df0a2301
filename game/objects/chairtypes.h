#pragma once

#include <memory>

#include "base/str.h"
#include "game/objects/chairtype.h"
#include "game/objects/definitiontable.h"

// The table of chair types, read once from "chairtypes.xml" in the editable-assets folder:
// a root element of any name whose children "chairtype" are read as ChairType describes. A
// later type of a name replaces an earlier one; a missing or unreadable file leaves the
// table empty, and every chair record then names an unknown type and is skipped.
class ChairTypes {
public:
	static ChairTypes* instance();
	static void deleteInstance();

	~ChairTypes();
	ChairTypes(ChairTypes const&) = delete;
	ChairTypes& operator=(ChairTypes const&) = delete;

	// Null for an unknown name.
	ChairType* getChairTypeFromString(str name) const;
	void readXML();
	size_t size() const { return types.size(); }
	str getPath() const { return path; }

private:
	ChairTypes();

	static std::unique_ptr<ChairTypes> sInstance;

	str path;
	DefinitionTable<ChairType> types;
};
