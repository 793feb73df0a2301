#pragma once

#include <map>
#include <memory>

#include "base/str.h"

// The fixed list of the body's animation types. A type is the position of its name in byte
// order of all 98 names; every name but "sit_left" and the two dying ones is a group prefix
// followed by one of the drawn directions "_down", "_left", "_left_down", "_left_up", "_up"
// (in that order, base to base + 4). Right-facing bodies play the left-facing types mirrored,
// so no name says "right".
//
// Main thread only.
class CharacterPieceAnimTypes {
public:
	static constexpr int kNumTypes = 98;
	// The five drawn directions, in the order of every group.
	static constexpr int kNumDirections = 5;
	static constexpr char const* kDirections[kNumDirections] = {
		"down", "left", "left_down", "left_up", "up"};

	// Types used by name in the code.
	static constexpr int kDieLeftDown = 0;
	static constexpr int kDieLeftUp = 1;
	static constexpr int kFightAimPistol = 2;
	static constexpr int kFightAimRifle = 7;
	static constexpr int kFightEnGarde = 12;
	static constexpr int kHorseNoRiderStand = 67;
	static constexpr int kHorseNoRiderTrot = 72;
	static constexpr int kHorseRiderStand = 77;
	static constexpr int kHorseRiderTrot = 82;
	static constexpr int kSitLeft = 87;
	static constexpr int kStand = 88;
	static constexpr int kWalk = 93;
	// Offsets of the directions within a group.
	static constexpr int kDown = 0;
	static constexpr int kLeft = 1;
	static constexpr int kLeftDown = 2;
	static constexpr int kLeftUp = 3;
	static constexpr int kUp = 4;

	static CharacterPieceAnimTypes* instance();
	static void deleteInstance();

	// The type of a name; -1 for a name that is none of the 98.
	int getAnimTypeFromString(str name) const;
	// Seconds; 0 for a type outside 0..97.
	double getAnimTypeLength(int type) const;
	// The name of a type; "" outside 0..97.
	str getAnimTypeName(int type) const;

private:
	CharacterPieceAnimTypes();

	static std::unique_ptr<CharacterPieceAnimTypes> sInstance;

	str animTypeNames[kNumTypes];
	double animTypeLengths[kNumTypes] = {};
	std::map<str, int> animTypeIndices;
};
