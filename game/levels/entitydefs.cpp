/*
 * Keeps the definitions by name, loading them on the first call of instance. The table owns them
 * and getEntityDef hands out plain pointers, which last until deleteInstance or until a later
 * definition replaces theirs.
 */
#include "game/levels/entitydefs.h"

#include "base/dbgfilereport.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"

std::unique_ptr<EntityDefs> EntityDefs::sInstance;

EntityDefs* EntityDefs::instance()
{
	if (!sInstance) {
		// Stored before reading, so a call of instance during the load finds this table instead of
		// starting a second one.
		sInstance.reset(new EntityDefs());
		sInstance->readXML("entitydefs.xml");
	}
	return sInstance.get();
}

void EntityDefs::deleteInstance()
{
	sInstance.reset();
}

EntityDefs::EntityDefs() = default;

EntityDefs::~EntityDefs() = default;

EntityDef* EntityDefs::getEntityDef(str name) const
{
	auto it = defs.find(name);
	return it == defs.end() ? nullptr : it->second.get();
}

void EntityDefs::readXML(str fileName)
{
	document.reset();
	document = std::make_unique<OvGUI::XmlDocument>(
		OvGUI::Pathnames::instance()->getEditableAssets() + fileName, false, "Entity definitions");
	if (!document->isLoadOkay())
		return;
	OvGUI::XmlElement root = document->getRoot();
	if (!root.isValid())
		return;
	root.resetIterateChildren();
	for (OvGUI::XmlElement child = root.iterateChildren("entitydef"); child.isValid();
	     child = root.iterateChildren("entitydef")) {
		auto def = std::make_unique<EntityDef>();
		if (!def->readXML(child)) {
			TDbgFileReport::Note("an entitydef without a name; skipped");
			continue;
		}
		str const name = def->getName();
		// Assigning over an existing name destroys the earlier definition.
		defs[name] = std::move(def);
	}
	// Waits for the whole table, so that a name may refer to a definition further down the file.
	for (auto& entry : defs)
		entry.second->resolveReactions(this);
	// The document stays for later look-ups; the faults of its entries are told now.
	document->finishReading();
}
