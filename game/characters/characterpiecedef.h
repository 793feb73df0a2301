#pragma once

#include "game/characters/characterpieceanimtypes.h"

namespace OvGUI {
class AnimationDef;
class XmlElement;
} // namespace OvGUI

// What one kind of body layer shows for each animation type: a toolkit animation, or null
// when this layer shows nothing while that type plays. The animations belong to the toolkit's
// animation registry.
class CharacterPieceDef {
public:
	CharacterPieceDef() = default;
	CharacterPieceDef(CharacterPieceDef const&) = delete;
	CharacterPieceDef& operator=(CharacterPieceDef const&) = delete;

	// Null for a type outside 0..97 or one this layer does not show.
	OvGUI::AnimationDef* getAnimationDef(int type) const;
	void setAnimationDef(int type, OvGUI::AnimationDef* def);

	// The "charanim" children of one "piecedef": "name" an animation type, "anim" a toolkit
	// animation. Unknown types and animations are skipped; the last entry of a type wins.
	void readXML(OvGUI::XmlElement& element);

private:
	OvGUI::AnimationDef* animationDefs[CharacterPieceAnimTypes::kNumTypes] = {}; // not owned
};
