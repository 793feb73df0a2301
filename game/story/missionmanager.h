#pragma once

#include <list>
#include <map>
#include <memory>
#include <vector>

#include "base/str.h"
#include "game/levels/scriptquota.h"
#include "game/levels/storymissions.h"
#include "game/story/mission.h"

namespace OvGUI {
class BinaryFile;
class Window;
} // namespace OvGUI

class CharacterElement;
class StorySession;
class Level;
class MissionMarker;
struct lua_State;

// All missions of the story by name (ascending str order: "name order" below), the active
// ones, the queue of activate and complete requests that scripts make (carried out after the
// missions' update in each frame), the missions that freeze the game, and the mission parts
// of the progress and persistent-statistics files. It also picks the target marker: one
// marker of all active missions is the player's current target. A new marker becomes the
// target (for the first seconds after a load only those of the mission that had the target
// when the game was saved); after some time of unlocked play without a target, the first
// main-mission marker, else the first marker, is taken.
//
// "missions.xml" in the editable assets folder: every child of the root is one mission,
//   name        the key (empty when absent)
//   autosave    "true" / "false", default true: an activation or completion autosaves
//   loadlevel, loadposx, loadposy   the player's load position while the mission is active;
//               only when all three are present
// A later child of the same name replaces the earlier one. A missing file gives no missions.
//
// Progress record (inside the progress binary file):
//   int count (every defined mission), bool has target, string target mission (only with
//   has target), then per mission in name order: string name, bool active, bool complete
// Persistent record (inside the persistent-statistics binary file):
//   int count, then per mission in name order: string name, int died-during-mission count
//
// What scripts keep here is bounded (ScriptQuota): kMaxMarkers markers of one mission (past
// it the marker functions make none and return -1), and kMaxRequests activate and complete
// requests waiting for the frame's turn (past it "activateMission" and "completeMission"
// queue nothing).
class MissionManager final : public StoryMissions {
public:
	static constexpr char const* kFileName = "missions.xml";
	static constexpr size_t kMaxMarkers = 100;
	static constexpr size_t kMaxRequests = 1000;
	// Smallest entries of the records: a string is at least its length and its zero byte.
	static constexpr int kMinProgressEntryBytes = 5 + 4 + 4;
	static constexpr int kMinPersistentEntryBytes = 5 + 4;
	// Seconds of unlocked play without a target marker before one is chosen.
	static constexpr double kNoTargetTime = 10.0;
	// Seconds after a load during which only the saved target mission's new markers become
	// the target.
	static constexpr double kAfterLoadTime = 3.0;
	// So many active missions are too many for the player to follow.
	static constexpr int kTooManyActiveMissions = 7;
	// The side missions of "anySideMissionEverActive", in the order they are tested.
	static char const* const kSideMissions[44];

	explicit MissionManager(StorySession* game);
	~MissionManager();
	MissionManager(MissionManager const&) = delete;
	MissionManager& operator=(MissionManager const&) = delete;

	void readXML();

	// Once a frame. Not frozen: every active mission in name order, then (unless the player is
	// locked in place) the after-load window and the no-target timer run on the frame time;
	// frozen: only the missions in the freeze list, and no timer. Then the queued requests in
	// arrival order; when one of their missions autosaves, the session autosaves
	// (GameWindow::autosave) and visElUpdateChange runs.
	void update(bool frozen);

	// Carried out at once: a fresh thread, active, not complete.
	void activateMission(str name);
	// No thread, inactive, complete; also for a mission never activated.
	void completeMission(str name);
	// Queued for the next update (what scripts use).
	void requestActivateMission(str name);
	void requestCompleteMission(str name);

	// Null for an unknown name; the second also for an inactive mission.
	Mission* getMission(str name) const override;
	Mission* getActiveMission(str name) const;
	bool isMissionActive(str name) const { return getActiveMission(name) != nullptr; }
	// False for an unknown name.
	bool isMissionComplete(str name) const override;
	bool missionInActiveList(str name) const { return activeMissions.count(name) != 0; }
	int getActiveMissionCount() const { return int(activeMissions.size()); }
	// The activate and complete requests waiting for the frame's turn.
	size_t getRequestCount() const { return requests.size(); }
	std::map<str, std::unique_ptr<Mission>> const& getMissions() const { return missions; }

	// While any mission is in the freeze list the game is frozen.
	bool isFrozen() const { return !freezeGameMissions.empty(); }
	bool inFreezeGameMissions(Mission* mission) const;
	// True adds the mission once, false removes it; unknown names are ignored.
	void setMissionFreezeGame(str name, bool freeze);

	// One more death for every active mission.
	void addActiveDiedDuringMission();
	// Some active mission has the target marker.
	bool existsTargetMarker() const;
	// Makes that marker the only target (nothing for null).
	void setTargetMissionMarker(MissionMarker* marker);
	// The first marker of the active missions (name order, then slot order), or with
	// mainOnly the first main-mission marker, becomes the target; false when none qualifies.
	bool setTargetMarkerToAMission(bool mainOnly);
	// The marker in the lowest slot of an active mission becomes the target (a door lock or
	// a trigger area stopped the player for the mission).
	void missionBlockedPlayer(StoryMission* mission) override;
	// A new marker (the caller adds it to its mission), made the target unless it is the
	// first seconds after a load and the mission is not the saved target mission.
	MissionMarker* createMissionMarker(str missionName, bool isMain, str displayName);
	// Appends the markers of every active mission, in name order and then slot order.
	void getMissionMarkers(std::vector<MissionMarker*>& out) const;

	// While markers are visible, every active mission's markers or trails, in name order.
	void drawBreadcrumbs(CharacterElement* player, OvGUI::Window* window, Level* level);
	void drawMarkers(CharacterElement* player, OvGUI::Window* window, Level* level);
	void setMarkersVisible(bool on) { markersVisible = on; }
	bool getMarkersVisible() const { return markersVisible; }

	// Each active mission with an override load position, in name order, assigns it: the
	// last wins; none leaves the preset outputs as they were.
	void getOverridePlayerLoadPos(str& level, double& x, double& y) const;
	// Runs the Lua global "visElUpdateChange" when the scripts define it.
	void visElUpdateChange();

	void writeProgressBinary(OvGUI::BinaryFile& file, int version);
	// A damaged record (a count that cannot fit, a short file) changes nothing and leaves the
	// file marked damaged for its reader to report; a negative count is a record without
	// entries. An entry of a mission that missions.xml no longer defines is dropped; one saved
	// as active also writes a warning line. Then every mission saved as active is activated,
	// in name order: its script starts from the beginning and places its markers again.
	void readProgressBinary(OvGUI::BinaryFile& file, int version);
	void writePersistentBinary(OvGUI::BinaryFile& file, int version);
	// A damaged record changes nothing; entries of unknown missions are dropped; a negative
	// count is a record without entries.
	void readPersistentBinary(OvGUI::BinaryFile& file, int version);

	bool getAfterLoad() const { return afterLoad; }
	str getSavedTargetMission() const { return savedTargetMission; }
	bool getAutosavePending() const { return autosavePending; }
	double getNoTargetTime() const { return noTargetTime; }

	// Script functions (arguments by position; numbers that stand for ids or coordinates are
	// rounded). The marker functions answer the new marker's id, or -1 when the mission is not
	// active or the target does not exist (a door is not checked: an unknown door gives a
	// marker without a target element).
	int luaActivateMission(lua_State* L);
	int luaCompleteMission(lua_State* L);
	int luaIsMissionActive(lua_State* L);
	int luaIsMissionComplete(lua_State* L);
	int luaAddMarkerPosition(lua_State* L);
	int luaAddMarkerCharacter(lua_State* L);
	int luaAddMarkerDoor(lua_State* L);
	int luaAddMarkerVehicle(lua_State* L);
	int luaAddMarkerPickUp(lua_State* L);
	int luaAddMarkerClickObject(lua_State* L);
	int luaRemoveMarker(lua_State* L);
	int luaSetMarkersVisible(lua_State* L);
	int luaSetMissionFreezeGame(lua_State* L);
	int luaGetDiedDuringMission(lua_State* L);
	int luaGetTooManyActiveMissions(lua_State* L);
	int luaAnySideMissionEverActive(lua_State* L);

private:
	struct MissionMessage {
		str name;
		int kind; // 1 activate, 0 complete
	};

	void processMessageQueue();
	// The marker functions' common part: with the mission (argument 1) active and the target
	// found, makes the marker (is main and display name from arguments 2 and 3), attaches the
	// target and adds it to the mission; pushes the id, or -1 when no marker was made.
	template <class Attach>
	int addMarker(lua_State* L, char const* function, bool targetFound, Attach attach);

	StorySession* game; // not owned: the session
	double noTargetTime = 0;
	str fileName;
	std::map<str, std::unique_ptr<Mission>> missions;
	std::map<str, Mission*> activeMissions; // not owning
	std::list<MissionMessage> requests;
	std::list<Mission*> freezeGameMissions; // not owning
	bool afterLoad = false;
	double timeSinceLoad = 0;
	str savedTargetMission;
	bool markersVisible = true;
	bool autosavePending = false;
	ScriptQuota markerQuota{"markers of one mission", kMaxMarkers};
	ScriptQuota requestQuota{"mission requests waiting for the next frame", kMaxRequests};
};
