#pragma once

#include <map>
#include <memory>

#include "base/str.h"
#include "game/economy/grounditemtype.h"

// The table of ground looks, read once from "grounditemtypes.xml" in the editable-assets
// folder when first used (reading the item types uses it first): a root of any name whose
// children "grounditemtype" are read as GroundItemType describes. A look whose
// "groundcellname" names no image-map cell has no size to take and is left out of the table;
// an item type naming it then has no ground look and is never placed in a level. A later look
// of a name replaces an earlier one. A missing file leaves the table empty.
class GroundItemTypes {
public:
	static GroundItemTypes* instance();
	static void deleteInstance();
	static constexpr char const* kFileName = "grounditemtypes.xml";

	~GroundItemTypes();
	GroundItemTypes(GroundItemTypes const&) = delete;
	GroundItemTypes& operator=(GroundItemTypes const&) = delete;

	// Null for an unknown name.
	GroundItemType* getGroundItemTypeFromString(str name) const;
	std::map<str, std::unique_ptr<GroundItemType>> const& getAll() const { return byName; }

private:
	GroundItemTypes();
	void readXML();

	static std::unique_ptr<GroundItemTypes> sInstance;

	str path;
	std::map<str, std::unique_ptr<GroundItemType>> byName;
};
