#pragma once

#include <memory>
#include <vector>

#include "base/str.h"

namespace OvGUI {
class XmlElement;
}

class CharacterElement;
class StoryMission;

// How a character changes as the story moves on: each tracker holds an ordered list of
// changes, each change the missions that must be complete and the script function that
// performs it. A tracker applies the last change whose missions are all complete, once.
//
// The character's entry of "characterchangetrackers.xml" (element names at depths 1 to 3
// are free; depth 4 is read by tag):
//   entry        "name" (the character), "default" ("true": the two default trackers below,
//                children ignored)
//     tracker    "resetai" ("true": the owner's AI restarts before a change)
//       change
//         require  "completed": a mission that must be complete
//         effect   "luaeffectfunction": the change's script function (the last non-empty
//                  one of the change wins)
// The default trackers: "place_" + name, then "dress_" + name, each alone in its tracker,
// without requirements, resetting the AI.

class CharacterChange {
public:
	explicit CharacterChange(CharacterElement* owner) : owner(owner) {}

	void readXML(OvGUI::XmlElement& e);
	void setLuaEffectFunction(str f) { luaEffectFunction = f; }
	str getLuaEffectFunction() const { return luaEffectFunction; }
	// Requires the mission (null: one that does not exist, never complete) and lists the
	// owner with it, so that completing it runs the owner's trackers.
	void addRequiredMission(str name, StoryMission* mission);
	// The required missions' names as read.
	std::vector<str> const& getRequiredMissions() const { return requiredMissionNames; }
	// Every required mission is complete; true without requirements. A mission that does
	// not exist is never complete.
	bool requirementsMet() const;
	// Calls the change's function with the owner's name on the session's script state (a
	// missing function is logged by the script host).
	void runChange();
	// The owner leaves the lists of every required mission.
	void removeAllReferencesForCharacter();

private:
	std::vector<str> requiredMissionNames;
	std::vector<StoryMission*> requiredMissions; // not owned; null for an unknown name
	str luaEffectFunction;
	CharacterElement* owner; // not owned
};

class CharacterChangeTracker {
public:
	explicit CharacterChangeTracker(CharacterElement* owner) : owner(owner) {}

	void readXML(OvGUI::XmlElement& e);
	void setResetAI(bool b) { resetAI = b; }
	bool getResetAI() const { return resetAI; }
	// Takes ownership.
	void addCharacterChange(CharacterChange* c) { changes.emplace_back(c); }
	// Applies the last change whose requirements are met, unless it is the one applied last.
	void runChange();
	void removeAllReferencesForCharacter();
	std::vector<std::unique_ptr<CharacterChange>> const& getChanges() const { return changes; }
	// -1 before any change was applied.
	int getCurrentChange() const { return currentChange; }

private:
	std::vector<std::unique_ptr<CharacterChange>> changes;
	bool resetAI = false;
	int currentChange = -1;
	CharacterElement* owner; // not owned
};

class CharacterChangeTrackers {
public:
	explicit CharacterChangeTrackers(CharacterElement* owner) : owner(owner) {}

	// Builds the trackers from the character's entry element.
	void readXML(OvGUI::XmlElement& e);
	void runChange();
	void removeAllReferencesForCharacter();
	std::vector<std::unique_ptr<CharacterChangeTracker>> const& getTrackers() const
	{
		return trackers;
	}

private:
	CharacterElement* owner; // not owned
	std::vector<std::unique_ptr<CharacterChangeTracker>> trackers;
};
