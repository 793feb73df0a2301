#pragma once

#include <list>
#include <memory>
#include <vector>

#include "base/str.h"
#include "game/levels/storymission.h"

namespace OvGUI {
class BinaryFile;
class Window;
} // namespace OvGUI

class CharacterElement;
class Level;
class MissionMarker;
class ScriptThread;

// One named piece of the story. While active it runs the global Lua function
// "execute_" + name (with the name) on a thread of its own, starting it again whenever it
// returns; it owns the mission markers its script places (a marker's id is its slot in the
// mission's table: a removed marker leaves its slot empty for the next one), and it counts
// the player's deaths while it is active. Completing it stops the script, removes its markers
// and applies the character changes that wait for it.
class Mission final : public StoryMission {
public:
	Mission(str name, bool autosave, bool hasOverrideLoadPos, str overrideLevel, double x,
		double y);
	~Mission();
	Mission(Mission const&) = delete;
	Mission& operator=(Mission const&) = delete;

	str getName() const { return name; }
	bool getAutoSave() const { return autosave; }
	bool getHasOverrideLoadPos() const { return hasOverrideLoadPos; }
	str getOverrideLoadLevel() const { return overrideLoadLevel; }
	double getOverrideLoadPosX() const { return overrideLoadX; }
	double getOverrideLoadPosY() const { return overrideLoadY; }
	bool isActive() const override { return active; }
	bool isComplete() const override { return complete; }
	int getDiedDuringMission() const { return diedDuringMission; }
	// One more death; a count stored at the largest int stays there.
	void addDiedDuringMission();
	void setDiedDuringMission(int count) { diedDuringMission = count; }
	// The two flags as a progress record holds them. Markers are not saved, so those of the
	// running game go (the restarted script places them again); an inactive mission also
	// loses its thread. The manager activates the active ones afterwards.
	void setSavedFlags(bool isActive, bool isComplete);
	// Null while inactive.
	ScriptThread* getThread() const { return thread.get(); }

	// A fresh thread (the script starts from the beginning at the next update); active, not
	// complete.
	void setActivate();
	// No thread and no markers; inactive and complete. The first completion runs the waiting
	// character changes, in the order they were added.
	void setComplete();
	// Starts "execute_" + name when the thread is not running (never started, returned or
	// failed), else resumes it; then updates the markers in slot order and deletes those
	// that are done.
	void update(CharacterElement* player, double idleTime);

	// Puts the marker (owned from now on) in the lowest empty slot and answers the slot, -1
	// for a null marker. Crowded markers are made small: all of them from 6 markers on; from
	// 3 to 5, the pairs in one level within kSmallMarkerDistance of each other. Markers never
	// grow back.
	int addMissionMarker(MissionMarker* marker);
	// Deletes the marker of that id (nothing for an id out of range or an empty slot). When it
	// was the target, the marker in the lowest slot becomes the target.
	void removeMissionMarker(int id);
	// The marker of that id; null for an empty slot or an id out of range.
	MissionMarker* getMissionMarker(int id) const;
	// One of its markers is the target.
	bool existsTargetMarker() const;
	// Appends its markers in slot order.
	void getMissionMarkers(std::vector<MissionMarker*>& out) const;
	void drawMarkersInLevel(CharacterElement* player, OvGUI::Window* window, Level* level);
	void drawBreadcrumbsInLevel(CharacterElement* player, OvGUI::Window* window, Level* level);

	static constexpr int kAllSmallMarkers = 6;
	static constexpr int kPairSmallMarkers = 3;
	static constexpr double kSmallMarkerDistance = 600.0;

	void addCompletedCharacterChange(CharacterElement* character) override;
	void removeCompletedCharacterChange(CharacterElement* character) override;
	// The characters whose trackers run when the mission is completed, once per listing.
	std::list<CharacterElement*> const& getCompletedCharacterChanges() const
	{
		return completionCharacterChanges;
	}

	// One entry of the progress record: the writer includes the name, the reader starts
	// after it (the manager has read it). Active and complete are stored as read.
	void writeProgressBinary(OvGUI::BinaryFile& file, int version);
	void readProgressBinary(OvGUI::BinaryFile& file, int version);
	// One entry of the persistent record: name (writer only), then the death count.
	void writePersistentBinary(OvGUI::BinaryFile& file, int version);
	void readPersistentBinary(OvGUI::BinaryFile& file, int version);

private:
	str name;
	bool autosave;
	bool hasOverrideLoadPos;
	str overrideLoadLevel;
	double overrideLoadX, overrideLoadY;
	std::unique_ptr<ScriptThread> thread;
	std::vector<std::unique_ptr<MissionMarker>> markers; // slots; empty ones are null
	std::list<CharacterElement*> completionCharacterChanges; // not owned
	bool active = false;
	bool complete = false;
	int diedDuringMission = 0;
};
