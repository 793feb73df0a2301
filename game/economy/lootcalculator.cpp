/*
 * Turns a loot source and a level into item names and money. A list first draws how many rolls it
 * gets; each roll is an ointment, coins or an item priced near a random value. That value grows
 * with the level and is now and then raised by a jackpot, governed by a countdown per source in
 * the one shared instance. Item choices filter the item type table, sort it by price and pick by a
 * random index. Until setGameWindow gives a session, carried ointments and hero health count as 0.
 */
#include "game/economy/lootcalculator.h"

#include "game/levels/calltrace.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/characters/charactermanager.h"
#include "game/characters/experiencesystem.h"
#include "game/economy/inventory.h"
#include "game/economy/itemtype.h"
#include "game/economy/itemtypes.h"
#include "game/levels/gamesession.h"
#include "game/levels/scriptargs.h"
#include "game/levels/storyscripts.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"
#include "toolkit/files/xmlelement.h"
#include "script/luabind.h"

#include <lua.hpp>

namespace {

// In the order of Source, as the loops index names and sources by the same number. The texts are
// attribute names in saved progress, so after a change older saves no longer restore that
// countdown.
char const* const kCountdownNames[4] = {"timesuntilbarreljackpot", "timesuntilcratejackpot",
	"timesuntilchestjackpot", "timesuntilenemyjackpot"};

// Draw-count weights (0, 1, 2 and 3 draws) and the ointment guarantee of each source; the
// last row is any other source.
struct DrawRules {
	int weights[4];
	bool guarantee;
};
// Weights are relative to their row's sum: a barrel gives nothing in 1 of 11 cases, one draw in 5
// and two in 5. The rows follow Source, and getListOfStuff sends other sources to row 4.
constexpr DrawRules kDrawRules[5] = {
	{{1, 5, 5, 0}, true},  // barrel
	{{1, 8, 0, 0}, true},  // crate
	{{0, 1, 2, 1}, false}, // chest
	{{1, 5, 5, 0}, false}, // enemy
	{{0, 1, 0, 0}, false}, // anything else
};
constexpr double kOintmentPause = 10.0;
constexpr double kMoneyChance = 0.3;
constexpr int kMaxMoneyDraw = 10000000;
// The longest countdown a progress file may give, whatever the intervals.
constexpr int kMaxSavedCountdown = 1000;

// Converting a double outside int's range is undefined in C++, so the result is held to the int
// limits. The first test is negated so that NaN, which fails the comparison, ends there too.
int ceilToInt(double v)
{
	double c = std::ceil(v);
	if (!(c > -2147483648.0))
		return INT32_MIN;
	if (c > 2147483647.0)
		return INT32_MAX;
	return static_cast<int>(c);
}

} // namespace

std::unique_ptr<LootCalculator> LootCalculator::sInstance;

LootCalculator* LootCalculator::instance()
{
	if (!sInstance) {
		sInstance.reset(new LootCalculator());
		sInstance->reset();
	}
	return sInstance.get();
}

// The next instance() starts with new countdowns and no session, so setGameWindow has to be called
// again.
void LootCalculator::deleteInstance()
{
	sInstance.reset();
}

// Keeps the session pointer. The rules are set first because drawInterval reads them; a barrel
// then starts at 15 to 20 and an enemy at 8 to 12, so the first jackpot comes sooner than later
// ones. The 1000 s put the ointment pause behind, so the guarantee can apply at the first draw.
void LootCalculator::reset()
{
	sources[kBarrel] = {30, 40, 14.0, 20.0, 1.5, 0};
	sources[kCrate] = {30, 40, 14.0, 20.0, 1.5, 0};
	sources[kChest] = {10, 15, 14.0, 20.0, 3.0, 0};
	sources[kEnemy] = {16, 24, 14.0, 20.0, 2.5, 0};
	for (int s = 0; s < 4; ++s)
		sources[s].countdown = drawInterval(s) / 2;
	timeSinceLastOintment = 1000.0;
}

int LootCalculator::drawInterval(int source) const
{
	SourceRules const& rules = sources[source];
	// The upper end of randomInt is exclusive, hence the + 1: for a barrel both 30 and 40 can come
	// up.
	return OvGUI::randomInt(rules.intervalMin, rules.intervalMax + 1);
}

void LootCalculator::update()
{
	CallTrace::note("LootCalculator::update");
	timeSinceLastOintment += OvGUI::Timer::instance()->getDeltaT();
}

void LootCalculator::readXML(OvGUI::XmlElement& xml)
{
	if (!xml.isValid())
		return;
	// A countdown this game starts is at most the longest interval drawn for it; one far past
	// any interval (a damaged file) would keep the jackpot away for good. A countdown below 0
	// is an overdue jackpot from a game that counted past 0: it fires on the next draw, so it
	// is kept as saved.
	for (int s = 0; s < 4; ++s)
		xml.queryIntAttribute(kCountdownNames[s], sources[s].countdown,
			std::numeric_limits<int>::min(), std::max(kMaxSavedCountdown, sources[s].intervalMax));
}

void LootCalculator::writeXML(OvGUI::XmlElement& xml)
{
	for (int s = 0; s < 4; ++s)
		xml.setAttribute(kCountdownNames[s], sources[s].countdown);
}

double LootCalculator::getValueMultAtLevel(int level)
{
	// The clamp bounds the loops for odd levels. Level 10 takes all 7 steps of the first loop and
	// 2 of the second: 1.2^7 x 1.15^2, about 4.74. At level 1000 the caps are used up and the
	// product is still a finite double, which ceilToInt then holds to an int.
	auto steps = [](int n, int most) { return std::clamp(n, 0, most); };
	double m = 1.0;
	for (int i = steps(level - 1, 7); i > 0; --i)
		m *= 1.2;
	for (int i = steps(level - 8, 6); i > 0; --i)
		m *= 1.15;
	for (int i = steps(level - 14, 986); i > 0; --i)
		m *= 1.125;
	return m;
}

// A countdown of 15 gives a factor of 1.0 for 14 draws, by which it has reached 1; the 15th draw
// pays the jackpot and starts a new interval.
double LootCalculator::jackpot(int source)
{
	SourceRules& rules = sources[source];
	// Counted down without going below 0, so that any saved countdown of 1 or less (even the
	// smallest int) fires now.
	if (rules.countdown > 1) {
		rules.countdown -= 1;
		return 1.0;
	}
	rules.countdown = drawInterval(source);
	return OvGUI::randomDouble(rules.factorMin, rules.factorMax);
}

// Each call uses up one step of the source's countdown, so call it once per roll. A barrel at
// level 1 comes to 0.75 to 2.25, rounded up to 1 to 3; with a jackpot it is 11 to 45.
int LootCalculator::containerValue(int source, int level)
{
	double base = sources[source].baseValue;
	double mult = getValueMultAtLevel(level);
	double factor = jackpot(source);
	return ceilToInt(base * mult * factor * OvGUI::randomDouble(0.5, 1.5));
}

int LootCalculator::getBarrelLootValue(int level)
{
	return containerValue(kBarrel, level);
}

int LootCalculator::getCrateLootValue(int level)
{
	return containerValue(kCrate, level);
}

int LootCalculator::getChestLootValue(int level)
{
	return containerValue(kChest, level);
}

// Only the enemy's combat level counts, and a quarter of it, rounded up, serves as the level: 5
// becomes 2. A 0 stays 0 and is multiplied like level 1.
int LootCalculator::getEnemyLootValue(int, int, int enemyCombatLevel)
{
	return containerValue(kEnemy, ceilToInt(enemyCombatLevel * 0.25));
}

// Has the same base of 3.0 as a chest but leaves the chest's countdown alone; level 1 gives 2 to
// 5.
int LootCalculator::getRewardLootValue(int level)
{
	return ceilToInt(getValueMultAtLevel(level) * 3.0 * OvGUI::randomDouble(0.5, 1.5));
}

// Borrows the chest's factor range without touching its countdown, so a forced jackpot doesn't put
// off the next one from a chest. Level 1 gives 21 to 90.
int LootCalculator::getRewardLootValueForceJackpot(int level)
{
	SourceRules const& chest = sources[kChest];
	double factor = OvGUI::randomDouble(chest.factorMin, chest.factorMax);
	return ceilToInt(getValueMultAtLevel(level) * 3.0 * factor * OvGUI::randomDouble(0.5, 1.5));
}

// Has no random part: 3 at level 1, and 3.6 rounded up to 4 at level 2.
int LootCalculator::getSideQuestBaseLootValue(int level)
{
	return ceilToInt(getValueMultAtLevel(level) * 3.0);
}

bool LootCalculator::shouldGiveOintment(bool guaranteeCheck)
{
	Inventory* inventory = game ? game->getMainInventory() : nullptr;
	int const carried = inventory ? inventory->getNumOintments() : 0;
	bool const pauseOver = timeSinceLastOintment >= kOintmentPause;
	// An ointment given here or below sets the time to 0, so the guarantee can't come up twice in
	// one list. Without a roster the health reads as 0 and passes the test; a lost coin toss still
	// leaves the ordinary chance below.
	if (guaranteeCheck && pauseOver && carried == 0) {
		CharacterManager* roster = game ? game->getCharacterManager() : nullptr;
		float const heroHealth = roster ? roster->getRatioHealth("corvellin") : 0.0f;
		if (heroHealth < 0.9f || OvGUI::randomDouble0to1() < 0.5) {
			timeSinceLastOintment = 0;
			return true;
		}
	}
	// Runs from 0.10 with none carried down to 0.02 with five or more; two give 0.02 + 0.08 x 0.6
	// = 0.068.
	double chance = 0.02 + 0.08 * (1.0 - std::clamp(carried / 5.0, 0.0, 1.0));
	if (pauseOver)
		chance *= 0.5;
	if (chance > OvGUI::randomDouble0to1()) {
		timeSinceLastOintment = 0;
		return true;
	}
	return false;
}

void LootCalculator::getListOfStuff(int source, int level, int highestPlayerCombatLevel,
	int enemyCombatLevel, std::vector<str>& names, int& money)
{
	DrawRules const& rules = kDrawRules[validSource(source) ? source : 4];
	int sum = 0;
	for (int w : rules.weights)
		sum += w;
	// Picks the first running sum above x: a barrel's bounds are 1/11, 6/11 and 11/11, so 0.3
	// gives one draw and 0.7 two. A weight of 0 adds no width, so its count is never chosen.
	double const x = OvGUI::randomDouble0to1();
	int draws = 0;
	int bound = 0;
	for (int i = 0; i < 4; ++i) {
		bound += rules.weights[i];
		if (x < double(bound) / sum) {
			draws = i;
			break;
		}
	}

	money = 0;
	for (int i = 0; i < draws; ++i) {
		// Decided before a value is worked out, so an ointment doesn't use up a step of the
		// jackpot countdown.
		if (shouldGiveOintment(rules.guarantee)) {
			names.push_back("ointment");
			continue;
		}
		int value = 1;
		switch (source) {
		case kBarrel: value = getBarrelLootValue(level); break;
		case kCrate: value = getCrateLootValue(level); break;
		case kChest: value = getChestLootValue(level); break;
		case kEnemy: value = getEnemyLootValue(level, highestPlayerCombatLevel, enemyCombatLevel); break;
		default: break;
		}
		if (OvGUI::randomFloat0to1() < kMoneyChance) {
			int64_t const sum = int64_t(money) + moneyForValue(value);
			money = int(std::min<int64_t>(sum, INT32_MAX));
		} else if (ItemType* item = getItemWorthAround(value)) {
			names.push_back(item->getName());
		}
	}
}

int LootCalculator::moneyForValue(int value)
{
	// Integer division: 45 gives 9 coins and 20 gives 4, while 19 or less falls to the random
	// amount.
	int coins = std::clamp(value / 5, 1, kMaxMoneyDraw);
	if (coins < 4)
		coins = OvGUI::randomInt(1, 4);
	return coins;
}

bool LootCalculator::allowsKind(KindFlags const& flags, int kind)
{
	// The kind of each flag, in the flags' order.
	static constexpr int kFlagKinds[12] = {kItemBelt, kItemBoots, kItemCollar, kItemGloves,
		kItemHat, kItemNormal, kItemPants, kItemSashBelt, kItemShirt, kItemTabbard,
		kItemWeaponMelee, kItemWeaponRanged};
	// The flags aren't in the order of ItemKind, so the kind has to be searched for: flag 0 is
	// kItemBelt, whose value is 11. A kind not listed is refused.
	for (size_t i = 0; i < flags.size(); ++i) {
		if (kFlagKinds[i] == kind)
			return flags[i];
	}
	return false;
}

std::vector<ItemType*> LootCalculator::lootCandidates(double limit, KindFlags const* flags) const
{
	// Without story scripts both weapon kinds are left out.
	StoryScripts* scripts = StoryScripts::getIfAny();
	bool const guns = scripts && scripts->getLuaBooleanVariable("gunsAvailable");
	bool const swords = scripts && scripts->getLuaBooleanVariable("swordDropAvailable");
	std::vector<ItemType*> candidates;
	for (auto const& entry : ItemTypes::instance()->getAll()) {
		ItemType* t = entry.second;
		if (!t->isLoot() || t->getValue() > limit)
			continue;
		if ((t->getType() == kItemWeaponRanged && !guns) || (t->getType() == kItemWeaponMelee && !swords))
			continue;
		if (flags && !allowsKind(*flags, t->getType()))
			continue;
		candidates.push_back(t);
	}
	return candidates;
}

namespace {

// The candidate at floor(n x U(0.7, 1.0)) of a list sorted farthest value first: one of the
// nearest 30 %.
ItemType* pickNearest(std::vector<ItemType*> const& candidates)
{
	// The list must not be empty, or the clamp's upper end would be -1; the callers return early
	// in that case. Ten candidates give index 7 to 9, three give just index 2.
	int const n = int(candidates.size());
	int index = int(std::floor(n * OvGUI::randomDouble(0.7, 1.0)));
	return candidates[size_t(std::clamp(index, 0, n - 1))];
}

void sortFarthestFirst(std::vector<ItemType*>& candidates, int value)
{
	// Worked out in 64 bits, since a price minus a large negative value wouldn't fit in an int.
	auto distance = [value](ItemType* t) { return std::abs(int64_t(t->getValue()) - value); };
	std::stable_sort(candidates.begin(), candidates.end(),
		[&](ItemType* a, ItemType* b) { return distance(a) > distance(b); });
}

} // namespace

ItemType* LootCalculator::getItemWorthAround(int value)
{
	// The floor of 2.01 lets in items worth 2 for a value of 1, whose own limit would be 1.5.
	std::vector<ItemType*> candidates = lootCandidates(std::max(value * 1.5, 2.01), nullptr);
	if (candidates.empty())
		return ItemTypes::instance()->getItemTypeFromString("ointment");
	sortFarthestFirst(candidates, value);
	int const n = int(candidates.size());
	// Shuffles each run of neighbours with the same price; otherwise name order would settle which
	// of them fall into the nearest 30 %. Runs go by price, not distance: for 10, items worth 8
	// and 12 are equally far but aren't mixed.
	for (int first = 0; first < n;) {
		int last = first;
		while (last + 1 < n && candidates[last + 1]->getValue() == candidates[first]->getValue())
			++last;
		randomizeRange(candidates, first, last);
		first = last + 1;
	}
	return pickNearest(candidates);
}

ItemType* LootCalculator::getItemTypeWorthAround(int value, KindFlags const& flags)
{
	std::vector<ItemType*> candidates = lootCandidates(value * 1.5, &flags);
	if (candidates.empty())
		return ItemTypes::instance()->getItemTypeFromString("ointment");
	// Equal prices stay in name order, so when the 30 % cut falls among them, the later names are
	// the ones that can be picked.
	sortFarthestFirst(candidates, value);
	return pickNearest(candidates);
}

ItemType* LootCalculator::getItemTypeWorthLessThan(int value, KindFlags const& flags)
{
	std::vector<ItemType*> candidates = lootCandidates(value, &flags);
	if (candidates.empty())
		return ItemTypes::instance()->getItemTypeFromString("ointment");
	std::stable_sort(candidates.begin(), candidates.end(),
		[](ItemType* a, ItemType* b) { return a->getValue() > b->getValue(); });
	int const n = int(candidates.size());
	double const d = OvGUI::randomDoubleCentered2(-0.5, 0.5);
	// Dropping the sign leaves 0 to 0.5: with ten candidates, -0.23 gives floor(2.3) = 2, the
	// third dearest.
	int index = int(std::floor(n * std::abs(d)));
	return candidates[size_t(std::clamp(index, 0, n - 1))];
}

void LootCalculator::randomizeRange(std::vector<ItemType*>& list, int first, int last)
{
	if (last == first)
		return;
	// Both ends belong to the range, hence last + 1. For 2 to 5 this makes 6 swaps; a pair may
	// name the same entry twice, which changes nothing.
	for (int i = 0; i < 2 * (last - first); ++i) {
		int a = OvGUI::randomInt(first, last + 1);
		int b = OvGUI::randomInt(first, last + 1);
		std::swap(list[size_t(a)], list[size_t(b)]);
	}
}

// ---- script functions ----

namespace {

int playerLevel()
{
	return ExperienceSystem::instance()->getPlayerLevel();
}

int pushItemName(lua_State* L, ItemType* type)
{
	lua_pushstring(L, type ? type->getName().c_str() : "");
	return 1;
}

// The 12 kind flags from the arguments after the value.
LootCalculator::KindFlags kindFlags(lua_State* L)
{
	// Lua counts arguments from 1 and the value comes first, so flag 0 is argument 2 and flag 11
	// is argument 13.
	LootCalculator::KindFlags flags{};
	for (size_t i = 0; i < flags.size(); ++i)
		flags[i] = LuaBind::GetBool(L, int(i) + 2);
	return flags;
}

} // namespace

int LootCalculator::pushListOfStuff(lua_State* L, int source)
{
	std::vector<str> names;
	int money = 0;
	// The two zeros are combat levels, which don't matter here: the callers pass barrel, crate and
	// chest, whose values depend on the player's level alone.
	instance()->getListOfStuff(source, playerLevel(), 0, 0, names, money);
	lua_createtable(L, int(names.size()) + 1, 0);
	lua_Integer i = 1;
	for (str const& name : names) {
		// lua_rawseti pops the value it stores, so the table is on top again after each step. The
		// index ends one past the names, where the money goes: two names and 9 coins give {name,
		// name, 9}.
		lua_pushstring(L, name.c_str());
		lua_rawseti(L, -2, i++);
	}
	if (money >= 1) {
		lua_pushinteger(L, money);
		lua_rawseti(L, -2, i);
	}
	return 1;
}

// getBarrelListOfStuff() -> {item names..., money}
int LootCalculator::luaGetBarrelListOfStuff(lua_State* L)
{
	return pushListOfStuff(L, kBarrel);
}

// getCrateListOfStuff() -> {item names..., money}
int LootCalculator::luaGetCrateListOfStuff(lua_State* L)
{
	return pushListOfStuff(L, kCrate);
}

// getChestListOfStuff() -> {item names..., money}
int LootCalculator::luaGetChestListOfStuff(lua_State* L)
{
	return pushListOfStuff(L, kChest);
}

// getItemTypeWorthAround(value, belt, boots, collar, gloves, hat, normal, pants, sashbelt,
// shirt, tabbard, weaponmelee, weaponranged) -> item type name ("" without any)
int LootCalculator::luaGetItemTypeWorthAround(lua_State* L)
{
	return pushItemName(
		L, instance()->getItemTypeWorthAround(LuaRoundToInt(L, 1), kindFlags(L)));
}

// getItemTypeWorthLessThan(value, the 12 kind flags) -> item type name ("" without any)
int LootCalculator::luaGetItemTypeWorthLessThan(lua_State* L)
{
	return pushItemName(L,
		instance()->getItemTypeWorthLessThan(LuaRoundToInt(L, 1), kindFlags(L)));
}

// getRewardLootValue(unused) -> value at the player's level
int LootCalculator::luaGetRewardLootValue(lua_State* L)
{
	lua_pushinteger(L, instance()->getRewardLootValue(playerLevel()));
	return 1;
}

// getRewardLootValueForceJackpot(unused) -> value with a jackpot at the player's level
int LootCalculator::luaGetRewardLootValueForceJackpot(lua_State* L)
{
	lua_pushinteger(L, instance()->getRewardLootValueForceJackpot(playerLevel()));
	return 1;
}

// getSideQuestBaseLootValue() -> base value at the player's level
int LootCalculator::luaGetSideQuestBaseLootValue(lua_State* L)
{
	lua_pushinteger(L, instance()->getSideQuestBaseLootValue(playerLevel()));
	return 1;
}
