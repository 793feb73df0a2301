#pragma once

#include <list>
#include <map>
#include <memory>

#include "base/str.h"

namespace OvGUI {
class BinaryFile;
class Window;
} // namespace OvGUI

class CharacterElement;
class GameWindow;
class Level;
class Mission;

// All missions of the story by name (ascending str order: "name order" below), the active
// ones, the queue of activate and complete requests that scripts make (carried out after the
// missions' update in each frame), the missions that freeze the game, and the mission parts
// of the progress and persistent-statistics files.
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
class MissionManager {
public:
	static constexpr char const* kFileName = "missions.xml";
	// Smallest entries of the records: a string is at least its length and its zero byte.
	static constexpr int kMinProgressEntryBytes = 5 + 4 + 4;
	static constexpr int kMinPersistentEntryBytes = 5 + 4;

	explicit MissionManager(GameWindow* game);
	~MissionManager();
	MissionManager(MissionManager const&) = delete;
	MissionManager& operator=(MissionManager const&) = delete;

	void readXML();

	// Once a frame. Not frozen: every active mission in name order; frozen: only those in the
	// freeze list. Then the queued requests in arrival order; when one of their missions
	// autosaves, the session autosaves (GameWindow::autosave) and visElUpdateChange runs.
	void update(bool frozen);

	// Carried out at once: a fresh thread, active, not complete.
	void activateMission(str name);
	// No thread, inactive, complete; also for a mission never activated.
	void completeMission(str name);
	// Queued for the next update (what scripts use).
	void requestActivateMission(str name);
	void requestCompleteMission(str name);

	// Null for an unknown name; the second also for an inactive mission.
	Mission* getMission(str name) const;
	Mission* getActiveMission(str name) const;
	bool isMissionActive(str name) const { return getActiveMission(name) != nullptr; }
	// False for an unknown name.
	bool isMissionComplete(str name) const;
	bool missionInActiveList(str name) const { return activeMissions.count(name) != 0; }
	int getActiveMissionCount() const { return int(activeMissions.size()); }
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

	// The markers and their breadcrumb trails come with the mission markers.
	void drawBreadcrumbs(CharacterElement*, OvGUI::Window*, Level*) {}
	void drawMarkers(CharacterElement*, OvGUI::Window*, Level*) {}
	void setMarkersVisible(bool on) { markersVisible = on; }
	bool getMarkersVisible() const { return markersVisible; }

	// Each active mission with an override load position, in name order, assigns it: the
	// last wins; none leaves the preset outputs as they were.
	void getOverridePlayerLoadPos(str& level, double& x, double& y) const;
	// Runs the Lua global "visElUpdateChange" when the scripts define it.
	void visElUpdateChange();

	void writeProgressBinary(OvGUI::BinaryFile& file, int version);
	// A damaged record (a count that cannot fit, a short file) changes nothing and leaves the
	// file marked damaged for its reader to report. An entry of a mission that missions.xml
	// no longer defines is dropped; one saved as active also writes a warning line. Then
	// every mission saved as active is activated, in name order.
	void readProgressBinary(OvGUI::BinaryFile& file, int version);
	void writePersistentBinary(OvGUI::BinaryFile& file, int version);
	// A damaged record changes nothing; entries of unknown missions are dropped.
	void readPersistentBinary(OvGUI::BinaryFile& file, int version);

	bool getAfterLoad() const { return afterLoad; }
	str getSavedTargetMission() const { return savedTargetMission; }
	bool getAutosavePending() const { return autosavePending; }

private:
	struct MissionMessage {
		str name;
		int kind; // 1 activate, 0 complete
	};

	void processMessageQueue();

	GameWindow* game; // not owned: the session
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
};
