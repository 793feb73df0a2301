#include "game/objects/doortypes.h"

#include "toolkit/pathnames.h"
#include "toolkit/xmldocument.h"
#include "toolkit/xmlelement.h"

std::unique_ptr<DoorTypes> DoorTypes::sInstance;

DoorTypes* DoorTypes::instance()
{
	if (!sInstance) {
		sInstance.reset(new DoorTypes());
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
	auto it = types.find(name);
	return it == types.end() ? nullptr : it->second.get();
}

void DoorTypes::readXML()
{
	OvGUI::XmlDocument doc(path, false);
	if (!doc.isLoadOkay())
		return;
	OvGUI::XmlElement root = doc.getRoot();
	if (!root.isValid())
		return;
	root.resetIterateChildren();
	for (OvGUI::XmlElement child = root.iterateChildren("doortype"); child.isValid();
	     child = root.iterateChildren("doortype")) {
		auto type = std::make_unique<DoorType>();
		type->readXML(child);
		str name = type->getName();
		types[name] = std::move(type);
	}
}
