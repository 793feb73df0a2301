/*
 * Builds the table of bundles on the first call of instance() and answers lookups from it
 * afterwards. Reading takes two passes over the same elements: the first creates the bundles with
 * their colours and layers, the second links them by raw pointer. The table owns the bundles, so a
 * pointer from get is good only until deleteInstance.
 */
#include "game/characters/charactermultipieces.h"

#include "base/dbgfilereport.h"
#include "base/debug.h"
#include "game/characters/charactermultipiece.h"
#include "game/characters/characterpiecedefs.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"

std::unique_ptr<CharacterMultiPieces> CharacterMultiPieces::sInstance;

CharacterMultiPieces* CharacterMultiPieces::instance()
{
	if (!sInstance) {
		sInstance.reset(new CharacterMultiPieces());
		sInstance->readXML();
	}
	return sInstance.get();
}

void CharacterMultiPieces::deleteInstance()
{
	sInstance.reset();
}

CharacterMultiPieces::CharacterMultiPieces()
	: fileName(OvGUI::Pathnames::instance()->getEditableAssets() + str(kFileName))
{
}

// Defined here, where CharacterMultiPiece is a complete type, because the unique_ptrs in the map
// need that to delete the bundles.
CharacterMultiPieces::~CharacterMultiPieces() = default;

void CharacterMultiPieces::readXML()
{
	CharacterPieceDefs* defs = CharacterPieceDefs::instance();
	OvGUI::XmlDocument doc(fileName, false, "Character multi-pieces");
	if (!doc.isLoadOkay())
		return;
	OvGUI::XmlElement root = doc.getRoot();
	if (!root.isValid())
		return;

	// First every bundle with its colour and layers, so that a bundle may nest one that
	// stands later in the file.
	root.resetIterateChildren();
	for (OvGUI::XmlElement e = root.iterateChildren("multipiece"); e.isValid();
	     e = root.iterateChildren("multipiece")) {
		str name;
		if (e.queryStringAttribute("name", name) != 0) { // 0: read
			TDbgFileReport::Note("a multipiece without a name; skipped");
			continue;
		}
		auto bundle = std::make_unique<CharacterMultiPiece>();
		float c[4] = {1, 1, 1, 1};
		e.queryFloatAttribute("r", c[0]);
		e.queryFloatAttribute("g", c[1]);
		e.queryFloatAttribute("b", c[2]);
		e.queryFloatAttribute("a", c[3]);
		bundle->setColour(c[0], c[1], c[2], c[3]);
		e.resetIterateChildren();
		for (OvGUI::XmlElement p = e.iterateChildren("piece"); p.isValid();
		     p = e.iterateChildren("piece")) {
			str pieceName;
			p.queryStringAttribute("name", pieceName);
			// For an unknown name get returns null, and the null is stored as a layer like any
			// other.
			bundle->addPiece(defs->get(pieceName));
		}
		// A repeated name destroys the earlier bundle. No bundle points at another yet, so no link
		// is left dangling; linking within this pass would break that.
		multiPieces[name] = std::move(bundle);
	}

	// Then the nesting.
	root.resetIterateChildren();
	for (OvGUI::XmlElement e = root.iterateChildren("multipiece"); e.isValid();
	     e = root.iterateChildren("multipiece")) {
		str name;
		if (e.queryStringAttribute("name", name) != 0) // 0: read
			continue;
		// Not null, since the first pass filed a bundle under each name that is read here.
		CharacterMultiPiece* bundle = get(name);
		e.resetIterateChildren();
		for (OvGUI::XmlElement n = e.iterateChildren("multipiece"); n.isValid();
		     n = e.iterateChildren("multipiece")) {
			str nestedName;
			n.queryStringAttribute("name", nestedName);
			CharacterMultiPiece* nested = get(nestedName);
			if (!nested)
				continue;
			// Asked before the link is made, which keeps the nesting free of cycles. If A already
			// nests B, then B asking for A is refused because A reaches B. A bundle that names
			// itself is refused too, as reaches compares itself first.
			if (nested->reaches(bundle)) {
				WriteDbg("%s: multipiece \"%s\" cannot nest \"%s\", which contains it\n",
					fileName.c_str(), name.c_str(), nestedName.c_str());
				continue;
			}
			bundle->addMultiPiece(nested);
		}
	}
}

CharacterMultiPiece* CharacterMultiPieces::get(str name) const
{
	auto it = multiPieces.find(name);
	return it == multiPieces.end() ? nullptr : it->second.get();
}
