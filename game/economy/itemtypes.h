#pragma once

#include <map>
#include <memory>

#include "base/str.h"
#include "game/economy/itemtype.h"

class GameSession;
class ItemElement;

// The table of item types, read once from "itemtypes.xml" in the editable-assets folder: a
// root of any name whose children "itemtype" are read as ItemType describes. A later type of
// a name replaces an earlier one (the earlier one is kept alive, as pointers to it may have
// been handed out during reading). A missing file leaves the table empty; a damaged one is
// logged once by the XML reader and leaves it empty too. The map is in byte order of the
// names, the order every walk over all types follows.
class ItemTypes {
public:
	static ItemTypes* instance();
	static void deleteInstance();

	~ItemTypes();
	ItemTypes(ItemTypes const&) = delete;
	ItemTypes& operator=(ItemTypes const&) = delete;

	// Null for an unknown name.
	ItemType* getItemTypeFromString(str name) const;
	std::map<str, ItemType*> const& getAll() const { return byName; }
	// A new pick-up of the named type for the session, owned by the caller; null, and
	// nothing made, for an unknown name or a type without a ground look.
	std::unique_ptr<ItemElement> createItemElement(str name, GameSession* game);
	str getPath() const { return path; }

private:
	ItemTypes();
	void readXML();

	static std::unique_ptr<ItemTypes> sInstance;

	str path;
	std::vector<std::unique_ptr<ItemType>> owned;
	std::map<str, ItemType*> byName;
};
