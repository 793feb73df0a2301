#pragma once

#include <memory>
#include <vector>

#include "base/random.h"
#include "base/str.h"
#include "toolkit/core/colour.h"

class CharacterElement;
class CharacterPieceDef;
class GameSession;
struct lua_State;

// The random stream of one dressing call: the reference 32-bit Mersenne Twister seeded with
// the seed's 32-bit pattern (-1 seeds as 4294967295), so the same seed gives the same outfit
// on every build. Never the game's shared clock-seeded source.
class RandomNumbers {
public:
	explicit RandomNumbers(int seed);

	// a + (next output mod (b - a)), in unsigned 32-bit arithmetic; callers pass b > a.
	int randomInt(int a, int b);
	// How many outputs were taken so far.
	int getDrawCount() const { return draws; }

private:
	TRandom random;
	int draws = 0;
};

// An entry of a clothing list: a palette or a part, with the value it is matched by.
class RandomDresserValue {
public:
	explicit RandomDresserValue(double v) : value(v) {}
	virtual ~RandomDresserValue() = default;

	double value;
};

// Ascending by value.
bool sortRandomDresserValue(RandomDresserValue const* a, RandomDresserValue const* b);

// Six colour slots; a piece draws its colour from the slot it names.
class RandomDresserPalette : public RandomDresserValue {
public:
	static constexpr int kSlots = 6;

	explicit RandomDresserPalette(double value);

	void addColour(int slot, OvGUI::Colour colour);
	// The preset colour of that number (0 is opaque white).
	void addColour(int slot, int preset);
	// One draw among the slot's colours; an empty slot gives opaque white without a draw.
	OvGUI::Colour getAColour(int slot, RandomNumbers& numbers) const;
	std::vector<OvGUI::Colour> const& getSlot(int slot) const { return slots[slot]; }

private:
	std::vector<OvGUI::Colour> slots[kSlots];
};

// One garment choice of a list: its pieces, each with the palette slot it is coloured from
// and a share key (-1: a colour of its own; pieces of one part with the same other key wear
// the colour drawn for the first of them). A part without pieces is the list's empty choice.
class RandomDresserPart : public RandomDresserValue {
public:
	struct Piece {
		CharacterPieceDef* definition; // not owned; null for a name the definitions lack
		int slot;
		int shareKey;
	};

	explicit RandomDresserPart(double value) : RandomDresserValue(value) {}

	// Looks the definition up by name now.
	void addPiece(str name, int slot, int key);
	std::vector<Piece> const& getPieces() const { return pieces; }

private:
	std::vector<Piece> pieces;
};

// One clothing set: its palettes, then its parts list by list.
class RandomDresserCharacter {
public:
	enum List {
		kPalettes,
		kHats,
		kTorso,
		kLegs,
		kCollars,
		kBelts,
		kSashes,
		kHands,
		kBoots,
		kExtra,
		kListCount
	};

	RandomDresserCharacter() = default;
	~RandomDresserCharacter();
	RandomDresserCharacter(RandomDresserCharacter const&) = delete;
	RandomDresserCharacter& operator=(RandomDresserCharacter const&) = delete;

	// Takes the entry; lists are put in working order by sortList.
	void add(int list, RandomDresserValue* entry) { lists[list].push_back(entry); }
	// Ascending by value, equal values kept in the order they were added.
	void sortList(int list);
	std::vector<RandomDresserValue*> const& getList(int list) const { return lists[list]; }

private:
	std::vector<RandomDresserValue*> lists[kListCount];
};

// Gives characters without a fixed costume a complete outfit drawn from a clothing set,
// repeatably from a value and a seed, through the story's script functions. The value steers
// the choice inside a set: only entries holding the list value nearest to it can be drawn.
//
// A singleton, made on first use with all its tables in memory; it reads and writes no files
// and keeps nothing about the characters it dressed.
class RandomDresser {
public:
	static RandomDresser* instance();
	static void deleteInstance();

	RandomDresser(RandomDresser const&) = delete;
	RandomDresser& operator=(RandomDresser const&) = delete;
	~RandomDresser();

	void setGameWindow(GameSession* g) { gameWindow = g; }
	GameSession* getGameWindow() const { return gameWindow; }
	// Seven hair colours and five skin colours, all opaque.
	std::vector<OvGUI::Colour> const& getHairColours() const { return hairColours; }
	std::vector<OvGUI::Colour> const& getSkinColours() const { return skinColours; }

	RandomDresserCharacter* getEnemySet() const { return enemySet.get(); }
	RandomDresserCharacter* getSabrenautSet() const { return sabrenautSet.get(); }
	RandomDresserCharacter* getCardinalsGuardSet() const { return cardinalsGuardSet.get(); }
	RandomDresserCharacter* getGuardsmanSet() const { return guardsmanSet.get(); }
	RandomDresserCharacter* getRochellaisSet() const { return rochellaisSet.get(); }

	// Replaces the character's pieces with an outfit of the set. The stream is taken by the
	// overload that tests use to count its draws.
	void dressCharacter(RandomDresserCharacter* set, CharacterElement* character, double value,
		int seed);
	void dressCharacter(RandomDresserCharacter* set, CharacterElement* character, double value,
		RandomNumbers& numbers);
	// Adds hair, beard and moustache (the value is not used); the other pieces stay.
	void dressHair(CharacterElement* character, double value, int seed);

	// The steps of a dressing.
	bool addPart(CharacterElement* character, double value,
		std::vector<RandomDresserValue*> const& list, RandomDresserPalette const* palette,
		RandomNumbers& numbers);
	void addHair(CharacterElement* character, RandomNumbers& numbers);
	void addSkin(CharacterElement* character, bool handsAdded, bool bootsAdded,
		RandomNumbers& numbers);
	// The entry for a value: the nearest value the list holds (a tie goes up), then one draw
	// among the entries holding it.
	RandomDresserValue* getApproxMatchingValue(double value,
		std::vector<RandomDresserValue*> const& list, RandomNumbers& numbers);
	RandomDresserValue* getExactMatchingWithValue(double target,
		std::vector<RandomDresserValue*> const& list, RandomNumbers& numbers);
	// The value getApproxMatchingValue draws among.
	static double getTargetValue(double value, std::vector<RandomDresserValue*> const& list);

	// Script functions: (character name, value, seed); an unknown name does nothing.
	int luaRandomDressEnemy(lua_State* L);
	int luaRandomDressSabrenaut(lua_State* L);
	int luaRandomDressCardinalsGuard(lua_State* L);
	int luaRandomDressGuardsman(lua_State* L);
	int luaRandomDressRochellais(lua_State* L);
	int luaRandomDressHair(lua_State* L);

private:
	RandomDresser();

	// The clothing sets (outfittables.cpp).
	void initEnemyVars();
	void initSabrenautVars();
	void initCardinalsGuardVars();
	void initGuardsmanVars();
	void initRochellaisVars();

	// The character named by argument 1, or null.
	// The character named by argument 1; null also when it holds as many pieces as scripts
	// may give it (CharacterManager::allowsPieces), function naming the refusal.
	CharacterElement* findCharacter(lua_State* L, char const* function);
	int luaDress(lua_State* L, RandomDresserCharacter* set, char const* function);

	static std::unique_ptr<RandomDresser> sInstance;

	GameSession* gameWindow = nullptr; // not owned
	std::unique_ptr<RandomDresserCharacter> enemySet;
	std::unique_ptr<RandomDresserCharacter> sabrenautSet;
	std::unique_ptr<RandomDresserCharacter> cardinalsGuardSet;
	std::unique_ptr<RandomDresserCharacter> guardsmanSet;
	std::unique_ptr<RandomDresserCharacter> rochellaisSet;
	std::vector<OvGUI::Colour> hairColours;
	std::vector<OvGUI::Colour> skinColours;
};
