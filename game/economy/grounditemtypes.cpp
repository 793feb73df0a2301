/*
 * Loads the ground looks on first use into a map by name that owns them, so pointers handed out
 * hold until deleteInstance.
 */
#include "game/economy/grounditemtypes.h"

#include "toolkit/files/pathnames.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"

std::unique_ptr<GroundItemTypes> GroundItemTypes::sInstance;

GroundItemTypes* GroundItemTypes::instance()
{
	if (!sInstance) {
		// Stored before reading, so a call to instance() made during the read finds this object
		// instead of starting another.
		sInstance.reset(new GroundItemTypes());
		sInstance->readXML();
	}
	return sInstance.get();
}

void GroundItemTypes::deleteInstance()
{
	sInstance.reset();
}

GroundItemTypes::GroundItemTypes()
	: path(OvGUI::Pathnames::instance()->getEditableAssets() + str(kFileName))
{
}

GroundItemTypes::~GroundItemTypes() = default;

GroundItemType* GroundItemTypes::getGroundItemTypeFromString(str name) const
{
	auto it = byName.find(name);
	return it == byName.end() ? nullptr : it->second.get();
}

void GroundItemTypes::readXML()
{
	OvGUI::XmlDocument::forEachRootChild(path, false, "grounditemtype",
		[&](OvGUI::XmlElement& child) {
			auto type = std::make_unique<GroundItemType>();
			type->readXML(child);
			// Without its cell a look has no size and nothing to draw.
			if (!type->getCell())
				return;
			// The name is taken before the move leaves type empty.
			str const key = type->getName();
			byName[key] = std::move(type);
		}, "Ground item types");
}
