#pragma once

#include <map>
#include <vector>

#include "base/str.h"

class GameWindow;
class Level;
class PickUpElement;

// The session's directory of pick-ups that scripts name, and the finder of free places to
// drop things. The pick-ups themselves belong to their levels; the map only refers to them,
// and each pick-up takes its entry out (removeElement) when it goes.
class PickUpManager {
public:
	explicit PickUpManager(GameWindow* game);
	~PickUpManager();
	PickUpManager(PickUpManager const&) = delete;
	PickUpManager& operator=(PickUpManager const&) = delete;

	// Records a pick-up under a name, replacing the one recorded before (which stays in its
	// level, no longer named). Creating items and money in levels goes through here once
	// the pick-up kinds exist.
	void setNamed(str refName, PickUpElement* pickUp);
	bool elementExists(str refName) const;
	// Null when nothing is recorded under the name; never adds an entry.
	PickUpElement* get(str refName) const;
	// Erases the first entry, in name order, that holds the pick-up.
	void removeElement(PickUpElement* pickUp);
	size_t getNumNamed() const { return named.size(); }
	GameWindow* getGameWindow() const { return game; }

	// Among ten random points in the w x h box round (x, y) that no solid element of the
	// level holds (the point or any corner 3 units off), the one farthest from the nearest
	// other pick-up; ties go to the earlier. (x, y) itself when all ten are taken or there is
	// no level.
	void getGoodDropPos(Level* level, int x, int y, double w, double h, int& outX, int& outY);

	// A request to put an item (by item type name) or an amount of money at (x, y) of the
	// named level, falling there when the flag is set. Until the item and money pick-ups
	// exist the requests are only kept, in order, for whoever needs to know what was asked.
	struct DropRequest {
		str itemType; // empty for money
		int money = 0;
		str levelName;
		int x = 0;
		int y = 0;
		bool falling = false;
	};
	void createItem(str itemType, str levelName, int x, int y, bool falling);
	void createMoney(int amount, str levelName, int x, int y, bool falling);
	std::vector<DropRequest> const& getDropRequests() const { return dropRequests; }

private:
	// The drop with its place, appended to the requests.
	void recordDrop(DropRequest drop, str levelName, int x, int y, bool falling);
	std::map<str, PickUpElement*> named; // not owned
	GameWindow* game;                    // not owned
	std::vector<DropRequest> dropRequests;
};
