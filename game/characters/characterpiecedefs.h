#pragma once

#include <map>
#include <memory>

#include "base/str.h"

class CharacterPieceDef;

// Every body-layer definition by name, read once from "characterpiecedefs.xml" in the
// editable-assets folder when the singleton is first used:
//
//   <characterpiecedefs>                       (the root's name is not checked)
//     <piecedef name="nm_torso">               no name: skipped; a later name replaces
//       <charanim name="stand_left" anim="body_torso_stand_left"/>
//                                              "name" one of the 98 animation types,
//                                              "anim" a toolkit animation; either unknown:
//                                              skipped; the last entry of a type wins
//     </piecedef>
//   </characterpiecedefs>
//
// A missing or unreadable file leaves the table empty: layers then show nothing. The
// animations are looked up in the toolkit's registry, so it is read first.
class CharacterPieceDefs {
public:
	static CharacterPieceDefs* instance();
	static void deleteInstance();
	static CharacterPieceDefs* getInstanceIfAny() { return sInstance.get(); }
	static constexpr char const* kFileName = "characterpiecedefs.xml";

	~CharacterPieceDefs();
	CharacterPieceDefs(CharacterPieceDefs const&) = delete;
	CharacterPieceDefs& operator=(CharacterPieceDefs const&) = delete;

	// Null for an unknown name.
	CharacterPieceDef* get(str name) const;
	// The name the definition is filed under; "" when it is not in the table.
	str getName(CharacterPieceDef const* def) const;
	std::map<str, std::unique_ptr<CharacterPieceDef>> const& getPieceDefs() const
	{
		return pieceDefs;
	}

private:
	CharacterPieceDefs();
	void readXML();

	static std::unique_ptr<CharacterPieceDefs> sInstance;

	str fileName;
	std::map<str, std::unique_ptr<CharacterPieceDef>> pieceDefs;
};
