#include "game/objects/clickobjectelementdefs.h"

#include "toolkit/pathnames.h"
#include "toolkit/xmldocument.h"
#include "toolkit/xmlelement.h"

std::unique_ptr<ClickObjectElementDefs> ClickObjectElementDefs::sInstance;

ClickObjectElementDefs* ClickObjectElementDefs::instance()
{
	if (!sInstance) {
		sInstance.reset(new ClickObjectElementDefs());
		sInstance->readXML();
	}
	return sInstance.get();
}

void ClickObjectElementDefs::deleteInstance()
{
	sInstance.reset();
}

ClickObjectElementDefs::ClickObjectElementDefs()
	: path(OvGUI::Pathnames::instance()->getEditableAssets() + str("clickobjectdefs.xml"))
{
}

ClickObjectElementDefs::~ClickObjectElementDefs() = default;

ClickObjectElementDef* ClickObjectElementDefs::getClickObjectDefFromString(str name) const
{
	auto it = defs.find(name);
	return it == defs.end() ? nullptr : it->second.get();
}

void ClickObjectElementDefs::readXML()
{
	OvGUI::XmlDocument doc(path, false);
	if (!doc.isLoadOkay())
		return;
	OvGUI::XmlElement root = doc.getRoot();
	if (!root.isValid())
		return;
	root.resetIterateChildren();
	for (OvGUI::XmlElement child = root.iterateChildren("clickobjectdef"); child.isValid();
	     child = root.iterateChildren("clickobjectdef")) {
		auto def = std::make_unique<ClickObjectElementDef>();
		def->readXML(child);
		str name = def->getName();
		defs[name] = std::move(def);
	}
}
