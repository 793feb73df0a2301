#pragma once

#include <list>
#include <memory>
#include <vector>

#include "base/str.h"
#include "game/levels/scriptquota.h"
#include "toolkit/geometry/vector2d.h"

struct lua_State;

class StorySession;
class Level;
class RandomEncounterSpot;
class TScript;

// One running random encounter: the global Lua function "run_" + name, started with the
// spot's level file name and position on a mission script thread and resumed once a frame;
// "isdone_" + name says when it is over and "finish_" + name ends it.
class RandomEncounter {
public:
	RandomEncounter(str name, str levelFile, int x, int y);
	~RandomEncounter();
	RandomEncounter(RandomEncounter const&) = delete;
	RandomEncounter& operator=(RandomEncounter const&) = delete;

	str getName() const { return name; }
	void update();
	// Once true stays true without asking the script again.
	bool isDone();
	void finish();

private:
	str name;
	str levelFile;
	int x, y;
	bool done = false;
	bool started = false;
	std::unique_ptr<TScript> thread;
};

// The session's random-encounter spots (from "randomencounterspots.xml"), the one running
// encounter and the encounter names that freeze the game.
//
// "randomencounterspots.xml" in the editable assets folder, under any root:
//   <spot level="france" posx="0" posy="0" encounterchance="0.1">   defaults "", 0, 0, 0.1
//     <require complete="m"/>   (or active=, incomplete=, inactive=: the first present of
//                                these decides; none: ignored)
//     <posenc name="bandits" chance="1.0"/>   weight, default 1.0
//   </spot>
// A missing or unreadable file gives no spots. A spot whose level is not loaded is skipped
// with a warning; a condition naming an unknown mission counts it as neither active nor
// complete.
//
// The freeze list holds at most kMaxFrozenNames names (ScriptQuota): past it
// "setEncounterFreezeGame" adds none.
class RandomEncounters {
public:
	static constexpr char const* kFileName = "randomencounterspots.xml";
	static constexpr size_t kMaxFrozenNames = 100;
	// The layer of its level a spot lives in.
	static constexpr int kSpotLayer = 0;

	explicit RandomEncounters(StorySession* game);
	~RandomEncounters();
	RandomEncounters(RandomEncounters const&) = delete;
	RandomEncounters& operator=(RandomEncounters const&) = delete;

	// Reads the spots and puts each into layer 0 of its level, which owns it from then on.
	// Runs once the session's levels and missions exist.
	void initRandomEncounterSpots();
	// Not frozen: the running encounter is updated, and finished and deleted once done; then,
	// when the player's functional level differs from the last one seen, every spot re-arms.
	// Frozen: only a running encounter in the freeze list is updated (and not asked whether
	// it is done).
	void update(bool frozen);

	// Nothing while another encounter runs.
	void activateEncounter(str name, str levelFile, OvGUI::Vector2d pos);
	bool hasActiveEncounter() const { return activeEncounter != nullptr; }
	bool inFrozenList(str name) const;
	// What setEncounterFreezeGame does: true adds the name once, false removes every entry.
	void setEncounterFreezeGame(str name, bool freeze);
	bool isFrozen() const { return !frozenList.empty(); }
	size_t getFrozenCount() const { return frozenList.size(); }
	// The spots read, owned by their levels.
	std::vector<RandomEncounterSpot*> const& getSpots() const { return spots; }
	RandomEncounter* getActiveEncounter() const { return activeEncounter.get(); }

	// Script function setEncounterFreezeGame(name, flag).
	int luaSetEncounterFreezeGame(lua_State* L);

private:
	StorySession* game; // not owned: the session
	std::unique_ptr<RandomEncounter> activeEncounter;
	Level* lastPlayerLevel = nullptr; // not owned
	std::list<str> frozenList;
	std::vector<RandomEncounterSpot*> spots; // not owned: each belongs to its level
	ScriptQuota frozenQuota{"encounter names in the freeze list", kMaxFrozenNames};
};
