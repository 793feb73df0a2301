#pragma once

#include <vector>

#include "base/str.h"
#include "game/levels/scriptquota.h"

struct lua_State;
class StorySession;
class Level;
class ScriptElement;

// The sprites that story scripts create, place in levels, turn and re-image, by id. An id is
// the element's slot in the table; a deleted element's slot is reused, lowest first. An
// element in a level belongs to that level's element engine, one in no level to this manager.
// Scripts keep at most kMaxScriptElements (ScriptQuota): past it "createScriptElement" makes
// nothing and returns -1.
//
// Main thread only.
class ScriptElementManager {
public:
	static constexpr size_t kMaxScriptElements = 1000;

	explicit ScriptElementManager(StorySession* game) : game(game) {}
	// Deletes the elements in no level; the others go with their levels, no longer telling
	// this manager.
	~ScriptElementManager();
	ScriptElementManager(ScriptElementManager const&) = delete;
	ScriptElementManager& operator=(ScriptElementManager const&) = delete;

	StorySession* getGameWindow() const { return game; }

	// A new element in no level and without a picture; its id.
	int createScriptElement();
	// Nothing for a null element.
	void placeScriptElement(ScriptElement* e, int x, int y);
	void placeScriptElementInLevel(ScriptElement* e, Level* level, int layer, int x, int y);
	void setScriptElementImageMapCell(int id, str cell);
	void setScriptElementAngle(int id, double angle);
	void setScriptElementDrawPointY(int id, double offset);
	// Out of its level, deleted, its id free.
	void deleteScriptElement(int id);
	// The lowest free slot, or a new one at the end.
	int getNewID();
	// Null for an id that names no element.
	ScriptElement* getScriptElement(int id) const;
	// The elements held.
	size_t getElementCount() const;
	// The element is being deleted by its level: its slot is freed.
	void forgetScriptElement(ScriptElement* e);

	// ---- script functions (ids and coordinates rounded; an unknown id does nothing) ----
	int luaCreateScriptElement(lua_State* L);
	int luaDeleteScriptElement(lua_State* L);
	int luaSetScriptElementImageMapCell(lua_State* L);
	int luaSetScriptElementAngle(lua_State* L);
	int luaSetScriptElementDrawPointY(lua_State* L);
	int luaPlaceScriptElementInLevel(lua_State* L);
	int luaPlaceScriptElement(lua_State* L);

private:
	std::vector<ScriptElement*> elements; // slots; null when free
	ScriptQuota quota{"script elements", kMaxScriptElements};
	StorySession* game;                     // not owned: the session
};
