#include "game/story/randomencounters.h"

#include "game/session/calltrace.h"

#include "game/story/randomencounterspot.h"
#include "game/story/scriptmanager.h"
#include "toolkit/pathnames.h"
#include "toolkit/utils.h"
#include "toolkit/xmldocument.h"
#include "toolkit/xmlelement.h"

#include "script/script.h"

#include <lua.hpp>

#include <algorithm>

RandomEncounter::RandomEncounter(str name, str levelFile, int x, int y)
	: name(name), levelFile(levelFile), x(x), y(y)
{
}

RandomEncounter::~RandomEncounter() = default;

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
			lua_checkstack(L, 4);
			str function = str("run_") + name;
			lua_getglobal(L, function.c_str());
			lua_pushlstring(L, levelFile.c_str(), levelFile.length());
			lua_pushinteger(L, x);
			lua_pushinteger(L, y);
			thread->Resume(3);
		}
	}
	if (!thread)
		return;
	if (!thread->CoroutineActive())
		thread.reset();
	else if (!justStarted)
		thread->Resume(0);
}

bool RandomEncounter::isDone()
{
	if (done)
		return true;
	ScriptManager* scripts = ScriptManager::instance();
	lua_State* L = scripts->getState();
	lua_checkstack(L, 1);
	str function = str("isdone_") + name;
	lua_getglobal(L, function.c_str());
	scripts->getMissionScript()->RunFunction(0, 1);
	done = lua_toboolean(L, -1) != 0;
	lua_pop(L, 1);
	return done;
}

void RandomEncounter::finish()
{
	ScriptManager* scripts = ScriptManager::instance();
	lua_State* L = scripts->getState();
	lua_checkstack(L, 1);
	str function = str("finish_") + name;
	lua_getglobal(L, function.c_str());
	scripts->getMissionScript()->RunFunction(0, 0);
	thread.reset();
}

RandomEncounters::RandomEncounters(GameWindow* game) : game(game) {}

RandomEncounters::~RandomEncounters() = default;

void RandomEncounters::initRandomEncounterSpots()
{
	str path = OvGUI::Pathnames::instance()->getEditableAssets() + str(kFileName);
	OvGUI::XmlDocument::forEachRootChild(path, false, "spot", [&](OvGUI::XmlElement& child) {
		auto spot = std::make_unique<RandomEncounterSpot>(game, this);
		str level;
		double x = 0, y = 0, chance = 0.1;
		child.queryStringAttribute("level", level);
		child.queryDoubleAttribute("posx", x);
		child.queryDoubleAttribute("posy", y);
		child.queryDoubleAttribute("encounterchance", chance);
		spot->setPos(OvGUI::Vector2d(x, y));
		spot->setLevelName(level);
		spot->setEncounterChance(chance);
		child.resetIterateChildren();
		for (OvGUI::XmlElement part = child.iterateChildren(); part.isValid();
			 part = child.iterateChildren()) {
			if (part.getName() == str("require")) {
				static char const* const kKinds[] = {"complete", "active", "incomplete", "inactive"};
				for (int kind = 0; kind < 4; ++kind) {
					str mission;
					if (!part.queryStringAttribute(kKinds[kind], mission)) {
						// The mission by name comes from the session's mission manager.
						spot->addRequirement(nullptr, kind);
						break;
					}
				}
			} else if (part.getName() == str("posenc")) {
				str name;
				double weight = 1.0;
				part.queryStringAttribute("name", name);
				part.queryDoubleAttribute("chance", weight);
				spot->addPossibleEncounter(name, weight);
			}
		}
		spot->normalizePossibleEncounterChances();
		spots.push_back(std::move(spot));
	});
}

void RandomEncounters::update(bool frozen)
{
	CallTrace::note("RandomEncounters::update");
	if (!activeEncounter)
		return;
	if (frozen) {
		if (inFrozenList(activeEncounter->getName()))
			activeEncounter->update();
		return;
	}
	activeEncounter->update();
	if (activeEncounter->isDone()) {
		activeEncounter->finish();
		activeEncounter.reset();
	}
}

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
