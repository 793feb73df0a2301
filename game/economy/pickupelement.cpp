#include "game/economy/pickupelement.h"

#include "game/characters/characterelement.h"
#include "game/characters/statemessages.h"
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

void PickUpElement::addReferencedByCharacter(CharacterElement* c)
{
	referencingCharacters.push_back(c);
}

void PickUpElement::removeReferencedByCharacter(CharacterElement* c)
{
	auto it = std::find(referencingCharacters.begin(), referencingCharacters.end(), c);
	if (it != referencingCharacters.end())
		referencingCharacters.erase(it);
}

void PickUpElement::removeCharacterReferencesToSelf()
{
	// Each character's state lets go through removeReferencedByCharacter, which shrinks the
	// list; a character that does not remove itself is dropped here so that the loop ends.
	while (!referencingCharacters.empty()) {
		CharacterElement* c = referencingCharacters.back();
		c->removeAllReferencesForPickUp(this);
		if (!referencingCharacters.empty() && referencingCharacters.back() == c)
			referencingCharacters.pop_back();
	}
	if (StateMessages* queue = StateMessages::getInstanceIfAny())
		queue->removeAllReferencesForPickUp(this);
}
