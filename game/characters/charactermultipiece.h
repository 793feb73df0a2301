#pragma once

#include <vector>

class CharacterElement;
class CharacterPieceDef;

// A named bundle of body layers with one colour (a whole outfit, a set of body parts), added
// to a character in one call. Nested bundles keep their own colours. Neither the definitions
// nor the nested bundles are owned.
class CharacterMultiPiece {
public:
	void setColour(float r, float g, float b, float a);
	void getColour(float& r, float& g, float& b, float& a) const;
	void addPiece(CharacterPieceDef* def) { pieceDefs.push_back(def); }
	void addMultiPiece(CharacterMultiPiece* bundle) { multiPieces.push_back(bundle); }

	// The nested bundles first, each in its own colour, then this bundle's layers in its
	// colour.
	void addToCharacter(CharacterElement* character);
	// The same with this bundle's own layers in the given colour.
	void addToCharacter(CharacterElement* character, float r, float g, float b, float a);

	// Whether target is this bundle or is nested in it at any depth.
	bool reaches(CharacterMultiPiece const* target) const;

	std::vector<CharacterPieceDef*> const& getPieceDefs() const { return pieceDefs; }
	std::vector<CharacterMultiPiece*> const& getMultiPieces() const { return multiPieces; }

private:
	std::vector<CharacterMultiPiece*> multiPieces; // not owned
	std::vector<CharacterPieceDef*> pieceDefs;     // not owned; may hold null
	float colour[4] = {1, 1, 1, 1};
};
