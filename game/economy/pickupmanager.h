#pragma once

#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "base/str.h"
#include "game/levels/scriptquota.h"

class GameSession;
class Level;
class PickUpElement;
struct lua_State;

// The session's factory and directory of pick-ups: it makes items and money lying in a named
// level, hopping there when asked; it remembers the pick-ups that scripts make under a name,
// so that scripts, mission markers and tutorials find them; and it finds free places to drop
// things. The pick-ups belong to their levels; the map only refers to them, and each pick-up
// takes its entry out (removeElement) when it goes.
//
// A level name that names no loaded level makes nothing (and no name is recorded); a drop
// position asked for in no level is the point itself.
//
// While the session holds kMaxPickUps pick-ups placed here, the scripts' createItem and
// createMoney make nothing (ScriptQuota); the game's own drops (loot, the inventory's) are
// not refused.
class PickUpManager {
public:
	// Pick-ups lie in this layer of their level.
	static constexpr int kPickUpLayer = 6;
	// The most pick-ups placed here that the session holds before scripts may make no more.
	static constexpr size_t kMaxPickUps = 5000;

	explicit PickUpManager(GameSession* game);
	~PickUpManager();
	PickUpManager(PickUpManager const&) = delete;
	PickUpManager& operator=(PickUpManager const&) = delete;

	// A new item of the named type at (x, y) of the named level, hopping when fall is set;
	// null, and nothing made, for an unknown type (or one without a ground look) or level.
	PickUpElement* createReturnItem(str itemTypeName, str levelName, int x, int y, bool fall);
	void createItem(str itemTypeName, str levelName, int x, int y, bool fall);
	// The same for an amount of money.
	PickUpElement* createReturnMoney(int amount, str levelName, int x, int y, bool fall);
	void createMoney(int amount, str levelName, int x, int y, bool fall);
	// As above, then the new pick-up is recorded under refName, replacing the one recorded
	// before (which stays in its level, no longer named). Nothing made records nothing.
	void createItemRef(str refName, str itemTypeName, str levelName, int x, int y, bool fall);
	void createMoneyRef(str refName, int amount, str levelName, int x, int y, bool fall);
	// Puts the pick-up at (x, y) into layer 6 of the named level, whose element engine owns it
	// from then on. False, and the caller keeps it, for a null pick-up, an unknown level or a
	// place outside the level.
	bool placeInLevel(PickUpElement* pickUp, str levelName, int x, int y);

	bool elementExists(str refName) const;
	// Null when nothing is recorded under the name; never adds an entry.
	PickUpElement* get(str refName) const;
	// Erases the entry that holds the pick-up (a pick-up is recorded under one name at most).
	void removeElement(PickUpElement* pickUp);
	// The pick-up is being deleted: it no longer counts as held.
	void pickUpGone(PickUpElement* pickUp);
	// The pick-ups placed here and not yet deleted.
	size_t getNumHeld() const { return held.size(); }
	// Marks the named pick-up for deletion; its name goes when its level removes it.
	void deleteElement(str refName);
	size_t getNumNamed() const { return named.size(); }
	GameSession* getGameWindow() const { return game; }

	// Among ten random points in the w x h box round (x, y) that no solid element of the
	// level holds (the point or any corner 3 units off), the one farthest from the nearest
	// other pick-up; ties go to the earlier. (x, y) itself when all ten are taken or there is
	// no level.
	void getGoodDropPos(Level* level, int x, int y, double w, double h, int& outX, int& outY);

	// Script functions: createItem(refName, itemType, level, x, y, fall),
	// createMoney(refName, amount, level, x, y, fall) (an empty refName names nothing),
	// deletePickUpElement(refName), pickUpElementExists(refName) -> boolean,
	// getGoodDropPos(level, x, y, w, h) -> x, y. Whole numbers are rounded.
	int luaCreateItem(lua_State* L);
	int luaCreateMoney(lua_State* L);
	int luaDeletePickUpElement(lua_State* L);
	int luaPickUpElementExists(lua_State* L);
	int luaGetGoodDropPos(lua_State* L);

private:
	// Places the new pick-up and starts its hop; null (the pick-up deleted) when it could not
	// be placed.
	PickUpElement* place(std::unique_ptr<PickUpElement> pickUp, str levelName, int x, int y,
		bool fall);
	void setNamed(str refName, PickUpElement* pickUp);

	std::map<str, PickUpElement*> named; // not owned
	// The name of each named pick-up, so that a pick-up that goes finds its entry at once.
	std::unordered_map<PickUpElement*, str> nameOf;
	// The pick-ups placed here that are alive; not owned.
	std::unordered_set<PickUpElement*> held;
	ScriptQuota quota{"items and money lying on the ground", kMaxPickUps};
	GameSession* game;                    // not owned
};
