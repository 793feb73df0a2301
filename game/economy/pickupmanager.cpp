/*
 * Creates item and money pick-ups, puts them into levels and lets scripts find them by name. The
 * create methods all end in place, which hands the pick-up to the level's element engine and
 * records it in held, whose size the script quota looks at. named and nameOf mirror each other and
 * must change together. Deleting by name only sets a flag; the entries go when the pick-up reports
 * back through removeElement or pickUpGone. getGoodDropPos stands apart and merely proposes a free
 * spot.
 */
#include "game/economy/pickupmanager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <lua.hpp>

#include "game/economy/itemelement.h"
#include "game/economy/itemtypes.h"
#include "game/economy/moneyelement.h"
#include "game/economy/pickupelement.h"
#include "game/levels/element.h"
#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "game/levels/gamesession.h"
#include "script/luabind.h"
#include "toolkit/files/utils.h"
#include "toolkit/geometry/vector2d.h"

namespace {

constexpr int kCandidates = 10;
// Stands for the distance when no pick-up is near, so such a spot beats one with a neighbour.
constexpr double kNoneNear = 100000000.0;

int roundedArg(lua_State* L, int index)
{
	return OvGUI::roundToInt(LuaBind::GetNumber(L, index));
}

} // namespace

PickUpManager::PickUpManager(GameSession* game) : game(game) {}

PickUpManager::~PickUpManager() = default;

PickUpElement* PickUpManager::createReturnItem(str itemTypeName, str levelName, int x, int y,
	bool fall)
{
	std::unique_ptr<ItemElement> item =
		ItemTypes::instance()->createItemElement(itemTypeName, game);
	if (!item)
		return nullptr;
	return place(std::move(item), levelName, x, y, fall);
}

void PickUpManager::createItem(str itemTypeName, str levelName, int x, int y, bool fall)
{
	createReturnItem(itemTypeName, levelName, x, y, fall);
}

PickUpElement* PickUpManager::createReturnMoney(int amount, str levelName, int x, int y,
	bool fall)
{
	return place(std::make_unique<MoneyElement>(amount, game), levelName, x, y, fall);
}

void PickUpManager::createMoney(int amount, str levelName, int x, int y, bool fall)
{
	createReturnMoney(amount, levelName, x, y, fall);
}

void PickUpManager::createItemRef(str refName, str itemTypeName, str levelName, int x, int y,
	bool fall)
{
	setNamed(refName, createReturnItem(itemTypeName, levelName, x, y, fall));
}

void PickUpManager::createMoneyRef(str refName, int amount, str levelName, int x, int y,
	bool fall)
{
	setNamed(refName, createReturnMoney(amount, levelName, x, y, fall));
}

PickUpElement* PickUpManager::place(std::unique_ptr<PickUpElement> pickUp, str levelName, int x,
	int y, bool fall)
{
	// On failure the unique_ptr still owns the pick-up and destroys it on return. Its destructor
	// calls pickUpGone, which finds nothing to remove.
	if (!placeInLevel(pickUp.get(), levelName, x, y))
		return nullptr;
	PickUpElement* placed = pickUp.release(); // the level's from now on
	held.insert(placed);
	if (fall)
		placed->startFall();
	return placed;
}

bool PickUpManager::placeInLevel(PickUpElement* pickUp, str levelName, int x, int y)
{
	Level* level = pickUp && game ? game->getLevel(levelName) : nullptr;
	OvGUI::Vector2d const at(x, y);
	if (!level || !level->getElementEngine() || !pickUp->validPos(at))
		return false;
	// Position and level are set before the engine receives the pick-up, so it is added at its
	// real place.
	pickUp->setPos(at);
	pickUp->setLevel(level);
	if (level->getElementEngine()->addElement(pickUp, kPickUpLayer))
		return true;
	// A refused pick-up must not keep pointing at a level it is not in.
	pickUp->setLevel(nullptr);
	return false;
}

void PickUpManager::setNamed(str refName, PickUpElement* pickUp)
{
	// A failed creation arrives here as null and leaves an earlier holder of the name untouched.
	if (!pickUp)
		return;
	auto [it, added] = named.emplace(refName, pickUp);
	if (!added) {
		// The earlier holder stays in its level but loses the name. If its reverse entry remained,
		// its later removal would erase the name from the new pick-up.
		nameOf.erase(it->second);
		it->second = pickUp;
	}
	nameOf[pickUp] = refName;
}

bool PickUpManager::elementExists(str refName) const
{
	return named.find(refName) != named.end();
}

PickUpElement* PickUpManager::get(str refName) const
{
	auto it = named.find(refName);
	return it == named.end() ? nullptr : it->second;
}

void PickUpManager::removeElement(PickUpElement* pickUp)
{
	auto it = nameOf.find(pickUp);
	if (it == nameOf.end())
		return;
	// The name is read through the reverse entry, so that entry has to be erased last.
	named.erase(it->second);
	nameOf.erase(it);
}

void PickUpManager::pickUpGone(PickUpElement* pickUp)
{
	// Called from the pick-up's destructor, so the pointer serves only as a key and is not
	// followed.
	removeElement(pickUp);
	held.erase(pickUp);
}

void PickUpManager::deleteElement(str refName)
{
	// The name keeps resolving after this, and elementExists stays true, until the engine lets go
	// of the pick-up.
	if (PickUpElement* pickUp = get(refName))
		pickUp->setDeleteMe();
}

void PickUpManager::getGoodDropPos(Level* level, int x, int y, double w, double h, int& outX,
	int& outY)
{
	// The given point is the answer when there is no engine or when all candidates are rejected.
	outX = x;
	outY = y;
	// A box of no finite size is the point itself.
	if (!std::isfinite(w))
		w = 0.0;
	if (!std::isfinite(h))
		h = 0.0;
	ElementEngine* engine = level ? level->getElementEngine() : nullptr;
	if (!engine)
		return;
	std::vector<Element*> near;
	// One query serves all candidates; a box of 60 by 40 searches with a radius of 30.
	engine->getElementsAtAllLayers(OvGUI::Vector2d(x, y), std::max(w, h) / 2, false, near);
	// Below any distance, so even a candidate right on top of another pick-up beats having none.
	double best = -1.0;
	// The centre and corners of a 6 by 6 square, so that a candidate needs some room around it.
	OvGUI::Vector2d const corners[5] = {{0, 0}, {-3, -3}, {3, -3}, {-3, 3}, {3, 3}};
	for (int i = 0; i < kCandidates; ++i) {
		double cx = x + OvGUI::randomDouble(-w / 2, w / 2);
		double cy = y + OvGUI::randomDouble(-h / 2, h / 2);
		OvGUI::Vector2d candidate(cx, cy);
		double nearest = kNoneNear;
		bool rejected = false;
		for (Element* e : near) {
			if (!e)
				continue;
			// Other pick-ups do not block a spot; they only lower its score, which spreads drops
			// apart.
			if (e->getElementType() == kElementPickUp) {
				nearest = std::min(nearest, (candidate - e->getPos()).getR());
				continue;
			}
			for (OvGUI::Vector2d const& corner : corners) {
				OvGUI::Vector2d point = candidate + corner;
				if (e->pointInIntersectionArea(point)) {
					rejected = true;
					break;
				}
			}
			// The break above leaves only the corner loop; this one ends the search through the
			// elements.
			if (rejected)
				break;
		}
		// The candidate farthest from its nearest pick-up wins: with distances 5, 12 and 12 the
		// second is kept, as a tie does not replace it.
		if (!rejected && nearest > best) {
			outX = OvGUI::roundToInt(cx);
			outY = OvGUI::roundToInt(cy);
			best = nearest;
		}
	}
}

// ---- script functions ----

int PickUpManager::luaCreateItem(lua_State* L)
{
	str const refName = LuaBind::GetString(L, 1);
	str const typeName = LuaBind::GetString(L, 2);
	str const levelName = LuaBind::GetString(L, 3);
	int const x = roundedArg(L, 4);
	int const y = roundedArg(L, 5);
	bool const fall = LuaBind::GetBool(L, 6);
	// The quota is asked with the number of pick-ups now held, before anything is created; a
	// refusal leaves the level unchanged.
	if (!quota.allows(L, "createItem", held.size()))
		return 0;
	// Without a name the pick-up is placed all the same, but scripts cannot look it up or delete
	// it by name.
	if (refName.length() == 0)
		createItem(typeName, levelName, x, y, fall);
	else
		createItemRef(refName, typeName, levelName, x, y, fall);
	return 0;
}

int PickUpManager::luaCreateMoney(lua_State* L)
{
	str const refName = LuaBind::GetString(L, 1);
	int const amount = roundedArg(L, 2);
	str const levelName = LuaBind::GetString(L, 3);
	int const x = roundedArg(L, 4);
	int const y = roundedArg(L, 5);
	bool const fall = LuaBind::GetBool(L, 6);
	if (!quota.allows(L, "createMoney", held.size()))
		return 0;
	if (refName.length() == 0)
		createMoney(amount, levelName, x, y, fall);
	else
		createMoneyRef(refName, amount, levelName, x, y, fall);
	return 0;
}

int PickUpManager::luaDeletePickUpElement(lua_State* L)
{
	deleteElement(LuaBind::GetString(L, 1));
	return 0;
}

int PickUpManager::luaPickUpElementExists(lua_State* L)
{
	lua_pushboolean(L, elementExists(LuaBind::GetString(L, 1)));
	// The return value tells Lua how many pushed values are results.
	return 1;
}

int PickUpManager::luaGetGoodDropPos(lua_State* L)
{
	// With no session or no such level, the script gets back its own point, rounded to whole
	// numbers.
	Level* level = game ? game->getLevel(LuaBind::GetString(L, 1)) : nullptr;
	int const x = roundedArg(L, 2);
	int const y = roundedArg(L, 3);
	int outX = x;
	int outY = y;
	getGoodDropPos(level, x, y, LuaBind::GetNumber(L, 4), LuaBind::GetNumber(L, 5), outX, outY);
	lua_pushinteger(L, outX);
	lua_pushinteger(L, outY);
	return 2;
}
