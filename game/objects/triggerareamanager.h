#pragma once

#include "game/session/calltrace.h"

#include <memory>
#include <vector>

#include "base/str.h"
#include "toolkit/convexpolygons.h"

class GameWindow;
class Level;
class Mission;

// A script-made region of a level (convex polygons in level coordinates) that reacts to the
// player: it counts as triggered while the player overlaps it, may start a Lua callback and,
// as a collision area, pushes the player back.
class TriggerArea {
public:
	void setMission(Mission* m) { mission = m; }
	void setLuaFunctionCallback(str name) { callback = name; }
	void setCollisionArea(bool on) { collisionArea = on; }
	void setLevel(Level* l) { level = l; }
	// Takes ownership.
	void addConvexPolygon(OvGUI::ConvexPolygon* polygon) { polygons.add(polygon); }
	bool wasTriggered() const { return triggered; }
	Level* getLevel() const { return level; }
	bool isCollisionArea() const { return collisionArea; }
	OvGUI::ConvexPolygons& getPolygons() { return polygons; }

private:
	str callback;
	bool collisionArea = false;
	OvGUI::ConvexPolygons polygons;
	Level* level = nullptr;     // not owned
	Mission* mission = nullptr; // not owned
	bool triggered = false;
};

// The session's trigger areas by id (the slot index; freed slots are reused).
class TriggerAreaManager {
public:
	explicit TriggerAreaManager(GameWindow* game) : game(game) {}
	~TriggerAreaManager();
	TriggerAreaManager(TriggerAreaManager const&) = delete;
	TriggerAreaManager& operator=(TriggerAreaManager const&) = delete;

	// The overlap test against the player, the callback and the push-back come with the
	// player character; until then no area is ever entered.
	void update() { CallTrace::note("TriggerAreaManager::update"); }
	// The debug overlay of the areas in the active level comes with the session's view.
	void draw() {}

	// The lowest empty slot, or a new one.
	int getNewTriggerAreaID();
	// Makes an empty area in a new slot and returns its id.
	int createTriggerArea();
	// Null for an id that names no area.
	TriggerArea* getTriggerArea(int id) const;
	void removeTriggerArea(int id);

private:
	GameWindow* game; // not owned: the session
	std::vector<std::unique_ptr<TriggerArea>> areas;
};
