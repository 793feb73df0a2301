/*
 * Loads the layer definitions on the first call of instance() and then finds them by name, or the
 * name by definition. The table owns the definitions and hands out raw pointers, which the bundles
 * of CharacterMultiPieces keep, so those pointers end with deleteInstance.
 */
#include "game/characters/characterpiecedefs.h"

#include "base/dbgfilereport.h"
#include "game/characters/characterpiecedef.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"

std::unique_ptr<CharacterPieceDefs> CharacterPieceDefs::sInstance;

CharacterPieceDefs* CharacterPieceDefs::instance()
{
	if (!sInstance) {
		sInstance.reset(new CharacterPieceDefs());
		sInstance->readXML();
	}
	return sInstance.get();
}

void CharacterPieceDefs::deleteInstance()
{
	sInstance.reset();
}

CharacterPieceDefs::CharacterPieceDefs()
	: fileName(OvGUI::Pathnames::instance()->getEditableAssets() + str(kFileName))
{
}

CharacterPieceDefs::~CharacterPieceDefs() = default;

void CharacterPieceDefs::readXML()
{
	OvGUI::XmlDocument doc(fileName, false, "Character pieces");
	if (!doc.isLoadOkay())
		return;
	OvGUI::XmlElement root = doc.getRoot();
	if (!root.isValid())
		return;
	root.resetIterateChildren();
	for (OvGUI::XmlElement e = root.iterateChildren("piecedef"); e.isValid();
	     e = root.iterateChildren("piecedef")) {
		str name;
		if (e.queryStringAttribute("name", name) != 0) { // 0: read
			TDbgFileReport::Note("a piecedef without a name; skipped");
			continue;
		}
		auto def = std::make_unique<CharacterPieceDef>();
		def->readXML(e);
		// A repeated name destroys the earlier definition. This happens while instance() is still
		// reading, before a caller could have been given a pointer to it.
		pieceDefs[name] = std::move(def);
	}
}

CharacterPieceDef* CharacterPieceDefs::get(str name) const
{
	auto it = pieceDefs.find(name);
	return it == pieceDefs.end() ? nullptr : it->second.get();
}

str CharacterPieceDefs::getName(CharacterPieceDef const* def) const
{
	// The map is ordered by name, so finding a pointer means a walk over the entries. No entry
	// holds null, so a null def runs through to the empty result.
	for (auto const& [name, held] : pieceDefs) {
		if (held.get() == def)
			return name;
	}
	return str("");
}
