#pragma once

#include <vector>

#include "game/levels/element.h"

class CharacterElement;
class Level;
class MissionMarker;

// STAND-IN until the pick-ups are built: the kind of element that lies on the ground to be
// picked up (items and money, type 8). It carries only its level and the mission markers that
// point at it so far; the game window gives its orders through it (walk there and pick up, or
// straight into the inventory when close).
class PickUpElement : public Element {
public:
	int getElementType() override { return kElementPickUp; }

	void setLevel(Level* l) { level = l; }
	Level* getLevel() const { return level; }
	// Where a mission marker's image stands over the pick-up.
	virtual OvGUI::Vector2d getMarkerArrowPos() { return getPos(); }

	// The markers pointing at this pick-up: a marker adds itself when it is pointed here and
	// takes itself out when it is deleted.
	void addMissionMarker(MissionMarker* marker) { missionMarkers.push_back(marker); }
	void removeMissionMarker(MissionMarker* marker);
	// Tells every marker, last first, that this pick-up is going.
	void removeAllMarkers();
	// The markers and the characters whose walks aim here are told that the pick-up goes.
	void removeAllReferencesToSelf() override
	{
		removeAllMarkers();
		removeCharacterReferencesToSelf();
	}

private:
	Level* level = nullptr;                     // not owned
	std::vector<MissionMarker*> missionMarkers; // not owned

public:
	// ---- taken off the ground by a character ----
	// The sound of being picked up: none for a pick-up without a type.
	virtual void playPickUpSound() {}
	// Marks the pick-up for removal by its level.
	virtual void setDeleteMe() { deleteMe = true; }
	bool getDeleteMe() override { return deleteMe; }
	// The characters whose walks aim at this pick-up; each is told when it goes, so that no
	// walk keeps it. Removing one not listed does nothing.
	void addReferencedByCharacter(CharacterElement* c);
	void removeReferencedByCharacter(CharacterElement* c);
	// Every listed character drops the pick-up (its walk then ends idle), and so do the
	// queued state requests.
	void removeCharacterReferencesToSelf();

private:
	bool deleteMe = false;
	std::vector<CharacterElement*> referencingCharacters; // not owned
};
