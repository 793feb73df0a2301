/*
 * Loads the random-encounter spots into their levels and runs at most one scripted encounter at a
 * time. A spot's walk-in test hands a name, level file and position to activateEncounter; after
 * that, update steps the encounter's coroutine, asks the script whether it is over, then finishes
 * and drops it. The steps run on the encounter's own thread, while the isdone_ and finish_
 * functions run on the shared mission script. The spots are kept here as plain pointers, so the
 * levels that own them must outlive their use in update.
 */
#include "game/story/randomencounters.h"

#include "game/levels/calltrace.h"

#include "base/dbgfilereport.h"
#include "base/debug.h"
#include "game/characters/characterelement.h"
#include "game/levels/elementengine.h"
#include "game/levels/layer.h"
#include "game/levels/level.h"
#include "game/story/storysession.h"
#include "game/story/randomencounterspot.h"
#include "game/story/scriptmanager.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/utils.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"

#include "script/luabind.h"
#include "script/script.h"

#include <lua.hpp>

#include <algorithm>

RandomEncounter::RandomEncounter(str name, str levelFile, int x, int y)
	: name(name), levelFile(levelFile), x(x), y(y)
{
}

RandomEncounter::~RandomEncounter() = default;

// The first call starts the coroutine and later calls continue it. The started flag stays true
// after the thread is dropped, so a script that has run to its end is not started again; the
// encounter then just waits for isDone.
void RandomEncounter::update()
{
	if (done)
		return;
	bool justStarted = false;
	if (!started) {
		thread = ScriptManager::instance()->getMissionScriptThread();
		started = true;
		justStarted = true;
		if (thread) {
			lua_State* L = thread->GetState();
			// Room for four values: the function and the three arguments that Resume(3) takes.
			lua_checkstack(L, 4);
			str function = str("run_") + name;
			thread->PushFunction(function);
			lua_pushlstring(L, levelFile.c_str(), levelFile.length());
			lua_pushinteger(L, x);
			lua_pushinteger(L, y);
			thread->Resume(3);
		}
	}
	if (!thread)
		return;
	// A coroutine that has ended, in the start above or in an earlier call, is dropped. One
	// started in this call is not resumed again, so the script gets a single step per update.
	if (!thread->CoroutineActive())
		thread.reset();
	else if (!justStarted)
		thread->Resume(0);
}

// Calls isdone_ plus the name, for example isdone_bandits, and reads its one result from the top
// of the stack. The pop keeps the stack level, which matters because the question is repeated
// until the answer is true.
bool RandomEncounter::isDone()
{
	if (done)
		return true;
	ScriptManager* scripts = ScriptManager::instance();
	lua_State* L = scripts->getState();
	lua_checkstack(L, 1);
	str function = str("isdone_") + name;
	scripts->getMissionScript()->PushFunction(function);
	scripts->getMissionScript()->RunFunction(0, 1);
	done = lua_toboolean(L, -1) != 0;
	lua_pop(L, 1);
	return done;
}

// Dropping the thread also ends a coroutine that is still waiting in the middle of its function.
void RandomEncounter::finish()
{
	ScriptManager* scripts = ScriptManager::instance();
	lua_State* L = scripts->getState();
	lua_checkstack(L, 1);
	str function = str("finish_") + name;
	scripts->getMissionScript()->PushFunction(function);
	scripts->getMissionScript()->RunFunction(0, 0);
	thread.reset();
}

RandomEncounters::RandomEncounters(StorySession* game) : game(game) {}

RandomEncounters::~RandomEncounters() = default;

void RandomEncounters::initRandomEncounterSpots()
{
	str path = OvGUI::Pathnames::instance()->getEditableAssets() + str(kFileName);
	OvGUI::XmlDocument::forEachRootChild(path, false, "spot", [&](OvGUI::XmlElement& child) {
		str levelName;
		double x = 0, y = 0, chance = 0.1;
		child.queryStringAttribute("level", levelName);
		child.queryDoubleAttribute("posx", x, -Layer::kWorldReach, Layer::kWorldReach);
		child.queryDoubleAttribute("posy", y, -Layer::kWorldReach, Layer::kWorldReach);
		child.queryDoubleAttribute("encounterchance", chance, 0.0, 1.0);
		Level* level = game ? game->getLevel(levelName) : nullptr;
		if (!level) {
			TDbgFileReport::Note("the spot at (%g, %g) lies in the level \"%s\", which is not "
				"loaded; it is skipped", x, y, levelName.c_str());
			return;
		}
		// The unique_ptr keeps the spot until a level has taken it, so the early return below
		// deletes a spot that found no layer.
		auto spot = std::make_unique<RandomEncounterSpot>(game, this);
		spot->setPos(OvGUI::Vector2d(x, y));
		spot->setLevel(level);
		spot->setEncounterChance(chance);
		child.resetIterateChildren();
		for (OvGUI::XmlElement part = child.iterateChildren(); part.isValid();
			 part = child.iterateChildren()) {
			if (part.getName() == str("require")) {
				str mission;
				// The query returns zero when the attribute is present, so the chain stops at the
				// first one found and a require element adds at most one condition.
				if (!part.queryStringAttribute("complete", mission))
					spot->addRequireMissionComplete(mission);
				else if (!part.queryStringAttribute("active", mission))
					spot->addRequireMissionActive(mission);
				else if (!part.queryStringAttribute("incomplete", mission))
					spot->addRequireMissionIncomplete(mission);
				else if (!part.queryStringAttribute("inactive", mission))
					spot->addRequireMissionInactive(mission);
			} else if (part.getName() == str("posenc")) {
				str name;
				double weight = 1.0;
				part.queryStringAttribute("name", name);
				part.queryDoubleAttribute("chance", weight, 0.0, 1000000.0);
				spot->addPossibleEncounter(name, weight);
			}
		}
		// Must follow the loop, as the sum needs the weights of all posenc elements.
		spot->normalizePossibleEncounterChances();
		if (!level->getElementEngine()->addElement(spot.get(), kSpotLayer)) {
			TDbgFileReport::Note("the level \"%s\" has no layer %d for the spot at (%g, %g); it "
				"is skipped", levelName.c_str(), kSpotLayer, x, y);
			return;
		}
		// The level owns the spot by now; without the release the unique_ptr would delete it as
		// well.
		spots.push_back(spot.release());
	}, "Random encounter spots");
}

void RandomEncounters::update(bool frozen)
{
	CallTrace::note("RandomEncounters::update");
	// Also skips the level check below: lastPlayerLevel keeps its old value, so a change made
	// while frozen is noticed at the first unfrozen update.
	if (frozen) {
		if (activeEncounter && inFrozenList(activeEncounter->getName()))
			activeEncounter->update();
		return;
	}
	if (activeEncounter) {
		activeEncounter->update();
		if (activeEncounter->isDone()) {
			activeEncounter->finish();
			activeEncounter.reset();
		}
	}
	CharacterElement* player = game ? game->getPlayerCharacter() : nullptr;
	if (!player)
		return;
	Level* level = player->getFunctionalLevel();
	// lastPlayerLevel starts null, so the first player found in a level re-arms the spots too.
	// Only the pointers are compared; the old level is not read.
	if (level != lastPlayerLevel) {
		for (RandomEncounterSpot* spot : spots)
			spot->messagePlayerLevelChanged();
	}
	lastPlayerLevel = level;
}

// Only creates the object; its Lua function starts in the next update that reaches it. The
// position is rounded because the script receives whole numbers.
void RandomEncounters::activateEncounter(str name, str levelFile, OvGUI::Vector2d pos)
{
	if (activeEncounter)
		return;
	activeEncounter = std::make_unique<RandomEncounter>(name, levelFile, OvGUI::roundToInt(pos.x),
		OvGUI::roundToInt(pos.y));
}

bool RandomEncounters::inFrozenList(str name) const
{
	return std::find(frozenList.begin(), frozenList.end(), name) != frozenList.end();
}

void RandomEncounters::setEncounterFreezeGame(str name, bool freeze)
{
	if (freeze) {
		if (!inFrozenList(name))
			frozenList.push_back(name);
	} else {
		frozenList.remove(name);
	}
}

int RandomEncounters::luaSetEncounterFreezeGame(lua_State* L)
{
	str const name = LuaBind::GetString(L, 1);
	bool const freeze = LuaBind::GetBool(L, 2);
	// The quota is asked only when the list would grow, so clearing a name or repeating a listed
	// one goes through even when the list is full.
	if (!freeze || inFrozenList(name) ||
		frozenQuota.allows(L, "setEncounterFreezeGame", frozenList.size()))
		setEncounterFreezeGame(name, freeze);
	return 0;
}
