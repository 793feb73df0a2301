/*
 * Keeps the one shared table of click object kinds, which is created and loaded on the first
 * request and searched by name after that. Once the table is deleted, the next request builds a
 * new one and reads the definitions again.
 */
#include "game/objects/clickobjectelementdefs.h"

#include "toolkit/files/pathnames.h"

std::unique_ptr<ClickObjectElementDefs> ClickObjectElementDefs::sInstance;

ClickObjectElementDefs* ClickObjectElementDefs::instance()
{
	if (!sInstance) {
		// The constructor is private, so std::make_unique could not call it.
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
	return defs.find(name);
}

void ClickObjectElementDefs::readXML()
{
	defs.readXML(path, "clickobjectdef", "Click object definitions");
}
