#include "game/objects/chairtypes.h"

#include "toolkit/pathnames.h"
#include "toolkit/xmldocument.h"
#include "toolkit/xmlelement.h"

std::unique_ptr<ChairTypes> ChairTypes::sInstance;

ChairTypes* ChairTypes::instance()
{
	if (!sInstance) {
		sInstance.reset(new ChairTypes());
		sInstance->readXML();
	}
	return sInstance.get();
}

void ChairTypes::deleteInstance()
{
	sInstance.reset();
}

ChairTypes::ChairTypes()
	: path(OvGUI::Pathnames::instance()->getEditableAssets() + str("chairtypes.xml"))
{
}

ChairTypes::~ChairTypes() = default;

ChairType* ChairTypes::getChairTypeFromString(str name) const
{
	auto it = types.find(name);
	return it == types.end() ? nullptr : it->second.get();
}

void ChairTypes::readXML()
{
	OvGUI::XmlDocument doc(path, false);
	if (!doc.isLoadOkay())
		return;
	OvGUI::XmlElement root = doc.getRoot();
	if (!root.isValid())
		return;
	root.resetIterateChildren();
	for (OvGUI::XmlElement child = root.iterateChildren("chairtype"); child.isValid();
	     child = root.iterateChildren("chairtype")) {
		auto type = std::make_unique<ChairType>();
		type->readXML(child);
		str name = type->getName();
		types[name] = std::move(type);
	}
}
