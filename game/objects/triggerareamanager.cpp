/*
 * Runs script-made regions that react when the player's outline overlaps their polygons. A script
 * call checks the quotas, builds a region from its arguments and files it in the manager's slots;
 * the returned id is the handle for later queries and removal. Each frame the manager passes over
 * the regions: one first resumes its waiting callback, then tests the player, marks itself
 * triggered, may start the callback and, as a collision area, pushes the player out.
 */
#include "game/objects/triggerareamanager.h"

#include "game/characters/characterelement.h"
#include "game/characters/statemessages.h"
#include "game/levels/elementposition.h"
#include "game/objects/scriptpolygon.h"
#include "game/levels/calltrace.h"
#include "game/levels/gamesession.h"
#include "game/levels/storymissions.h"
#include "game/levels/scriptargs.h"
#include "game/levels/storyscripts.h"

#include "script/luabind.h"
#include "script/script.h"

#include <lua.hpp>

// ---- one area ----

TriggerArea::TriggerArea() : origin(std::make_unique<ElementPosition>()) {}

TriggerArea::~TriggerArea() = default;

void TriggerArea::addConvexPolygon(OvGUI::ConvexPolygon* polygon)
{
	if (!polygon)
		return;
	// Ties the polygon to the area's own origin element, the same one that update and draw hand
	// over as the polygons' place.
	polygon->setElement(origin.get());
	polygons.add(polygon);
}

void TriggerArea::startCallback()
{
	if (thread && thread->CoroutineActive())
		return; // still waiting: resumed once a frame, never started twice
	if (!thread)
		thread = StoryScripts::characterScriptThread();
	if (!thread)
		return;
	// A thread whose last run has ended is used again: the function is pushed afresh by name, so
	// one thread serves the area for its whole life.
	thread->PushFunction(callback);
	thread->Resume(0);
}

void TriggerArea::update(GameSession* game)
{
	// This comes before the early returns below, so a waiting callback goes on even when the
	// player has left the area or the level.
	if (thread && thread->CoroutineActive())
		thread->Resume(0);
	CharacterElement* player = game ? game->getPlayerCharacter() : nullptr;
	if (!player || !level || player->getLevel() != level)
		return;
	OvGUI::ConvexPolygons* outline = player->getIntersectionPolys();
	if (!outline)
		return;
	OvGUI::Vector2d push(0, 0);
	if (!outline->checkIntersection(&polygons, player, origin.get(), push))
		return;
	// Set before the callback starts, so a script that asks triggerAreaTriggered from inside its
	// callback already gets true.
	triggered = true;
	if (callback.length() != 0)
		startCallback();
	// The callback may just have removed this area. The members can still be read because the
	// manager's pass delays the deletion.
	if (!collisionArea)
		return;
	player->setPos(player->getPos() + push);
	StateMessages::instance()->idle(player);
	if (mission) {
		if (StoryMissions* missions = game->getMissionManager())
			missions->missionBlockedPlayer(mission);
	}
}

void TriggerArea::draw(GameSession* game)
{
	if (!game || !level || level != game->getActiveLevel())
		return;
	polygons.draw(origin.get(), game->getWindow(), true, 1, 1, 0.5, 0.5);
}

// ---- the manager ----

TriggerAreaManager::TriggerAreaManager(GameSession* game) : game(game) {}

TriggerAreaManager::~TriggerAreaManager() = default;

void TriggerAreaManager::update()
{
	CallTrace::note("TriggerAreaManager::update");
	areas.pass([this](TriggerArea* area) { area->update(game); });
}

void TriggerAreaManager::draw()
{
	areas.forEach([this](TriggerArea* area) { area->draw(game); });
}

int TriggerAreaManager::createTriggerArea()
{
	return areas.add(std::make_unique<TriggerArea>());
}

void TriggerAreaManager::removeTriggerArea(int id)
{
	// The area may be the one whose callback is running right now.
	areas.remove(id);
}

int TriggerAreaManager::luaAddTriggerArea(lua_State* L)
{
	if (!areaQuota.allows(L, "addTriggerArea", areas.count())) {
		lua_pushinteger(L, -1);
		return 1;
	}
	StoryMission* mission = nullptr;
	str const missionName = LuaBind::GetString(L, 1);
	if (missionName.length() != 0 && game && game->getMissionManager())
		mission = game->getMissionManager()->getMission(missionName);
	str const callback = LuaBind::GetString(L, 2);
	bool const collision = LuaBind::GetBool(L, 3);
	Level* level = game ? game->getLevel(LuaBind::GetString(L, 4)) : nullptr;

	auto area = std::make_unique<TriggerArea>();
	area->setMission(mission);
	area->setLuaFunctionCallback(callback);
	area->setCollisionArea(collision);
	area->setLevel(level);
	int const top = lua_gettop(L);
	// Polygon tables must follow each other without a gap: with tables at 5 and 6, a number at 7
	// and a table at 8, only the first two are used.
	for (int i = 5; i <= top && lua_istable(L, i); ++i) {
		// i - 5 is the number of tables already taken, so the 65th table (i = 69) asks with 64.
		if (!polygonQuota.allows(L, "addTriggerArea", size_t(i - 5)))
			break;
		area->addConvexPolygon(ScriptPolygon::fromTable(L, i, cornerQuota, "addTriggerArea"));
	}
	lua_pushinteger(L, areas.add(std::move(area)));
	return 1;
}

int TriggerAreaManager::luaRemoveTriggerArea(lua_State* L)
{
	removeTriggerArea(LuaRoundToInt(L, 1));
	return 0;
}

int TriggerAreaManager::luaTriggerAreaTriggered(lua_State* L)
{
	TriggerArea* area = getTriggerArea(LuaRoundToInt(L, 1));
	lua_pushboolean(L, area && area->wasTriggered());
	return 1;
}
