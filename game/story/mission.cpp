/*
 * Runs one mission of the story: its script thread, its table of markers, its flags and its death
 * count. Activation makes a fresh thread, and each update first starts or resumes that thread and
 * then steps the markers the script has placed. Marker ids are indexes into the table, so a
 * removed marker leaves a null slot and the other ids stay valid. Completion drops the thread and
 * the markers, and on the first completion it also runs the change trackers of the listed
 * characters.
 */
#include "game/story/mission.h"

#include "game/characters/characterelement.h"
#include "game/story/missionmarker.h"
#include "game/story/scriptthread.h"
#include "toolkit/files/binaryfile.h"

#include <algorithm>
#include <cstdint>

Mission::Mission(str name, bool autosave, bool hasOverrideLoadPos, str overrideLevel, double x,
	double y)
	: name(name), autosave(autosave), hasOverrideLoadPos(hasOverrideLoadPos),
	  overrideLoadLevel(overrideLevel), overrideLoadX(x), overrideLoadY(y)
{
}

// The manager carries out activations and completions between frames, never from inside a
// mission's resume, so a mission's thread is never deleted while it runs.
Mission::~Mission() = default;

void Mission::setActivate()
{
	// Resetting first destroys the old thread before the new one is built; the assignment alone
	// would build the new one while the old still exists.
	thread.reset();
	thread = std::make_unique<ScriptThread>();
	active = true;
	complete = false;
}

void Mission::setSavedFlags(bool isActive, bool isComplete)
{
	active = isActive;
	complete = isComplete;
	// Clearing the whole table, not just its slots, makes the ids of the restarted script count
	// from 0 again.
	markers.clear();
	if (!active)
		thread.reset();
}

void Mission::setComplete()
{
	// Read before the flag is overwritten: completing a mission twice still drops its thread and
	// markers, but the character changes run only when it was not complete before. The flags are
	// set ahead of the trackers, so isComplete() already answers true while they run.
	bool const wasComplete = complete;
	thread.reset();
	active = false;
	complete = true;
	for (auto& marker : markers)
		marker.reset();
	if (wasComplete)
		return;
	// A tracker's change can make its character drop its entry here: walk a copy.
	std::list<CharacterElement*> const changes = completionCharacterChanges;
	for (CharacterElement* character : changes)
		character->runCharacterChangeTrackers();
}

void Mission::update(CharacterElement* player, double idleTime)
{
	// The thread is null while the mission is inactive. The script goes before the markers, so a
	// marker it places when resumed gets its first update in the same frame.
	if (thread) {
		if (!thread->isRunning())
			thread->start(str("execute_") + name, name);
		else
			thread->resume();
	}
	// The script may have added or removed markers: the table is read again at every step.
	for (size_t i = 0; i < markers.size(); ++i) {
		MissionMarker* marker = markers[i].get();
		if (!marker)
			continue;
		marker->update(player, idleTime);
		if (marker->isDone())
			removeMissionMarker(int(i));
	}
}

int Mission::addMissionMarker(MissionMarker* marker)
{
	if (!marker)
		return -1;
	// With slots {A, empty, C} the new marker gets id 1; with three full slots the table grows and
	// it gets id 3.
	size_t slot = 0;
	while (slot < markers.size() && markers[slot])
		++slot;
	if (slot == markers.size())
		markers.emplace_back();
	markers[slot].reset(marker);

	std::vector<MissionMarker*> present;
	getMissionMarkers(present);
	// Counts the markers present, the new one included, and not the slots.
	int const n = int(present.size());
	if (n >= kAllSmallMarkers) {
		for (MissionMarker* m : present)
			m->setSmallMarker(true);
	} else if (n >= kPairSmallMarkers) {
		struct Place {
			Level* level = nullptr;
			OvGUI::Vector2d pos{0, 0};
		};
		// Each place is asked for once, before the pairs are compared: 5 markers make 10 pairs but
		// need only 5 lookups.
		std::vector<Place> places(present.size());
		for (size_t i = 0; i < present.size(); ++i)
			present[i]->getActualLevelAndPos(places[i].level, places[i].pos);
		for (size_t i = 0; i < present.size(); ++i) {
			for (size_t j = i + 1; j < present.size(); ++j) {
				// A distance of exactly 600 still counts as crowded; only a larger one leaves the
				// pair as it is.
				if (places[i].level != places[j].level ||
					(places[i].pos - places[j].pos).getR() > kSmallMarkerDistance)
					continue;
				present[i]->setSmallMarker(true);
				present[j]->setSmallMarker(true);
			}
		}
	}
	return int(slot);
}

void Mission::removeMissionMarker(int id)
{
	if (id < 0 || size_t(id) >= markers.size() || !markers[size_t(id)])
		return;
	// Must be read before the reset, which deletes the marker.
	bool const wasTarget = markers[size_t(id)]->isTargetMission();
	markers[size_t(id)].reset();
	if (!wasTarget)
		return;
	for (auto& marker : markers) {
		if (marker) {
			marker->setTargetMission(true);
			return;
		}
	}
}

MissionMarker* Mission::getMissionMarker(int id) const
{
	if (id < 0 || size_t(id) >= markers.size())
		return nullptr;
	return markers[size_t(id)].get();
}

bool Mission::existsTargetMarker() const
{
	for (auto const& marker : markers) {
		if (marker && marker->isTargetMission())
			return true;
	}
	return false;
}

void Mission::getMissionMarkers(std::vector<MissionMarker*>& out) const
{
	for (auto const& marker : markers) {
		if (marker)
			out.push_back(marker.get());
	}
}

void Mission::drawMarkersInLevel(CharacterElement* player, OvGUI::Window* window, Level* level)
{
	for (auto const& marker : markers) {
		if (marker)
			marker->drawInLevel(player, window, level);
	}
}

void Mission::drawBreadcrumbsInLevel(CharacterElement* player, OvGUI::Window* window,
	Level* level)
{
	for (auto const& marker : markers) {
		if (marker)
			marker->drawBreadcrumbsInLevel(player, window, level);
	}
}

void Mission::addCompletedCharacterChange(CharacterElement* character)
{
	completionCharacterChanges.push_back(character);
}

void Mission::removeCompletedCharacterChange(CharacterElement* character)
{
	// Removes every listing of the character, so one added twice is gone after a single call.
	completionCharacterChanges.remove(character);
}

void Mission::writeProgressBinary(OvGUI::BinaryFile& file, int)
{
	file.writeString(name);
	file.writeBoolean(active);
	file.writeBoolean(complete);
}

void Mission::readProgressBinary(OvGUI::BinaryFile& file, int)
{
	active = file.readBoolean();
	complete = file.readBoolean();
}

void Mission::writePersistentBinary(OvGUI::BinaryFile& file, int)
{
	file.writeString(name);
	file.writeInt(diedDuringMission);
}

void Mission::readPersistentBinary(OvGUI::BinaryFile& file, int)
{
	// A death count below 0 cannot be earned: it reads as none.
	diedDuringMission = std::max(file.readInt(), 0);
}

void Mission::addDiedDuringMission()
{
	// The limit is tested first because overflowing a signed int is undefined behavior.
	if (diedDuringMission < INT32_MAX)
		++diedDuringMission;
}
