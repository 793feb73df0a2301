#pragma once

#include <vector>

#include "game/levels/element.h"

class Inventory;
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
	void removeAllReferencesToSelf() override { removeAllMarkers(); }

	// Being picked up: the contents go into the inventory (Inventory::add asks for it), and
	// the sound of being taken. The item and money pick-ups answer these.
	virtual void addToInventory(Inventory*) {}
	virtual void playPickUpSound() {}

private:
	Level* level = nullptr;                     // not owned
	std::vector<MissionMarker*> missionMarkers; // not owned
};
