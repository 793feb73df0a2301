/*
 * Walks a bundle and the bundles nested in it depth first, either to hand their layers to a
 * character or to look for one bundle among them. Neither walk remembers where it has been, so the
 * nesting must hold no cycle.
 */
#include "game/characters/charactermultipiece.h"

#include "game/characters/characterelement.h"

void CharacterMultiPiece::setColour(float r, float g, float b, float a)
{
	colour[0] = r;
	colour[1] = g;
	colour[2] = b;
	colour[3] = a;
}

void CharacterMultiPiece::getColour(float& r, float& g, float& b, float& a) const
{
	r = colour[0];
	g = colour[1];
	b = colour[2];
	a = colour[3];
}

void CharacterMultiPiece::addToCharacter(CharacterElement* character)
{
	addToCharacter(character, colour[0], colour[1], colour[2], colour[3]);
}

void CharacterMultiPiece::addToCharacter(CharacterElement* character, float r, float g, float b,
	float a)
{
	if (!character)
		return;
	// The call without a colour makes each nested bundle use its own, so a tint passed in here
	// stops at this level.
	for (CharacterMultiPiece* nested : multiPieces)
		nested->addToCharacter(character);
	for (CharacterPieceDef* def : pieceDefs)
		character->addCharacterPiece(def, r, g, b, a);
}

bool CharacterMultiPiece::reaches(CharacterMultiPiece const* target) const
{
	if (this == target)
		return true;
	for (CharacterMultiPiece const* nested : multiPieces) {
		if (nested->reaches(target))
			return true;
	}
	return false;
}
