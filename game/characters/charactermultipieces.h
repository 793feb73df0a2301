#pragma once

#include <map>
#include <memory>

#include "base/str.h"

class CharacterMultiPiece;

// Every bundle of body layers by name, read once from "charactermultipieces.xml" in the
// editable-assets folder when the singleton is first used:
//
//   <charactermultipieces>                     (the root's name is not checked)
//     <multipiece name="peasant" r="0.8" g="0.7" b="0.5" a="1">
//                                              no name: skipped; each colour 1.0 when absent
//       <piece name="shirt_peasant"/>          a piece definition, in file order (an unknown
//                                              name gives a layer that shows nothing)
//       <multipiece name="bodyparts"/>         a nested bundle, which may stand later in the
//                                              file; an unknown name is skipped
//     </multipiece>
//   </charactermultipieces>
//
// A nested bundle that would make a bundle contain itself (directly or through others) is
// refused with a debug line naming both: adding such a bundle would never end. The piece
// definitions are read first. A missing or unreadable file leaves the table empty.
class CharacterMultiPieces {
public:
	static CharacterMultiPieces* instance();
	static void deleteInstance();
	static constexpr char const* kFileName = "charactermultipieces.xml";

	~CharacterMultiPieces();
	CharacterMultiPieces(CharacterMultiPieces const&) = delete;
	CharacterMultiPieces& operator=(CharacterMultiPieces const&) = delete;

	// Null for an unknown name.
	CharacterMultiPiece* get(str name) const;
	std::map<str, std::unique_ptr<CharacterMultiPiece>> const& getMultiPieces() const
	{
		return multiPieces;
	}

private:
	CharacterMultiPieces();
	void readXML();

	static std::unique_ptr<CharacterMultiPieces> sInstance;

	str fileName;
	std::map<str, std::unique_ptr<CharacterMultiPiece>> multiPieces;
};
