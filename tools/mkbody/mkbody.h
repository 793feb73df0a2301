#pragma once

#include <string>
#include <vector>

// The body art of the characters and horses: every body layer (skin, hair, clothes, hats,
// weapons, the horse and its tack) drawn for the five drawn facings and every animation type,
// as text for the other data makers plus the two definition files the game reads.
//
// Each layer is posed as a small skeleton in three dimensions (x to the body's right, y up,
// z forward), turned to the facing and projected; limbs are thick lines, heads and hands discs.
// The priority of every frame comes from the depth of the body part the layer belongs to, so
// a far arm goes behind the torso and a sword held forward goes behind the body when the
// figure faces up.
namespace mkbody {

// The 98 animation types, in ascending byte order of their names (the index of a name is its
// animation type).
std::vector<std::string> AnimTypeNames();

// Seconds of the animation type's cycle; the horse groups take 1.
double AnimTypeLength(std::string const& type);

struct Files {
	std::string atlas;       // statements of tools/mkatlas: the body atlases and their cells
	std::string animations;  // statements of tools/mkanims: one animation per layer and type
	std::string pieceDefs;   // "characterpiecedefs.xml"
	std::string multiPieces; // "charactermultipieces.xml"
};

// Everything, the same bytes on every run.
Files MakeBodyFiles();

// The name of the animation of a piece definition for an animation type.
std::string AnimationName(std::string const& piece, std::string const& type);

} // namespace mkbody
