#pragma once

#include <memory>
#include <vector>

#include "base/str.h"
#include "game/levels/scriptquota.h"
#include "game/objects/scriptpolygon.h"

struct lua_State;

namespace OvGUI {
class ConvexPolygon;
}

class ElementPosition;
class GameSession;
class Level;

// One area of a save-position override: a convex polygon in one level's coordinates.
struct LevelPoly {
	Level* level = nullptr; // not owned; null when the script named no loaded level
	std::unique_ptr<OvGUI::ConvexPolygon> polygon;
};

// A fixed level and position stored in place of the player's when progress is saved while
// the player stands in one of the override's areas. Scripts make overrides again in every
// session; nothing of them is saved. An area whose level is null (the script named no
// loaded level) never holds the player, nor does a polygon without points.
class OverrideSavePos {
public:
	// saveLevel is the level the script named (null when it named none that is loaded).
	OverrideSavePos(GameSession* game, Level* saveLevel, double x, double y);
	~OverrideSavePos();
	OverrideSavePos(OverrideSavePos const&) = delete;
	OverrideSavePos& operator=(OverrideSavePos const&) = delete;

	Level* getSaveLevel() const { return saveLevel; }
	double getSaveX() const { return saveX; }
	double getSaveY() const { return saveY; }
	// Appends an area, taking ownership of the polygon.
	void addConvexPolygon(Level* level, OvGUI::ConvexPolygon* polygon);
	// An area in the level, placed at the origin, holds the point (strictly inside).
	bool intersects(Level* level, double x, double y);
	int getAreaCount() const { return int(areas.size()); }
	// Debug overlay: the areas in the active level, filled.
	void draw();

private:
	GameSession* game; // not owned: the session
	Level* saveLevel; // not owned
	double saveX, saveY;
	std::vector<LevelPoly> areas;
	std::unique_ptr<ElementPosition> origin; // places every area at (0, 0)
};

// The session's save-position overrides by id (the slot index; freed slots are reused).
// Scripts keep at most kMaxOverrides overrides of at most kMaxOverrideAreas areas each
// (ScriptQuota): past the first "createOverrideSavePos" makes nothing and returns -1, past
// the second the further areas are left out.
class OverrideSavePosManager {
public:
	static constexpr size_t kMaxOverrides = 200;
	static constexpr size_t kMaxOverrideAreas = 64;

	explicit OverrideSavePosManager(GameSession* game) : game(game) {}
	~OverrideSavePosManager();
	OverrideSavePosManager(OverrideSavePosManager const&) = delete;
	OverrideSavePosManager& operator=(OverrideSavePosManager const&) = delete;

	// A new override without areas in the lowest free slot; its id (the script function
	// looks the save level up by name). A position outside the level square (a NaN or an
	// infinity among them) is refused with one line: no override, -1, since a save there
	// would place the player nowhere on loading.
	int createOverrideSavePos(Level* saveLevel, double x, double y);
	// Null for an id that names no override.
	OverrideSavePos* getOverrideSavePos(int id) const;
	void removeOverrideSavePos(int id);

	// The first override, in slot order, with an area of the level holding the point gives
	// found, its save level and position; otherwise found is false, the save level null and
	// the position untouched. An override without a save level (its script named no loaded
	// level) is passed over: a save needs a level to name.
	void getInOverrideSaveArea(Level* level, double x, double y, bool& found, Level*& saveLevel,
		double& saveX, double& saveY);
	// Debug overlay of the areas in the active level.
	void draw();

	// Script functions; ids are rounded to the nearest integer, and one that names no
	// override is ignored. Polygon tables as ScriptPolygon reads them.
	// createOverrideSavePos(save level name, x, y) -> id
	int luaCreateOverrideSavePos(lua_State* L);
	// setOverrideSaveArea(id, level name, polygon tables...): adds one area per table.
	int luaSetOverrideSaveArea(lua_State* L);
	// setOverrideSaveLevel(id, level name): adds an area covering the whole level.
	int luaSetOverrideSaveLevel(lua_State* L);
	// removeOverrideSavePos(id)
	int luaRemoveOverrideSavePos(lua_State* L);

private:
	int getEmptySlot();

	GameSession* game; // not owned: the session
	std::vector<std::unique_ptr<OverrideSavePos>> overrides;
	ScriptQuota overrideQuota{"save-position overrides", kMaxOverrides};
	ScriptQuota areaQuota{"areas in one save-position override", kMaxOverrideAreas};
	ScriptQuota cornerQuota{"corners in one polygon", size_t(ScriptPolygon::kMaxCorners)};
};
