/*
 * Builds the table of item types on first use and hands out borrowed pointers into it, which stay
 * good until deleteInstance.
 */
#include "game/economy/itemtypes.h"

#include "game/economy/itemelement.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"

std::unique_ptr<ItemTypes> ItemTypes::sInstance;

ItemTypes* ItemTypes::instance()
{
	if (!sInstance) {
		// Stored before the file is read, so that a call of instance() during reading gets this
		// table instead of starting a second one.
		sInstance.reset(new ItemTypes());
		sInstance->readXML();
	}
	return sInstance.get();
}

void ItemTypes::deleteInstance()
{
	sInstance.reset();
}

ItemTypes::ItemTypes()
	: path(OvGUI::Pathnames::instance()->getEditableAssets() + str("itemtypes.xml"))
{
}

ItemTypes::~ItemTypes() = default;

ItemType* ItemTypes::getItemTypeFromString(str name) const
{
	auto it = byName.find(name);
	return it == byName.end() ? nullptr : it->second;
}

void ItemTypes::readXML()
{
	OvGUI::XmlDocument::forEachRootChild(path, false, "itemtype", [&](OvGUI::XmlElement& child) {
		auto type = std::make_unique<ItemType>();
		type->readXML(child);
		// The name is known only once the type has read its element. Moving the owner afterwards
		// leaves the object, and so the map's pointer, in place.
		byName[type->getName()] = type.get();
		owned.push_back(std::move(type));
	}, "Item types");
}

std::unique_ptr<ItemElement> ItemTypes::createItemElement(str name, GameSession* game)
{
	ItemType* type = getItemTypeFromString(name);
	return type ? type->createItemElement(game) : nullptr;
}
