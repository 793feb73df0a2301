#pragma once

#include <list>
#include <memory>

#include "base/str.h"

namespace OvGUI {
class BinaryFile;
}

class CharacterElement;
class ScriptThread;

// One named piece of the story. While active it runs the global Lua function
// "execute_" + name (with the name) on a thread of its own, starting it again whenever it
// returns; it counts the player's deaths while it is active. Completing it stops the script
// and applies the character changes that wait for it.
class Mission {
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
	bool isActive() const { return active; }
	bool isComplete() const { return complete; }
	int getDiedDuringMission() const { return diedDuringMission; }
	void addDiedDuringMission() { ++diedDuringMission; }
	void setDiedDuringMission(int count) { diedDuringMission = count; }
	// The two flags as a progress record holds them (no thread is made or deleted).
	void setSavedFlags(bool isActive, bool isComplete)
	{
		active = isActive;
		complete = isComplete;
	}
	// Null while inactive.
	ScriptThread* getThread() const { return thread.get(); }

	// A fresh thread (the script starts from the beginning at the next update); active, not
	// complete.
	void setActivate();
	// No thread; inactive and complete. The first completion runs the waiting character
	// changes.
	void setComplete();
	// Starts "execute_" + name when the thread is not running, else resumes it. The markers'
	// update comes with the mission markers.
	void update(CharacterElement* player, double idleTime);
	// The markers (and so the target marker) come with the mission markers.
	bool existsTargetMarker() const { return false; }

	void addCompletedCharacterChange(CharacterElement* character);
	void removeCompletedCharacterChange(CharacterElement* character);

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
	std::list<CharacterElement*> completionCharacterChanges; // not owned
	bool active = false;
	bool complete = false;
	int diedDuringMission = 0;
};
