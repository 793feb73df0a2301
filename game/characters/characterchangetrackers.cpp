/*
 * Turns a character's XML entry into trackers and their changes, then applies the changes as
 * missions complete. Reading goes down from trackers to tracker to change, and each resolved
 * mission is told about the owner. Running takes the same path and ends in a script function
 * called with the owner's name. Missions keep their link to the owner until
 * removeAllReferencesForCharacter is called, so call it before the trackers are destroyed.
 */
#include "game/characters/characterchangetrackers.h"

#include "base/debug.h"
#include "game/characters/characterelement.h"
#include "game/levels/gamesession.h"
#include "game/levels/storymission.h"
#include "game/levels/storymissions.h"
#include "game/levels/storyscripts.h"
#include "script/script.h"
#include "toolkit/files/xmlelement.h"

#include <lua.hpp>

void CharacterChange::readXML(OvGUI::XmlElement& e)
{
	e.resetIterateChildren();
	for (OvGUI::XmlElement child = e.iterateChildren(); child.isValid();
	     child = e.iterateChildren()) {
		str tag = child.getName();
		if (tag == "require") {
			str name;
			child.queryStringAttribute("completed", name);
			GameSession* game = owner ? owner->getGameWindow() : nullptr;
			StoryMissions* missions = game ? game->getMissionManager() : nullptr;
			StoryMission* mission = missions ? missions->getMission(name) : nullptr;
			if (!mission)
				WriteDbgWarning("Change of %s requires unknown mission \"%s\": never met",
					owner ? owner->getName().c_str() : "", name.c_str());
			// An unknown mission is still added, as null, so the change stays blocked instead of
			// losing a requirement.
			addRequiredMission(name, mission);
		} else if (tag == "effect") {
			child.queryStringAttribute("luaeffectfunction", luaEffectFunction);
		}
	}
}

void CharacterChange::addRequiredMission(str name, StoryMission* mission)
{
	requiredMissionNames.push_back(name);
	requiredMissions.push_back(mission);
	if (mission)
		mission->addCompletedCharacterChange(owner);
}

bool CharacterChange::requirementsMet() const
{
	for (StoryMission* mission : requiredMissions)
		if (!mission || !mission->isComplete())
			return false;
	return true;
}

void CharacterChange::removeAllReferencesForCharacter()
{
	// One removal per list entry mirrors the one registration per entry in addRequiredMission. The
	// list itself stays, so requirementsMet still works afterwards.
	for (StoryMission* mission : requiredMissions)
		if (mission)
			mission->removeCompletedCharacterChange(owner);
}

void CharacterChange::runChange()
{
	TScript* master = StoryScripts::characterScript();
	if (!master)
		return;
	// The function is looked up and called with the name as its argument; no Lua text is
	// built from data.
	lua_State* L = master->GetState();
	str ownerName = owner->getName();
	// Room for two values: the function and its one argument, which must be pushed after it.
	lua_checkstack(L, 2);
	master->PushFunction(luaEffectFunction);
	lua_pushlstring(L, ownerName.c_str(), ownerName.length());
	master->RunFunction(1, 0);
}

void CharacterChangeTracker::readXML(OvGUI::XmlElement& e)
{
	e.queryBoolAttribute("resetai", resetAI);
	e.resetIterateChildren();
	for (OvGUI::XmlElement child = e.iterateChildren(); child.isValid();
	     child = e.iterateChildren()) {
		auto change = std::make_unique<CharacterChange>(owner);
		change->readXML(child);
		changes.push_back(std::move(change));
	}
}

void CharacterChangeTracker::runChange()
{
	// Searches from the end, so later changes take precedence: with changes 0 and 2 met but 1 not,
	// 2 is chosen. A change without requirements always matches and hides those before it.
	int index = static_cast<int>(changes.size()) - 1;
	while (index >= 0 && !changes[index]->requirementsMet())
		--index;
	if (index < 0 || index == currentChange)
		return;
	// Stored before the script runs: if the function leads back here with the same change still
	// chosen, the call returns at once instead of recursing.
	currentChange = index;
	if (resetAI)
		owner->resetAI();
	changes[index]->runChange();
}

void CharacterChangeTracker::removeAllReferencesForCharacter()
{
	for (auto& change : changes)
		change->removeAllReferencesForCharacter();
}

void CharacterChangeTrackers::readXML(OvGUI::XmlElement& e)
{
	bool byDefault = false;
	e.queryBoolAttribute("default", byDefault);
	if (byDefault) {
		// For an owner named "anna" this gives place_anna, then dress_anna. Separate trackers let
		// both run, since a tracker applies only one change per call.
		for (char const* prefix : {"place_", "dress_"}) {
			auto tracker = std::make_unique<CharacterChangeTracker>(owner);
			tracker->setResetAI(true);
			auto* change = new CharacterChange(owner);
			change->setLuaEffectFunction(str(prefix) + owner->getName());
			tracker->addCharacterChange(change);
			trackers.push_back(std::move(tracker));
		}
		return;
	}
	e.resetIterateChildren();
	for (OvGUI::XmlElement child = e.iterateChildren(); child.isValid();
	     child = e.iterateChildren()) {
		auto tracker = std::make_unique<CharacterChangeTracker>(owner);
		tracker->readXML(child);
		trackers.push_back(std::move(tracker));
	}
}

void CharacterChangeTrackers::runChange()
{
	for (auto& tracker : trackers)
		tracker->runChange();
}

void CharacterChangeTrackers::removeAllReferencesForCharacter()
{
	for (auto& tracker : trackers)
		tracker->removeAllReferencesForCharacter();
}
