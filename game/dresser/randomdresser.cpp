/*
 * Builds a character's outfit from a clothing set, a steering value and a seed. A script function
 * finds the character by name and hands it with one of the sets to dressCharacter, which picks a
 * palette, walks the part lists from hats to extra, and ends with hair and skin. One random stream
 * runs through all these steps, so their order is part of the result: an added or dropped draw
 * shifts what the later steps receive. The lists must be sorted by value before use, because the
 * matching reads its lowest and highest values from the two ends.
 */
#include "game/dresser/randomdresser.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/characters/characterpiece.h"
#include "game/characters/characterpiecedefs.h"
#include "game/levels/gamesession.h"
#include "script/luabind.h"
#include "toolkit/files/utils.h"

#include <algorithm>
#include <map>

// ---- the stream ----

RandomNumbers::RandomNumbers(int seed)
{
	random.Seed(uint32_t(seed));
}

int RandomNumbers::randomInt(int a, int b)
{
	// The number is taken even when the span is zero, so such a call still moves the stream on by
	// one.
	uint32_t const r = random.Rand32();
	++draws;
	// Unsigned subtraction keeps a very wide range from overflowing, and a zero span gives a
	// itself instead of a division by zero. For a = 2 and b = 5 the span is 3, so an output of 10
	// gives 2 + 10 % 3 = 3.
	uint32_t const span = uint32_t(b) - uint32_t(a);
	return int(uint32_t(a) + (span ? r % span : 0u));
}

// ---- entries and sets ----

bool sortRandomDresserValue(RandomDresserValue const* a, RandomDresserValue const* b)
{
	return a->value < b->value;
}

RandomDresserPalette::RandomDresserPalette(double value) : RandomDresserValue(value) {}

void RandomDresserPalette::addColour(int slot, OvGUI::Colour colour)
{
	// A slot outside 0 to 5 is dropped without notice.
	if (slot >= 0 && slot < kSlots)
		slots[slot].push_back(colour);
}

void RandomDresserPalette::addColour(int slot, int preset)
{
	addColour(slot, OvGUI::Colour(preset));
}

OvGUI::Colour RandomDresserPalette::getAColour(int slot, RandomNumbers& numbers) const
{
	// A slot number outside the array is answered like an empty slot, and the stream stays where
	// it was.
	if (slot < 0 || slot >= kSlots || slots[slot].empty())
		return OvGUI::Colour(1, 1, 1, 1);
	std::vector<OvGUI::Colour> const& colours = slots[slot];
	return colours[size_t(numbers.randomInt(0, int(colours.size())))];
}

void RandomDresserPart::addPiece(str name, int slot, int key)
{
	// The piece is stored whatever the lookup returns, so one with a null definition still counts
	// when addPart reports whether the part had pieces.
	pieces.push_back({CharacterPieceDefs::instance()->get(name), slot, key});
}

// The set owns its entries and deletes them through their virtual destructor, so an entry must
// come from new and be added only once, to one list.
RandomDresserCharacter::~RandomDresserCharacter()
{
	for (auto& list : lists) {
		for (RandomDresserValue* entry : list)
			delete entry;
		list.clear();
	}
}

void RandomDresserCharacter::sortList(int list)
{
	// Stability matters because getExactMatchingWithValue picks among equal values by index:
	// another order inside such a group would give another outfit for the same seed.
	std::stable_sort(lists[list].begin(), lists[list].end(), sortRandomDresserValue);
}

// ---- the dresser ----

std::unique_ptr<RandomDresser> RandomDresser::sInstance;

RandomDresser* RandomDresser::instance()
{
	// After deleteInstance the next call builds a fresh dresser, whose game window is null until
	// setGameWindow is called again.
	if (!sInstance)
		sInstance.reset(new RandomDresser());
	return sInstance.get();
}

void RandomDresser::deleteInstance()
{
	sInstance.reset();
}

RandomDresser::RandomDresser()
{
	initEnemyVars();
	initSabrenautVars();
	initCardinalsGuardVars();
	initGuardsmanVars();
	initRochellaisVars();
	// A drawn index picks from these two tables, so reordering them changes the outfit a seed
	// gives.
	hairColours = {{0.95f, 0.91f, 0.45f, 1}, {0.75f, 0.65f, 0.56f, 1}, {0.64f, 0.49f, 0.33f, 1},
		{0.45f, 0.32f, 0.19f, 1}, {0.25f, 0.15f, 0.04f, 1}, {0.6f, 0.6f, 0.6f, 1},
		{0.84f, 0.56f, 0.25f, 1}};
	skinColours = {{1, 1, 1, 1}, {0.95f, 0.95f, 0.95f, 1}, {0.9f, 0.9f, 0.9f, 1},
		{0.9f, 0.84f, 0.75f, 1}, {1, 0.91f, 0.91f, 1}};
}

RandomDresser::~RandomDresser() = default;

void RandomDresser::dressCharacter(RandomDresserCharacter* set, CharacterElement* character,
	double value, int seed)
{
	RandomNumbers numbers(seed);
	dressCharacter(set, character, value, numbers);
}

void RandomDresser::dressCharacter(RandomDresserCharacter* set, CharacterElement* character,
	double value, RandomNumbers& numbers)
{
	// Without a set or a character nothing is touched: the old pieces stay on and no number is
	// drawn.
	if (!set || !character)
		return;
	character->clearCharacterPieces();
	// The cast relies on the palette list holding nothing but palettes, as add does not check the
	// type. An empty list gives null, and the pieces are then coloured white.
	auto const* palette = static_cast<RandomDresserPalette const*>(
		getApproxMatchingValue(value, set->getList(RandomDresserCharacter::kPalettes), numbers));
	bool handsAdded = false;
	bool bootsAdded = false;
	// The loop needs the enumerators from kHats to kExtra to be consecutive. Their order fixes
	// both the order of the pieces and the order of the draws.
	for (int list = RandomDresserCharacter::kHats; list <= RandomDresserCharacter::kExtra;
		 ++list) {
		bool const added = addPart(character, value, set->getList(list), palette, numbers);
		if (list == RandomDresserCharacter::kHands)
			handsAdded = added;
		else if (list == RandomDresserCharacter::kBoots)
			bootsAdded = added;
	}
	addHair(character, numbers);
	// Skin follows the parts, since it depends on whether hands and boots were added and looks for
	// cuffs among the pieces already worn.
	addSkin(character, handsAdded, bootsAdded, numbers);
	character->setHasShoes(bootsAdded);
}

void RandomDresser::dressHair(CharacterElement* character, double, int seed)
{
	if (!character)
		return;
	RandomNumbers numbers(seed);
	addHair(character, numbers);
}

bool RandomDresser::addPart(CharacterElement* character, double value,
	std::vector<RandomDresserValue*> const& list, RandomDresserPalette const* palette,
	RandomNumbers& numbers)
{
	auto const* part =
		static_cast<RandomDresserPart const*>(getApproxMatchingValue(value, list, numbers));
	if (!part)
		return false;
	// Lives for one part only, so the same key in another list gets a draw of its own.
	std::map<int, OvGUI::Colour> shared;
	for (RandomDresserPart::Piece const& piece : part->getPieces()) {
		OvGUI::Colour colour(1, 1, 1, 1);
		// On filled slots, keys 1, 1, -1 cost two colour draws: the second piece reuses the first
		// one's colour even if it names another slot, and the third draws for itself.
		if (piece.shareKey == -1) {
			colour = palette ? palette->getAColour(piece.slot, numbers) : colour;
		} else if (auto found = shared.find(piece.shareKey); found != shared.end()) {
			colour = found->second;
		} else {
			colour = palette ? palette->getAColour(piece.slot, numbers) : colour;
			shared.emplace(piece.shareKey, colour);
		}
		character->addCharacterPiece(piece.definition, colour.r, colour.g, colour.b, colour.a);
	}
	// The empty choice counts as not added, which makes addSkin show bare hands or legs.
	return !part->getPieces().empty();
}

void RandomDresser::addHair(CharacterElement* character, RandomNumbers& numbers)
{
	// One colour serves hair, beard and moustache, so they match.
	OvGUI::Colour const colour =
		hairColours[size_t(numbers.randomInt(0, int(hairColours.size())))];
	// A null entry means no piece. Each style is listed twice, so a style comes up about 2 times
	// in 9 and a bald head 1 time in 9.
	static char const* const kStyles[] = {"hair_short", "hair_short", "hair_curly",
		"hair_curly", "hair_medium", "hair_medium", "hair_long", "hair_long", nullptr};
	static char const* const kBeards[] = {"beard_a", "beard_b", "beard_c", nullptr};
	static char const* const kMoustaches[] = {"mustache_a", "mustache_b", nullptr};
	// The bounds 9, 4 and 3 are the array sizes with the null entry counted and must change with
	// the arrays. All three draws are made in any case, so hair uses four numbers with the colour.
	char const* const style = kStyles[numbers.randomInt(0, 9)];
	char const* const beard = kBeards[numbers.randomInt(0, 4)];
	char const* const moustache = kMoustaches[numbers.randomInt(0, 3)];
	for (char const* name : {style, beard, moustache})
		if (name)
			character->addCharacterPiece(str(name), colour.r, colour.g, colour.b, colour.a);
}

void RandomDresser::addSkin(CharacterElement* character, bool handsAdded, bool bootsAdded,
	RandomNumbers& numbers)
{
	OvGUI::Colour const skin = skinColours[size_t(numbers.randomInt(0, int(skinColours.size())))];
	auto add = [&](char const* name) {
		character->addCharacterPiece(str(name), skin.r, skin.g, skin.b, skin.a);
	};
	add("nm_head");
	// Either of the left cuffs brings the bare hands back, even when the hands list added a part.
	if (!handsAdded || character->hasCharacterPiece("cuff_plain_arm_left") ||
		character->hasCharacterPiece("cuff_fancy_arm_left")) {
		add("nm_hand_left");
		add("nm_hand_right");
	}
	if (!bootsAdded) {
		add("nm_leg_left");
		add("nm_leg_right");
	}
}

// Clamps to the ends of the sorted list, otherwise takes the nearer neighbour. With values 1, 3
// and 7, a value of 4 gives 3, 5 lies midway and gives 7, and 0 gives 1.
double RandomDresser::getTargetValue(double v, std::vector<RandomDresserValue*> const& list)
{
	if (list.empty())
		return v;
	double const first = list.front()->value;
	double const last = list.back()->value;
	if (first >= v)
		return first;
	if (v >= last)
		return last;
	for (size_t i = 0; i + 1 < list.size(); ++i) {
		double const lo = list[i]->value;
		double const hi = list[i + 1]->value;
		if (lo <= v && v <= hi)
			return (v - lo) < (hi - v) ? lo : hi;
	}
	// A value that is not a number fails every comparison.
	return last;
}

RandomDresserValue* RandomDresser::getApproxMatchingValue(double value,
	std::vector<RandomDresserValue*> const& list, RandomNumbers& numbers)
{
	return getExactMatchingWithValue(getTargetValue(value, list), list, numbers);
}

RandomDresserValue* RandomDresser::getExactMatchingWithValue(double target,
	std::vector<RandomDresserValue*> const& list, RandomNumbers& numbers)
{
	if (list.empty())
		return nullptr;
	// Sorting puts equal values side by side, so first and last enclose the whole group. With
	// values 1, 3, 3, 7 and target 3 they become 1 and 2, and randomInt(1, 3) picks index 1 or 2.
	int first = -1;
	int last = -1;
	for (size_t i = 0; i < list.size(); ++i) {
		// Exact comparison of doubles works here because getTargetValue returns a value copied
		// from the list.
		if (list[i]->value == target) {
			if (first < 0)
				first = int(i);
			last = int(i);
		}
	}
	// A target the list does not hold falls back to the front entry without a draw.
	if (first < 0)
		return list.front();
	// A group of one still takes a draw.
	return list[size_t(numbers.randomInt(first, last + 1))];
}

// ---- script functions ----

CharacterElement* RandomDresser::findCharacter(lua_State* L, char const* function)
{
	CharacterManager* characters = gameWindow ? gameWindow->getCharacterManager() : nullptr;
	if (!characters)
		return nullptr;
	str const name = LuaBind::GetString(L, 1);
	if (name.length() == 0)
		return nullptr;
	CharacterElement* character = characters->getCharacter(name);
	return character && characters->allowsPieces(L, function, character) ? character : nullptr;
}

// Argument 2 is the value and argument 3 the seed, rounded because script numbers may have a
// fraction. The 0 returned tells Lua that there are no results, whether or not anyone was dressed.
int RandomDresser::luaDress(lua_State* L, RandomDresserCharacter* set, char const* function)
{
	if (CharacterElement* character = findCharacter(L, function))
		dressCharacter(set, character, LuaBind::GetNumber(L, 2),
			OvGUI::roundToInt(LuaBind::GetNumber(L, 3)));
	return 0;
}

int RandomDresser::luaRandomDressEnemy(lua_State* L)
{
	return luaDress(L, enemySet.get(), "randomDressEnemy");
}

int RandomDresser::luaRandomDressSabrenaut(lua_State* L)
{
	return luaDress(L, sabrenautSet.get(), "randomDressSabrenaut");
}

int RandomDresser::luaRandomDressCardinalsGuard(lua_State* L)
{
	return luaDress(L, cardinalsGuardSet.get(), "randomDressCardinalsGuard");
}

int RandomDresser::luaRandomDressGuardsman(lua_State* L)
{
	return luaDress(L, guardsmanSet.get(), "randomDressGuardsman");
}

int RandomDresser::luaRandomDressRochellais(lua_State* L)
{
	return luaDress(L, rochellaisSet.get(), "randomDressRochellais");
}

int RandomDresser::luaRandomDressHair(lua_State* L)
{
	if (CharacterElement* character = findCharacter(L, "randomDressHair"))
		dressHair(character, LuaBind::GetNumber(L, 2),
			OvGUI::roundToInt(LuaBind::GetNumber(L, 3)));
	return 0;
}
