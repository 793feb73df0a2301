/*
 * Builds the table of tile definitions on first use and hands out plain pointers into it. The
 * table owns the definitions, and tiles and grid cells only borrow them.
 */
#include "game/levels/tileelementdefs.h"

#include "toolkit/core/manager.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"

std::unique_ptr<TileElementDefs> TileElementDefs::sInstance;

TileElementDefs* TileElementDefs::instance()
{
	if (!sInstance) {
		sInstance.reset(new TileElementDefs());
		// The instance is stored before reading, so a call to instance() during loading gets this
		// table and does not start a second load.
		sInstance->readXML();
	}
	return sInstance.get();
}

void TileElementDefs::deleteInstance()
{
	// Pointers obtained from get() end here, so whatever holds them must be gone or no longer use
	// them.
	sInstance.reset();
}

TileElementDefs::TileElementDefs()
	: path(OvGUI::Pathnames::instance()->getEditableAssets() + str("tiledefs.xml"))
{
}

TileElementDefs::~TileElementDefs() = default;

TileElementDef* TileElementDefs::get(str name) const
{
	auto it = defs.find(name);
	return it == defs.end() ? nullptr : it->second.get();
}

void TileElementDefs::update()
{
	for (auto& entry : defs)
		entry.second->update();
}

void TileElementDefs::readXML()
{
	OvGUI::XmlDocument doc(path, false, "Tile definitions");
	if (!doc.isLoadOkay())
		return;
	OvGUI::XmlElement root = doc.getRoot();
	if (!root.isValid())
		return;
	int visited = 0;
	root.resetIterateChildren();
	for (OvGUI::XmlElement child = root.iterateChildren("tiledef"); child.isValid();
	     child = root.iterateChildren("tiledef")) {
		auto def = std::make_unique<TileElementDef>();
		if (def->readXML(child)) {
			def->calcVars();
			str name = def->getName();
			defs[name] = std::move(def);
		}
		// Dropped definitions count too, so the load bar advances with the elements read.
		if (++visited % 400 == 0)
			OvGUI::Manager::drawLoadBar();
	}
}
