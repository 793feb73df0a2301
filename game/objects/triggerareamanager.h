#pragma once

#include <memory>
#include <vector>

#include "base/str.h"
#include "game/levels/scriptquota.h"
#include "game/objects/passsafeslots.h"
#include "game/objects/scriptpolygon.h"
#include "toolkit/geometry/convexpolygons.h"

struct lua_State;
class ElementPosition;
class GameSession;
class Level;
class StoryMission;
class TScript;

// A script-made region of a level (convex polygons in level coordinates) that reacts to the
// player: while the player's outline overlaps it, it counts as triggered (for good), starts
// its Lua callback (when it names one) and, as a collision area, pushes the player back out
// and stops the walk, so that scripts can raise and remove invisible walls. Other characters
// pass through.
//
// The callback runs on a coroutine thread the area makes on first use and owns: a callback
// that waits (yields) is resumed once a frame and not started again meanwhile; one that has
// finished starts again in the next frame in which the player still overlaps the area.
class TriggerArea {
public:
	TriggerArea();
	~TriggerArea();
	TriggerArea(TriggerArea const&) = delete;
	TriggerArea& operator=(TriggerArea const&) = delete;

	void setMission(StoryMission* m) { mission = m; }
	void setLuaFunctionCallback(str name) { callback = name; }
	void setCollisionArea(bool on) { collisionArea = on; }
	// Null: the area never reacts.
	void setLevel(Level* l) { level = l; }
	// Takes ownership. A polygon of fewer than three points overlaps nothing.
	void addConvexPolygon(OvGUI::ConvexPolygon* polygon);
	bool wasTriggered() const { return triggered; }
	Level* getLevel() const { return level; }
	StoryMission* getMission() const { return mission; }
	str getLuaFunctionCallback() const { return callback; }
	bool isCollisionArea() const { return collisionArea; }
	OvGUI::ConvexPolygons& getPolygons() { return polygons; }
	// The callback's thread; null until the callback first started.
	TScript* getThread() const { return thread.get(); }

	// Once a frame: resumes a waiting callback, then tests the player (see above).
	void update(GameSession* game);
	// Debug overlay: the polygons filled, when the area lies in the active level.
	void draw(GameSession* game);

private:
	void startCallback();

	str callback;
	bool collisionArea = false;
	OvGUI::ConvexPolygons polygons;
	Level* level = nullptr;     // not owned
	StoryMission* mission = nullptr; // not owned
	std::unique_ptr<TScript> thread;
	bool triggered = false;
	std::unique_ptr<ElementPosition> origin; // places the polygons at (0, 0)
};

// The session's trigger areas by id (the slot index; the lowest free slot is reused).
// Updated once a frame after the level, so that a push-back corrects where the player got
// to in this frame.
//
// A callback may remove its own area (or any other) while the manager's pass runs: the slot
// empties at once, and the area is deleted when the pass is over.
//
// Scripts keep at most kMaxTriggerAreas areas of at most kMaxAreaPolygons polygons each
// (ScriptQuota): past the first "addTriggerArea" makes nothing and returns -1, past the
// second the further tables are left out.
class TriggerAreaManager {
public:
	static constexpr size_t kMaxTriggerAreas = 1000;
	static constexpr size_t kMaxAreaPolygons = 64;

	explicit TriggerAreaManager(GameSession* game);
	~TriggerAreaManager();
	TriggerAreaManager(TriggerAreaManager const&) = delete;
	TriggerAreaManager& operator=(TriggerAreaManager const&) = delete;

	// Every area in slot order.
	void update();
	// Debug overlay of the areas in the active level.
	void draw();

	// The lowest empty slot, or a new one.
	int getNewTriggerAreaID() { return areas.newId(); }
	// Makes an empty area in a new slot and returns its id.
	int createTriggerArea();
	// Null for an id that names no area.
	TriggerArea* getTriggerArea(int id) const { return areas.get(id); }
	// Ignores an id that names no area.
	void removeTriggerArea(int id);

	// Script functions.
	// addTriggerArea(mission name, callback name, collision flag, level name, polygon
	// tables...) -> id. A polygon table {x1, y1, x2, y2, ...}: two points make the rectangle
	// with those corners, three or more a convex polygon through them; a trailing odd number
	// is ignored.
	int luaAddTriggerArea(lua_State* L);
	// removeTriggerArea(id)
	int luaRemoveTriggerArea(lua_State* L);
	// triggerAreaTriggered(id) -> boolean; false for an id that names no area.
	int luaTriggerAreaTriggered(lua_State* L);

private:
	GameSession* game; // not owned: the session
	PassSafeSlots<TriggerArea> areas;
	ScriptQuota areaQuota{"trigger areas", kMaxTriggerAreas};
	ScriptQuota polygonQuota{"polygons in one trigger area", kMaxAreaPolygons};
	ScriptQuota cornerQuota{"corners in one polygon", size_t(ScriptPolygon::kMaxCorners)};
};
