#include "game/economy/pickupelement.h"

#include "game/story/missionmarker.h"

#include <algorithm>

void PickUpElement::removeMissionMarker(MissionMarker* marker)
{
	auto it = std::find(missionMarkers.begin(), missionMarkers.end(), marker);
	if (it != missionMarkers.end())
		missionMarkers.erase(it);
}

void PickUpElement::removeAllMarkers()
{
	// Taken out of the list before the marker is told, so the marker's own clean-up finds
	// nothing left to remove.
	while (!missionMarkers.empty()) {
		MissionMarker* marker = missionMarkers.back();
		missionMarkers.pop_back();
		marker->removePickUpElement(this);
	}
}
