/*
 * Keeps the one table of door templates, created and filled from its file on the first instance()
 * call, and again after deleteInstance().
 */
#include "game/objects/doortypes.h"

#include "toolkit/files/pathnames.h"

std::unique_ptr<DoorTypes> DoorTypes::sInstance;

DoorTypes* DoorTypes::instance()
{
	if (!sInstance) {
		sInstance.reset(new DoorTypes());
		// Runs once sInstance is set, so a nested instance() call finds the table.
		sInstance->readXML();
	}
	return sInstance.get();
}

void DoorTypes::deleteInstance()
{
	sInstance.reset();
}

DoorTypes::DoorTypes()
	: path(OvGUI::Pathnames::instance()->getEditableAssets() + str("doortypes.xml"))
{
}

DoorTypes::~DoorTypes() = default;

DoorType* DoorTypes::getDoorTypeFromString(str name) const
{
	return types.find(name);
}

void DoorTypes::readXML()
{
	types.readXML(path, "doortype", "Door types");
}
