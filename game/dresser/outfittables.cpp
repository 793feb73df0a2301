// The five clothing sets of the random dresser: every list in its working order (the order in
// which a dressing counts and draws entries), so the builders add the entries in that order
// and the stable sort by value leaves them there.
#include "game/dresser/randomdresser.h"

#include <initializer_list>
#include <vector>

namespace {

using Colour = OvGUI::Colour;

// The garments, each standing for its pieces with their colour slot and share key.
enum Garment {
	// Each value needs a case in garmentPieces; one without a case falls through to the empty
	// result there and adds no pieces to its part.
	kBeret,
	kSimpleHat,
	kPlainHat,
	kSmallFeather,
	kPlainFeather,
	kFancyFeather,
	kDoublet,
	kDoubletOwn, // the doublet in a colour of its own, not the sleeves'
	kPlainShirt,
	// The Own variants name the same torso piece and slot as their twins and differ only in the
	// key, -1 instead of 1, which is what frees them from the sleeves' colour.
	kPlainShirtOwn,
	kFancyShirt,
	kFancyShirtOwn,
	kDoubletSleeves,
	kPlainSleeves,
	kFancySleeves,
	kArmStripes,
	kTorsoStripe,
	kSabrenautBreeches,
	kBaggyBreeches,
	kLegStripes,
	kPlainCollar,
	kBigCollar,
	kFancyCollar,
	kBelt,
	kSash,
	kPlainGloves,
	kPlainCuffs,
	kFancyCuffs,
	kPlainBoots,
	kSockBoots,
	kFancyBoots,
	// The tabard and its overlay are the only garments on slots 4 and 5, so they belong only in
	// sets whose palettes fill those two slots.
	kTabard,
	kTabardOverlay,
};

// One slot and one key hold for all the pieces of a garment, so pieces that need different slots,
// such as a hat and its feather, have to be separate garments.
struct GarmentPieces {
	std::vector<char const*> pieces;
	// Palette slot the colour comes from, 0 to 5, matching the slots that addPalette fills.
	int slot;
	// Pieces with the same key share a colour; -1 shares with nothing.
	int key;
};

GarmentPieces garmentPieces(Garment g)
{
	switch (g) {
	case kBeret: return {{"beret"}, 2, -1};
	case kSimpleHat: return {{"hat_simple"}, 1, -1};
	case kPlainHat: return {{"hat_plain"}, 1, -1};
	case kSmallFeather: return {{"feather_hat_small"}, 0, -1};
	case kPlainFeather: return {{"feather_hat_plain"}, 0, -1};
	case kFancyFeather: return {{"feather_hat_fancy"}, 0, -1};
	// Key 1 is also the key of every kind of sleeves, and both sides use slot 2, so {kDoublet,
	// kDoubletSleeves} comes out in one colour while {kDoubletOwn, kFancySleeves} may show two.
	case kDoublet: return {{"doublet_plain_torso"}, 2, 1};
	case kDoubletOwn: return {{"doublet_plain_torso"}, 2, -1};
	case kPlainShirt: return {{"shirt_plain_torso"}, 2, 1};
	case kPlainShirtOwn: return {{"shirt_plain_torso"}, 2, -1};
	case kFancyShirt: return {{"shirt_fancy_torso"}, 2, 1};
	case kFancyShirtOwn: return {{"shirt_fancy_torso"}, 2, -1};
	case kDoubletSleeves: return {{"doublet_plain_arm_right", "doublet_plain_arm_left"}, 2, 1};
	case kPlainSleeves: return {{"shirt_plain_arm_right", "shirt_plain_arm_left"}, 2, 1};
	// The fancy sleeves bring the plain shirt arms with them, four pieces in all, so a part that
	// lists kFancySleeves must not list kPlainSleeves as well or the plain arms would be added
	// twice.
	case kFancySleeves:
		return {{"shirt_fancy_arm_right", "shirt_fancy_arm_left", "shirt_plain_arm_right",
					"shirt_plain_arm_left"},
			2, 1};
	// Stripes on arms, torso and legs all use slot 0 and key 2, apart from the clothes under them
	// on slot 2 and key 1, so a striped part can show its stripes in another colour.
	case kArmStripes: return {{"stripe_plain_arm_right", "stripe_plain_arm_left"}, 0, 2};
	case kTorsoStripe: return {{"stripe_plain_torso"}, 0, 2};
	case kSabrenautBreeches: return {{"pant_sabrenaut_right", "pant_sabrenaut_left"}, 2, 1};
	case kBaggyBreeches: return {{"pant_baggy_right", "pant_baggy_left"}, 2, 1};
	case kLegStripes: return {{"stripe_plain_leg_right", "stripe_plain_leg_left"}, 0, 2};
	case kPlainCollar: return {{"collar_plain"}, 3, -1};
	case kBigCollar: return {{"collar_big"}, 3, -1};
	case kFancyCollar: return {{"collar_fancy"}, 3, -1};
	case kBelt: return {{"belt"}, 1, -1};
	case kSash: return {{"sashbelt"}, 1, -1};
	case kPlainGloves: return {{"glove_plain_left", "glove_plain_right"}, 1, 1};
	case kPlainCuffs: return {{"cuff_plain_arm_left", "cuff_plain_arm_right"}, 3, 1};
	case kFancyCuffs: return {{"cuff_fancy_arm_left", "cuff_fancy_arm_right"}, 3, 1};
	case kPlainBoots: return {{"boot_plain_left", "boot_plain_right"}, 1, 1};
	case kSockBoots: return {{"boot_sock_left", "boot_sock_right"}, 3, 1};
	case kFancyBoots: return {{"boot_fancy_left", "boot_fancy_right"}, 1, 1};
	case kTabard: return {{"tabbard"}, 4, 1};
	case kTabardOverlay: return {{"tabbard_overlay"}, 5, -1};
	}
	return {{}, 0, -1};
}

using Part = std::initializer_list<Garment>; // empty: the list's empty choice
using Parts = std::initializer_list<Part>;
using Colours = std::initializer_list<Colour>;

// Makes one part for each inner list, all with the same value, in the order given. An inner list
// without garments still makes a part, one with no pieces, which is how "wear nothing here"
// becomes a choice: {{}, {kBelt}} adds two parts, the first of them bare.
void addParts(RandomDresserCharacter& set, int list, double value, Parts parts)
{
	for (Part const& garments : parts) {
		auto* part = new RandomDresserPart(value);
		for (Garment g : garments) {
			GarmentPieces const gp = garmentPieces(g);
			// Every piece goes in with its garment's slot and key, so {kPlainHat, kFancyFeather}
			// becomes one part with hat_plain on slot 1 and feather_hat_fancy on slot 0.
			for (char const* piece : gp.pieces)
				part->addPiece(piece, gp.slot, gp.key);
		}
		set.add(list, part);
	}
}

// One palette: the colours of slots 0 to 5 (white for slot 3 is preset 0).
struct PaletteSlots {
	// These lists only point at their colours and do not hold them, so a PaletteSlots must not
	// outlive the call it is written in.
	Colours slot0;
	Colours slot1;
	Colours slot2;
	Colours slot4;
	Colours slot5;
};

// Slots 4 and 5 may be given as {}; the palette then has no colour for them, which suits the sets
// without a tabard. Slot 3 cannot be chosen by the caller: it gets its single colour here, and so
// collars, cuffs and sock boots are the same white in all five sets.
void addPalette(RandomDresserCharacter& set, double value, PaletteSlots const& s)
{
	auto* palette = new RandomDresserPalette(value);
	for (Colour const& c : s.slot0)
		palette->addColour(0, c);
	for (Colour const& c : s.slot1)
		palette->addColour(1, c);
	for (Colour const& c : s.slot2)
		palette->addColour(2, c);
	palette->addColour(3, 0);
	for (Colour const& c : s.slot4)
		palette->addColour(4, c);
	for (Colour const& c : s.slot5)
		palette->addColour(5, c);
	set.add(RandomDresserCharacter::kPalettes, palette);
}

// Fixes the fourth component at 1 so the tables need only three numbers. The one-argument
// Colour(0) in the uniform sets is something else, a preset picked by its number.
Colour rgb(float r, float g, float b)
{
	return Colour(r, g, b, 1);
}

// The middles of the three thirds of 0 to 1: about 1/6, 1/2 and 5/6. They rise in this order, so a
// list filled low, mid, high is already sorted by value.
constexpr double kLow = 0.1666666;
constexpr double kMid = 0.5;
constexpr double kHigh = 0.8333333;

// The parts of the sabrenaut, cardinal's guard and guardsman sets, all of value 0.
void addUniformParts(RandomDresserCharacter& set)
{
	using L = RandomDresserCharacter;
	// A feather is listed only together with a hat, because the parts of one list are alternatives
	// and a feather standing alone would be worn on a bare head.
	addParts(set, L::kHats, 0.0,
		{{}, {kSimpleHat}, {kSimpleHat, kSmallFeather}, {kPlainHat}, {kPlainHat, kPlainFeather},
			{kPlainHat, kFancyFeather}});
	// The last four choices are the first four again with arm and torso stripes added, so a change
	// to one half usually needs its match in the other.
	addParts(set, L::kTorso, 0.0,
		{{kDoublet, kDoubletSleeves}, {kPlainShirt, kPlainSleeves}, {kFancyShirt, kPlainSleeves},
			{kFancyShirt, kDoubletSleeves},
			{kDoublet, kDoubletSleeves, kArmStripes, kTorsoStripe},
			{kPlainShirt, kPlainSleeves, kArmStripes, kTorsoStripe},
			{kFancyShirt, kPlainSleeves, kArmStripes, kTorsoStripe},
			{kFancyShirt, kDoubletSleeves, kArmStripes, kTorsoStripe}});
	addParts(set, L::kLegs, 0.0,
		{{kSabrenautBreeches}, {kSabrenautBreeches, kLegStripes}, {kBaggyBreeches},
			{kBaggyBreeches, kLegStripes}});
	addParts(set, L::kCollars, 0.0, {{}, {kPlainCollar}, {kBigCollar}});
	addParts(set, L::kBelts, 0.0, {{}, {kBelt}});
	addParts(set, L::kSashes, 0.0, {{}, {kSash}});
	addParts(set, L::kHands, 0.0, {{}, {kPlainGloves}, {kPlainCuffs}});
	addParts(set, L::kBoots, 0.0, {{kPlainBoots}, {kFancyBoots}});
	// A single choice with no empty one beside it, so a uniform set offers nothing but the tabard
	// with its overlay here.
	addParts(set, L::kExtra, 0.0, {{kTabard, kTabardOverlay}});
}

// The five palettes of a uniform set, with its tabard and overlay colours.
void addUniformPalettes(RandomDresserCharacter& set, Colours tabard, Colours overlay)
{
	// Kept in a named variable because all five palettes below read it; its colours live until the
	// function returns.
	Colours const slot1 = {rgb(0.63f, 0.63f, 0.63f), rgb(0.8f, 0.8f, 0.8f),
		rgb(0.62f, 0.49f, 0.28f), rgb(0.37f, 0.29f, 0.15f), rgb(0.73f, 0.66f, 0.55f),
		rgb(0.33f, 0.33f, 0.33f)};
	// The five palettes differ only in slots 0 and 2, the stripes and feathers and the shirts and
	// breeches. The leather colours of slot 1 and the tabard colours are the same in each, so
	// whichever palette is used, the uniform keeps its own colour.
	addPalette(set, 0.0,
		{{rgb(0.88f, 0.2f, 0.13f), rgb(0.96f, 0.97f, 0.98f)}, slot1,
			{rgb(0.75f, 0.8f, 0.91f), rgb(0.67f, 0.67f, 0.85f)}, tabard, overlay});
	addPalette(set, 0.0,
		{{rgb(0.95f, 0.87f, 0.2f), rgb(0.13f, 0.07f, 0.97f)}, slot1,
			{rgb(0.95f, 0.84f, 0.53f), rgb(0.82f, 0.76f, 0.68f)}, tabard, overlay});
	addPalette(set, 0.0,
		{{rgb(0.95f, 0.87f, 0.2f), rgb(0.96f, 0.97f, 0.98f)}, slot1,
			{rgb(0.71f, 0.71f, 0.71f), rgb(0.53f, 0.53f, 0.53f)}, tabard, overlay});
	addPalette(set, 0.0,
		{{rgb(0.95f, 0.87f, 0.2f)}, slot1, {rgb(0.7f, 0.62f, 0.35f), rgb(0.75f, 0.8f, 0.91f)},
			tabard, overlay});
	addPalette(set, 0.0,
		{{rgb(0.88f, 0.2f, 0.13f)}, slot1, {rgb(0.67f, 0.67f, 0.85f), rgb(0.82f, 0.76f, 0.68f)},
			tabard, overlay});
}

// Has to run after the last add of a set, since an entry added later would stay at the end of its
// list whatever its value.
void sortLists(RandomDresserCharacter& set)
{
	for (int list = 0; list < RandomDresserCharacter::kListCount; ++list)
		set.sortList(list);
}

} // namespace

// The one set graded by value: 5 palettes at kLow, 6 at kMid and 6 at kHigh, with the parts below
// split over the same three values. Keep a new entry inside the block of its value and at its
// proper place there, as the order among equal values is the order of these calls. Calling this
// again replaces the earlier set.
void RandomDresser::initEnemyVars()
{
	enemySet = std::make_unique<RandomDresserCharacter>();
	RandomDresserCharacter& set = *enemySet;
	using L = RandomDresserCharacter;

	// The five low palettes share these accents and lowSlot1 and differ only in slot 2, each
	// taking three of a small common stock of cloth colours.
	Colours const lowAccents = {rgb(0.64f, 0.19f, 0.32f), rgb(0.91f, 0.91f, 0.81f),
		rgb(0.46f, 0.55f, 0.75f), rgb(0.76f, 0.66f, 0.21f)};
	Colours const lowSlot1 = {rgb(0.59f, 0.56f, 0.53f), rgb(0.37f, 0.26f, 0.15f),
		rgb(0.71f, 0.57f, 0.5f), rgb(0.57f, 0.46f, 0.13f)};
	Colours const midSlot1 = {rgb(0.4f, 0.33f, 0.32f), rgb(0.52f, 0.42f, 0.19f),
		rgb(0.52f, 0.52f, 0.52f), rgb(0.31f, 0.22f, 0.17f), rgb(0.54f, 0.47f, 0.33f)};
	// The last colour is listed twice on purpose of order and count: it is added as two entries of
	// slot 1, and dropping one would change how many there are.
	Colours const highSlot1 = {rgb(0.4f, 0.33f, 0.32f), rgb(0.53f, 0.24f, 0.05f),
		rgb(0.52f, 0.48f, 0.16f), rgb(0.55f, 0.41f, 0.29f), rgb(0.58f, 0.55f, 0.52f),
		rgb(0.17f, 0.16f, 0.15f), rgb(0.17f, 0.16f, 0.15f)};
	addPalette(set, kLow, {lowAccents, lowSlot1,
		{rgb(0.68f, 0.62f, 0.69f), rgb(0.68f, 0.65f, 0.54f), rgb(0.92f, 0.92f, 0.77f)}, {}, {}});
	addPalette(set, kLow, {lowAccents, lowSlot1,
		{rgb(0.72f, 0.6f, 0.44f), rgb(0.53f, 0.61f, 0.46f), rgb(0.51f, 0.58f, 0.63f)}, {}, {}});
	addPalette(set, kLow, {lowAccents, lowSlot1,
		{rgb(0.71f, 0.72f, 0.44f), rgb(0.46f, 0.46f, 0.46f), rgb(0.68f, 0.62f, 0.69f)}, {}, {}});
	addPalette(set, kLow, {lowAccents, lowSlot1,
		{rgb(0.92f, 0.92f, 0.77f), rgb(0.51f, 0.58f, 0.63f), rgb(0.46f, 0.46f, 0.46f)}, {}, {}});
	addPalette(set, kLow, {lowAccents, lowSlot1,
		{rgb(0.68f, 0.65f, 0.54f), rgb(0.53f, 0.61f, 0.46f), rgb(0.71f, 0.72f, 0.44f)}, {}, {}});
	addPalette(set, kMid,
		{{rgb(0.37f, 0.5f, 0.85f), rgb(0.81f, 0.76f, 0.16f), rgb(0.86f, 0.84f, 0.75f)}, midSlot1,
			{rgb(0.79f, 0.48f, 0.31f), rgb(0.86f, 0.86f, 0.94f), rgb(0.47f, 0.59f, 0.76f)}, {},
			{}});
	addPalette(set, kMid,
		{{rgb(0.81f, 0.76f, 0.16f), rgb(0.76f, 0.48f, 0.42f)}, midSlot1,
			{rgb(0.53f, 0.45f, 0.41f), rgb(0.86f, 0.86f, 0.94f), rgb(0.52f, 0.51f, 0.5f)}, {},
			{}});
	addPalette(set, kMid,
		{{rgb(0.86f, 0.84f, 0.75f), rgb(0.81f, 0.76f, 0.16f)}, midSlot1,
			{rgb(0.71f, 0.65f, 0.24f), rgb(0.58f, 0.74f, 0.43f), rgb(0.64f, 0.49f, 0.34f)}, {},
			{}});
	addPalette(set, kMid,
		{{rgb(0.37f, 0.5f, 0.85f), rgb(0.81f, 0.76f, 0.16f), rgb(0.86f, 0.84f, 0.75f)}, midSlot1,
			{rgb(0.47f, 0.59f, 0.76f), rgb(0.52f, 0.51f, 0.5f), rgb(0.64f, 0.49f, 0.34f)}, {},
			{}});
	addPalette(set, kMid,
		{{rgb(0.81f, 0.76f, 0.16f), rgb(0.76f, 0.48f, 0.42f)}, midSlot1,
			{rgb(0.58f, 0.74f, 0.43f), rgb(0.86f, 0.86f, 0.94f), rgb(0.59f, 0.59f, 0.71f)}, {},
			{}});
	addPalette(set, kMid,
		{{rgb(0.86f, 0.84f, 0.75f), rgb(0.81f, 0.76f, 0.16f)}, midSlot1,
			{rgb(0.71f, 0.65f, 0.24f), rgb(0.53f, 0.45f, 0.41f), rgb(0.79f, 0.48f, 0.31f)}, {},
			{}});
	// One colour each in slots 0 and 2, so feathers, stripes and cloth have no alternative in this
	// palette; only slot 1 leaves a choice.
	addPalette(set, kHigh, {{rgb(0.92f, 0.16f, 0.1f)}, highSlot1, {rgb(0.18f, 0.14f, 0.14f)}, {}, {}});
	addPalette(set, kHigh,
		{{rgb(0.48f, 0.15f, 0.51f), rgb(0.87f, 0.79f, 0.87f)}, highSlot1,
			{rgb(0.18f, 0.14f, 0.14f), rgb(0.6f, 0.08f, 0.08f)}, {}, {}});
	addPalette(set, kHigh,
		{{rgb(0.92f, 0.16f, 0.1f), rgb(0.97f, 0.86f, 0.13f)}, highSlot1,
			{rgb(0.75f, 0.67f, 0.58f), rgb(0.04f, 0.3f, 0.2f)}, {}, {}});
	addPalette(set, kHigh,
		{{rgb(0.92f, 0.16f, 0.1f)}, highSlot1, {rgb(0.51f, 0.47f, 0.44f), rgb(0.45f, 0.2f, 0.44f)},
			{}, {}});
	addPalette(set, kHigh,
		{{rgb(0.48f, 0.15f, 0.51f), rgb(0.87f, 0.79f, 0.87f)}, highSlot1,
			{rgb(0.89f, 0.73f, 0.26f), rgb(0.2f, 0.24f, 0.45f)}, {}, {}});
	addPalette(set, kHigh,
		{{rgb(0.92f, 0.16f, 0.1f), rgb(0.97f, 0.86f, 0.13f)}, highSlot1,
			{rgb(0.18f, 0.14f, 0.14f), rgb(0.75f, 0.67f, 0.58f)}, {}, {}});

	// The hats climb with the value: a beret or nothing at kLow, simple and plain hats with a
	// small feather at kMid, and the fancy feather only at kHigh.
	addParts(set, L::kHats, kLow, {{}, {kBeret}, {kBeret, kSmallFeather}});
	addParts(set, L::kHats, kMid,
		{{}, {kBeret, kSmallFeather}, {kSimpleHat, kSmallFeather}, {kPlainHat, kSmallFeather}});
	addParts(set, L::kHats, kHigh,
		{{}, {kPlainHat}, {kPlainHat, kSmallFeather}, {kPlainHat, kFancyFeather}});

	// The mixed choices pair one style of torso with another style of sleeves, or use an Own
	// torso. Stripes do not appear on the torso until kHigh.
	addParts(set, L::kTorso, kLow,
		{{kPlainShirt, kPlainSleeves}, {kPlainShirtOwn, kPlainSleeves},
			{kPlainShirt, kDoubletSleeves}, {kDoubletOwn, kPlainSleeves},
			{kDoublet, kDoubletSleeves}});
	// The doublet with its own sleeves stands both first and last, so it fills two of the five
	// entries.
	addParts(set, L::kTorso, kMid,
		{{kDoublet, kDoubletSleeves}, {kFancyShirtOwn, kFancySleeves},
			{kFancyShirt, kDoubletSleeves}, {kDoubletOwn, kFancySleeves},
			{kDoublet, kDoubletSleeves}});
	// Six of the seven choices carry stripes: four on arms and torso, one on the arms only and one
	// on the torso only.
	addParts(set, L::kTorso, kHigh,
		{{kDoublet, kDoubletSleeves, kArmStripes, kTorsoStripe},
			{kFancyShirt, kDoubletSleeves, kArmStripes, kTorsoStripe},
			{kFancyShirtOwn, kFancySleeves, kArmStripes, kTorsoStripe},
			{kDoubletOwn, kFancySleeves, kArmStripes, kTorsoStripe},
			{kDoublet, kDoubletSleeves, kArmStripes}, {kDoublet, kDoubletSleeves},
			{kDoubletOwn, kFancySleeves, kTorsoStripe}});

	addParts(set, L::kLegs, kLow, {{kSabrenautBreeches}});
	addParts(set, L::kLegs, kMid,
		{{kSabrenautBreeches}, {kSabrenautBreeches, kLegStripes}, {kBaggyBreeches},
			{kBaggyBreeches, kLegStripes}});
	addParts(set, L::kLegs, kHigh, {{kBaggyBreeches}, {kBaggyBreeches, kLegStripes}});

	addParts(set, L::kCollars, kLow, {{}, {kPlainCollar}});
	addParts(set, L::kCollars, kMid, {{}, {kPlainCollar}, {kBigCollar}});
	// No empty choice at kHigh, unlike the two lower values, so a collar is part of each entry
	// here.
	addParts(set, L::kCollars, kHigh, {{kBigCollar}, {kFancyCollar}});

	addParts(set, L::kBelts, kLow, {{}, {kBelt}});
	addParts(set, L::kBelts, kMid, {{kBelt}});
	addParts(set, L::kBelts, kHigh, {{kBelt}});

	// Two of the three entries are empty, one on each side of the sash, so going without
	// outnumbers wearing it.
	addParts(set, L::kSashes, kLow, {{}, {kSash}, {}});
	addParts(set, L::kSashes, kMid, {{kSash}});
	addParts(set, L::kSashes, kHigh, {{kSash}});

	addParts(set, L::kHands, kLow, {{}, {kPlainGloves}});
	addParts(set, L::kHands, kMid, {{}, {kPlainGloves}, {kPlainCuffs}, {kFancyCuffs}});
	addParts(set, L::kHands, kHigh, {{kPlainGloves}, {kFancyCuffs}});

	// Repeats stand in for weights: three of the four entries are the plain boots and one is bare
	// feet.
	addParts(set, L::kBoots, kLow, {{}, {kPlainBoots}, {kPlainBoots}, {kPlainBoots}});
	addParts(set, L::kBoots, kMid, {{kPlainBoots}, {kSockBoots}});
	addParts(set, L::kBoots, kHigh, {{kFancyBoots}, {kSockBoots}});

	// The list holds just this one empty part, so it has an entry although the set has no tabard.
	addParts(set, L::kExtra, kLow, {{}});
	sortLists(set);
}

// Palettes and parts go to different lists, so these two calls could change places; only sortLists
// has to come last. All values are 0, which leaves the order of the tables as it stands. Four
// close blues fill slot 4, and the overlay is preset 0.
void RandomDresser::initSabrenautVars()
{
	sabrenautSet = std::make_unique<RandomDresserCharacter>();
	addUniformPalettes(*sabrenautSet,
		{rgb(0.2f, 0.2f, 1), rgb(0.2f, 0.25f, 0.95f), rgb(0.2f, 0.2f, 0.9f),
			rgb(0.17f, 0.17f, 0.9f)},
		{Colour(0)});
	addUniformParts(*sabrenautSet);
	sortLists(*sabrenautSet);
}

// Built from the same parts and base palettes as the sabrenaut set, so an edit in addUniformParts
// or addUniformPalettes reaches this one too; just the reds of the tabard are its own.
void RandomDresser::initCardinalsGuardVars()
{
	cardinalsGuardSet = std::make_unique<RandomDresserCharacter>();
	addUniformPalettes(*cardinalsGuardSet,
		{rgb(1, 0.2f, 0.2f), rgb(0.9f, 0.25f, 0.15f), rgb(0.95f, 0.15f, 0.2f),
			rgb(0.95f, 0.2f, 0.15f)},
		{Colour(0)});
	addUniformParts(*cardinalsGuardSet);
	sortLists(*cardinalsGuardSet);
}

// The greys go on the tabard, and this is the one uniform whose overlay has a colour of its own, a
// yellow, in place of preset 0.
void RandomDresser::initGuardsmanVars()
{
	guardsmanSet = std::make_unique<RandomDresserCharacter>();
	addUniformPalettes(*guardsmanSet,
		{rgb(0.69f, 0.69f, 0.69f), rgb(0.72f, 0.69f, 0.65f), rgb(0.6f, 0.6f, 0.6f),
			rgb(0.65f, 0.65f, 0.65f)},
		{rgb(0.96f, 0.88f, 0.31f)});
	addUniformParts(*guardsmanSet);
	sortLists(*guardsmanSet);
}

// Everything here has the value kMid, so sorting moves nothing and the set has no poorer or richer
// grades.
void RandomDresser::initRochellaisVars()
{
	rochellaisSet = std::make_unique<RandomDresserCharacter>();
	RandomDresserCharacter& set = *rochellaisSet;
	using L = RandomDresserCharacter;
	// The same five colours as midSlot1 of the enemy set, held as a separate copy, so a change
	// there does not reach this one.
	Colours const slot1 = {rgb(0.4f, 0.33f, 0.32f), rgb(0.52f, 0.42f, 0.19f),
		rgb(0.52f, 0.52f, 0.52f), rgb(0.31f, 0.22f, 0.17f), rgb(0.54f, 0.47f, 0.33f)};
	addPalette(set, kMid,
		{{rgb(0.9f, 0.86f, 0.9f), rgb(0.81f, 0.76f, 0.16f)}, slot1,
			{rgb(0.72f, 0.69f, 0.33f), rgb(0.26f, 0.54f, 0.26f), rgb(0.66f, 0.56f, 0.3f)}, {},
			{}});
	addPalette(set, kMid,
		{{rgb(0.76f, 0.48f, 0.42f), rgb(0.9f, 0.86f, 0.9f)}, slot1,
			{rgb(0.53f, 0.58f, 0.5f), rgb(0.75f, 0.75f, 0.75f), rgb(0.6f, 0.66f, 0.55f)}, {}, {}});
	addPalette(set, kMid,
		{{rgb(0.95f, 0.9f, 0.1f), rgb(0.81f, 0.76f, 0.16f), rgb(0.9f, 0.86f, 0.9f)}, slot1,
			{rgb(0.59f, 0.54f, 0.31f), rgb(0.72f, 0.69f, 0.33f), rgb(0.66f, 0.56f, 0.3f)}, {},
			{}});
	addPalette(set, kMid,
		{{rgb(0.76f, 0.48f, 0.42f), rgb(0.9f, 0.86f, 0.9f)}, slot1,
			{rgb(0.26f, 0.54f, 0.26f), rgb(0.53f, 0.58f, 0.5f), rgb(0.6f, 0.66f, 0.55f)}, {}, {}});
	addPalette(set, kMid,
		{{rgb(0.81f, 0.76f, 0.16f), rgb(0.76f, 0.48f, 0.42f)}, slot1,
			{rgb(0.66f, 0.56f, 0.3f), rgb(0.75f, 0.75f, 0.75f), rgb(0.59f, 0.54f, 0.31f)}, {},
			{}});
	addPalette(set, kMid,
		{{rgb(0.9f, 0.86f, 0.9f), rgb(0.95f, 0.9f, 0.1f), rgb(0.76f, 0.48f, 0.42f)}, slot1,
			{rgb(0.26f, 0.54f, 0.26f), rgb(0.53f, 0.58f, 0.5f), rgb(0.59f, 0.54f, 0.31f)}, {},
			{}});

	addParts(set, L::kHats, kMid,
		{{}, {kBeret, kSmallFeather}, {kSimpleHat, kSmallFeather}, {kPlainHat, kSmallFeather}});
	// The same five choices as the enemy set at kMid, but with the second and fourth exchanged.
	// The order counts, so the two tables cannot simply be merged.
	addParts(set, L::kTorso, kMid,
		{{kDoublet, kDoubletSleeves}, {kDoubletOwn, kFancySleeves},
			{kFancyShirt, kDoubletSleeves}, {kFancyShirtOwn, kFancySleeves},
			{kDoublet, kDoubletSleeves}});
	addParts(set, L::kLegs, kMid,
		{{kSabrenautBreeches}, {kSabrenautBreeches, kLegStripes}, {kBaggyBreeches},
			{kBaggyBreeches, kLegStripes}});
	addParts(set, L::kCollars, kMid, {{}, {kPlainCollar}, {kBigCollar}});
	addParts(set, L::kBelts, kMid, {{kBelt}});
	addParts(set, L::kSashes, kMid, {{kSash}});
	addParts(set, L::kHands, kMid, {{}, {kPlainGloves}, {kPlainCuffs}, {kFancyCuffs}});
	addParts(set, L::kBoots, kMid, {{kPlainBoots}, {kSockBoots}});
	// One empty part again, here at kMid like the rest of the set.
	addParts(set, L::kExtra, kMid, {{}});
	sortLists(set);
}
