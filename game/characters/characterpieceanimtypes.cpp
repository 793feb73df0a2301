/*
 * Fills three tables once, in the constructor: names and lengths by type, and types by name. A
 * type is simply the position at which add was called, so the order of those calls and of the
 * group arrays must stay in step with the constants in the header.
 */
#include "game/characters/characterpieceanimtypes.h"

namespace {

// The groups of five directions in type order, with their lengths in seconds. The horse
// groups are never asked for their length; they keep 1.0.
struct Group {
	char const* prefix;
	double length;
};
// These 17 groups follow the two dying types, so the next free type is 2 + 17 x 5 = 87, which is
// kSitLeft. A group added or removed here shifts the types after it.
constexpr Group kGroupsBeforeSit[] = {
	{"fight_aim_pistol", 1.0},
	{"fight_aim_rifle", 1.0},
	{"fight_en_garde", 1.0},
	{"fight_extend_c", 0.23},
	{"fight_extend_l", 0.23},
	{"fight_extend_r", 0.23},
	{"fight_lunge_c", 0.46},
	{"fight_lunge_l", 0.46},
	{"fight_lunge_r", 0.46},
	{"fight_parry_a", 0.23},
	{"fight_parry_b", 0.23},
	{"fight_parry_c", 0.46},
	{"fight_parry_d", 0.46},
	{"horse_no_rider_stand", 1.0},
	{"horse_no_rider_trot", 1.0},
	{"horse_rider_stand", 1.0},
	{"horse_rider_trot", 1.0},
};
constexpr Group kGroupsAfterSit[] = {
	{"stand", 1.0},
	{"walk", 1.0},
};

} // namespace

std::unique_ptr<CharacterPieceAnimTypes> CharacterPieceAnimTypes::sInstance;

CharacterPieceAnimTypes* CharacterPieceAnimTypes::instance()
{
	if (!sInstance)
		sInstance.reset(new CharacterPieceAnimTypes());
	return sInstance.get();
}

void CharacterPieceAnimTypes::deleteInstance()
{
	sInstance.reset();
}

CharacterPieceAnimTypes::CharacterPieceAnimTypes()
{
	int i = 0;
	auto add = [&](str name, double length) {
		animTypeNames[i] = name;
		animTypeLengths[i] = length;
		++i;
	};
	auto addGroup = [&](Group const& g) {
		// For "walk", whose group starts at 93, the second round adds "walk_left" as type 94.
		for (char const* d : kDirections)
			add(str(g.prefix) + "_" + d, g.length);
	};
	add("die_left_down", 1.0);
	add("die_left_up", 1.0);
	for (Group const& g : kGroupsBeforeSit)
		addGroup(g);
	add("sit_left", 1.0);
	for (Group const& g : kGroupsAfterSit)
		addGroup(g);
	// Runs last because it needs the names in place. The calls above add 2 + 85 + 1 + 10 = 98 of
	// them, exactly kNumTypes; more would write past the arrays.
	for (int t = 0; t < kNumTypes; ++t)
		animTypeIndices[animTypeNames[t]] = t;
}

int CharacterPieceAnimTypes::getAnimTypeFromString(str name) const
{
	auto it = animTypeIndices.find(name);
	return it == animTypeIndices.end() ? -1 : it->second;
}

double CharacterPieceAnimTypes::getAnimTypeLength(int type) const
{
	// The -1 that stands for an unknown name gives 0.0 here instead of indexing in front of the
	// array.
	return type >= 0 && type < kNumTypes ? animTypeLengths[type] : 0.0;
}

str CharacterPieceAnimTypes::getAnimTypeName(int type) const
{
	return type >= 0 && type < kNumTypes ? animTypeNames[type] : str("");
}
