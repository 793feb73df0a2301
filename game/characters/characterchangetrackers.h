#pragma once

#include <memory>
#include <vector>

#include "base/str.h"

namespace OvGUI {
class XmlElement;
}

class CharacterElement;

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
	void addRequiredMission(str mission) { requiredMissions.push_back(mission); }
	// The missions by name as read; the mission manager resolves them.
	std::vector<str> const& getRequiredMissions() const { return requiredMissions; }
	// True without requirements. Required missions are tested once the mission manager
	// answers whether a mission is complete; until then a change with any is not met.
	bool requirementsMet() const { return requiredMissions.empty(); }
	// Calls the change's function with the owner's name on the session's script state (a
	// missing function is logged by the script host).
	void runChange();
	// The missions listing the owner let go of it once missions keep such lists.
	void removeAllReferencesForCharacter() {}

private:
	std::vector<str> requiredMissions;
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
