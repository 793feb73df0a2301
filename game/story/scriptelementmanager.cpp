/*
 * Gives scripts numbered pictures: the lua functions read the arguments, look the id up in a table
 * of slots and pass the work to the ScriptElement. Deleting empties a slot, and the next creation
 * reuses the lowest empty one, so an old id may later name a different element. An element in a
 * level can also be deleted by that level, and then clears its own slot through
 * forgetScriptElement.
 */
#include "game/story/scriptelementmanager.h"

#include "game/levels/level.h"
#include "game/story/storysession.h"
#include "game/story/scriptelement.h"
#include "game/story/scriptmanager.h"
#include "script/luabind.h"

#include <lua.hpp>

#include <algorithm>

ScriptElementManager::~ScriptElementManager()
{
	for (ScriptElement*& e : elements) {
		if (!e)
			continue;
		// Detached first, so that the delete below does not call back into this table during the
		// walk. Elements still in a level are left to that level, and outlive the manager with a
		// null pointer to it.
		e->setManager(nullptr);
		if (!e->getLevel())
			delete e;
		e = nullptr;
	}
}

void ScriptElementManager::forgetScriptElement(ScriptElement* e)
{
	for (ScriptElement*& slot : elements)
		if (slot == e)
			slot = nullptr;
}

int ScriptElementManager::getNewID()
{
	// With slots {a, null, c} this gives 1; with all three filled it appends and gives 3. The slot
	// stays null until the caller fills it, so a second call before that returns the same id.
	for (size_t i = 0; i < elements.size(); ++i)
		if (!elements[i])
			return int(i);
	elements.push_back(nullptr);
	return int(elements.size() - 1);
}

ScriptElement* ScriptElementManager::getScriptElement(int id) const
{
	// The negative test comes first, as -1 cast to size_t would become a huge index.
	if (id < 0 || size_t(id) >= elements.size())
		return nullptr;
	return elements[size_t(id)];
}

int ScriptElementManager::createScriptElement()
{
	int const id = getNewID();
	auto* e = new ScriptElement(GameSession::windowOf(game));
	e->setGameWindow(game);
	e->setManager(this);
	elements[size_t(id)] = e;
	return id;
}

void ScriptElementManager::placeScriptElement(ScriptElement* e, int x, int y)
{
	if (e)
		e->setPos(OvGUI::Vector2d(x, y));
}

void ScriptElementManager::placeScriptElementInLevel(ScriptElement* e, Level* level, int layer,
	int x, int y)
{
	if (e)
		e->setLevel(level, layer, OvGUI::Vector2d(x, y));
}

void ScriptElementManager::setScriptElementImageMapCell(int id, str cell)
{
	if (ScriptElement* e = getScriptElement(id))
		e->setImageMapCell(cell);
}

void ScriptElementManager::setScriptElementAngle(int id, double angle)
{
	if (ScriptElement* e = getScriptElement(id))
		e->setAngle(angle);
}

void ScriptElementManager::setScriptElementDrawPointY(int id, double offset)
{
	if (ScriptElement* e = getScriptElement(id))
		e->setDrawPointY(offset);
}

void ScriptElementManager::deleteScriptElement(int id)
{
	ScriptElement* e = getScriptElement(id);
	if (!e)
		return;
	// Taken out of its level before the delete, or the level's engine would keep a pointer to
	// freed memory.
	e->setLevel(nullptr, 0, OvGUI::Vector2d(0, 0));
	elements[size_t(id)] = nullptr;
	e->setManager(nullptr);
	delete e;
}

size_t ScriptElementManager::getElementCount() const
{
	return size_t(std::count_if(elements.begin(), elements.end(),
		[](ScriptElement* e) { return e != nullptr; }));
}

int ScriptElementManager::luaCreateScriptElement(lua_State* L)
{
	// Counts filled slots, not the table's size, so deleting elements makes room again.
	if (!quota.allows(L, "createScriptElement", getElementCount())) {
		lua_pushinteger(L, -1);
		return 1;
	}
	lua_pushinteger(L, createScriptElement());
	return 1;
}

int ScriptElementManager::luaDeleteScriptElement(lua_State* L)
{
	deleteScriptElement(ScriptManager::luaRoundToInt(L, 1));
	return 0;
}

int ScriptElementManager::luaSetScriptElementImageMapCell(lua_State* L)
{
	setScriptElementImageMapCell(ScriptManager::luaRoundToInt(L, 1), LuaBind::GetString(L, 2));
	return 0;
}

int ScriptElementManager::luaSetScriptElementAngle(lua_State* L)
{
	setScriptElementAngle(ScriptManager::luaRoundToInt(L, 1), LuaBind::GetNumber(L, 2));
	return 0;
}

int ScriptElementManager::luaSetScriptElementDrawPointY(lua_State* L)
{
	setScriptElementDrawPointY(ScriptManager::luaRoundToInt(L, 1), LuaBind::GetNumber(L, 2));
	return 0;
}

int ScriptElementManager::luaPlaceScriptElementInLevel(lua_State* L)
{
	ScriptElement* e = getScriptElement(ScriptManager::luaRoundToInt(L, 1));
	// Returns before the level is looked up, so an unknown id has no effect.
	if (!e)
		return 0;
	// An unknown level name takes the element out of its level.
	Level* level = game ? game->getLevel(LuaBind::GetString(L, 2)) : nullptr;
	placeScriptElementInLevel(e, level, ScriptManager::luaRoundToInt(L, 3),
		ScriptManager::luaRoundToInt(L, 4), ScriptManager::luaRoundToInt(L, 5));
	return 0;
}

int ScriptElementManager::luaPlaceScriptElement(lua_State* L)
{
	placeScriptElement(getScriptElement(ScriptManager::luaRoundToInt(L, 1)),
		ScriptManager::luaRoundToInt(L, 2), ScriptManager::luaRoundToInt(L, 3));
	return 0;
}
