#include "game/story/missionmarker.h"

#include "game/characters/characterelement.h"
#include "game/economy/pickupelement.h"
#include "game/economy/vehicleelement.h"
#include "game/levels/level.h"
#include "game/objects/clickobjectelement.h"
#include "game/objects/doorelement.h"
#include "game/objects/doortype.h"
#include "toolkit/timer.h"

MissionMarker::MissionMarker(bool mainMission, str displayName, str missionName)
	: mainMission(mainMission), displayName(displayName), missionName(missionName)
{
}

MissionMarker::~MissionMarker()
{
	if (character)
		character->removeMissionMarker(this);
	if (pickUp)
		pickUp->removeMissionMarker(this);
}

void MissionMarker::setPosition(OvGUI::Vector2d pos, Level* level)
{
	targetKind = kTargetPosition;
	position = pos;
	positionLevel = level;
}

void MissionMarker::setCharacter(CharacterElement* target)
{
	targetKind = kTargetCharacter;
	character = target;
	if (character)
		character->addMissionMarker(this);
}

void MissionMarker::setDoor(DoorElement* target)
{
	targetKind = kTargetDoor;
	door = target;
}

void MissionMarker::setVehicle(VehicleElement* target)
{
	targetKind = kTargetVehicle;
	vehicle = target;
}

void MissionMarker::setPickUp(PickUpElement* target)
{
	targetKind = kTargetPickUp;
	pickUp = target;
	if (pickUp)
		pickUp->addMissionMarker(this);
}

void MissionMarker::setClickObject(ClickObjectElement* target)
{
	targetKind = kTargetClickObject;
	clickObject = target;
}

void MissionMarker::removeCharacter(CharacterElement* target)
{
	if (!target || target != character)
		return;
	character = nullptr;
	targetKind = kTargetNone;
}

void MissionMarker::removePickUpElement(PickUpElement* target)
{
	if (!target || target != pickUp)
		return;
	pickUp = nullptr;
	targetKind = kTargetNone;
}

void MissionMarker::update(CharacterElement* player, double)
{
	if (targetKind == kTargetNone)
		return;
	if (targetKind == kTargetCharacter && character && character->isDead() &&
		character->getAllowPermanentDeath()) {
		character->removeMissionMarker(this);
		character = nullptr;
		targetKind = kTargetNone;
		return;
	}
	if (!player)
		return;
	updateStartDestLevels(player);
	updateBob(OvGUI::Timer::instance()->getDeltaT());
	// The footprint trail follows here once the trail is in the game.
	prevStartLevel = startLevel;
	prevDestLevel = destLevel;
}

void MissionMarker::updateBob(double dt)
{
	if (!targetMission) {
		bob = 0;
		bobRising = true;
		return;
	}
	if (bobRising) {
		bob += kBobSpeed * dt;
		if (bob >= kBobTop) {
			bob = kBobTop;
			bobRising = false;
		}
	} else {
		bob -= kBobSpeed * dt;
		if (bob <= kBobBottom) {
			bob = kBobBottom;
			bobRising = true;
		}
	}
}

void MissionMarker::updateStartDestLevels(CharacterElement* player)
{
	startLevel = player->getFunctionalLevel();
	startPos = player->getPos();
	destLevel = nullptr;
	getActualLevelAndPos(destLevel, destPos);

	if (startLevel != prevStartLevel) {
		if (!doorRoute.empty()) {
			// Through the route's first door: the rest of the route still holds.
			if (doorRoute.front()->getFunctionalDestinationLevel() == startLevel)
				doorRoute.pop_front();
			else
				doorRoute.clear();
		}
		if (doorRoute.empty() && destLevel != startLevel)
			buildRoute();
		routeChanged = true;
	}
	if (destLevel != prevDestLevel) {
		doorRoute.clear();
		if (destLevel != startLevel)
			buildRoute();
		routeChanged = true;
	}
}

void MissionMarker::buildRoute()
{
	doorRoute.clear();
}

void MissionMarker::forceGenerateDoorList()
{
	doorRoute.clear();
	if (startLevel != destLevel)
		buildRoute();
}

void MissionMarker::getActualLevelAndPos(Level*& level, OvGUI::Vector2d& pos)
{
	switch (targetKind) {
	case kTargetPosition:
		level = positionLevel;
		pos = position;
		break;
	case kTargetCharacter:
		if (character) {
			level = character->getFunctionalLevel();
			pos = character->getPos();
		}
		break;
	case kTargetDoor:
		if (door) {
			level = door->getLevel();
			pos = door->getPos();
		}
		break;
	case kTargetVehicle:
		if (vehicle) {
			level = vehicle->getLevel();
			pos = vehicle->getPos();
		}
		break;
	case kTargetPickUp:
		if (pickUp) {
			level = pickUp->getLevel();
			pos = pickUp->getPos();
		}
		break;
	case kTargetClickObject:
		if (clickObject) {
			level = clickObject->getLevel();
			pos = clickObject->getPos();
		}
		break;
	default:
		break;
	}
}

bool MissionMarker::getPointToPos(OvGUI::Vector2d& pos, OvGUI::Vector2d& markerPoint,
	bool followDoors)
{
	if (!doorRoute.empty()) {
		if (!followDoors)
			return false;
		DoorElement* first = doorRoute.front();
		pos = first->getReticlePos();
		markerPoint = first->getMarkerArrowPos();
		return true;
	}
	switch (targetKind) {
	case kTargetPosition:
		pos = position;
		markerPoint = position;
		return true;
	case kTargetCharacter:
		if (!character)
			return false;
		pos = character->getPos();
		markerPoint = character->getMarkerArrowPos();
		return true;
	case kTargetDoor:
		if (!door)
			return false;
		pos = door->getReticlePos();
		markerPoint = door->getMarkerArrowPos();
		return true;
	case kTargetVehicle:
		if (!vehicle)
			return false;
		pos = vehicle->getPos();
		markerPoint = vehicle->getMarkerArrowPos();
		return true;
	case kTargetPickUp:
		if (!pickUp)
			return false;
		pos = pickUp->getPos();
		markerPoint = pickUp->getMarkerArrowPos();
		return true;
	case kTargetClickObject:
		if (!clickObject)
			return false;
		pos = clickObject->getPos();
		markerPoint = clickObject->getMarkerArrowPos();
		return true;
	default:
		return false;
	}
}

bool MissionMarker::getBreadcrumbTarget(OvGUI::Vector2d& pos)
{
	if (!doorRoute.empty()) {
		pos = doorRoute.front()->getAccessPointOut(nullptr);
		return true;
	}
	switch (targetKind) {
	case kTargetPosition:
		pos = position;
		return true;
	case kTargetCharacter:
		if (!character)
			return false;
		pos = character->getBreadcrumbToPos();
		return true;
	case kTargetDoor:
		if (!door)
			return false;
		pos = door->getAccessPointOut(nullptr);
		return true;
	case kTargetVehicle:
		if (!vehicle)
			return false;
		pos = vehicle->getPos();
		return true;
	case kTargetPickUp:
		if (!pickUp)
			return false;
		pos = pickUp->getPos();
		return true;
	case kTargetClickObject:
		if (!clickObject)
			return false;
		pos = clickObject->getAccessPoint();
		return true;
	default:
		return false;
	}
}

void MissionMarker::getLevelPosForMap(OvGUI::Vector2d& pos, Level*& level)
{
	pos = OvGUI::Vector2d(0, 0);
	level = nullptr;
	for (DoorElement* d : doorRoute) {
		Level* doorLevel = d->getLevel();
		DoorType* type = d->getDoorType();
		if (!doorLevel || doorLevel->getParentMapLevel() ||
			(type && type->getType() == kBoatBottomDoorType))
			continue;
		pos = d->getPos();
		level = doorLevel;
		return;
	}
	getActualLevelAndPos(level, pos);
	if (level && level->getParentMapLevel()) {
		pos = level->getParentMapPos();
		level = level->getParentMapLevel();
	}
}

bool MissionMarker::getBestDirectionFromCharacter(CharacterElement* ch, OvGUI::Vector2d& dir)
{
	if (!ch)
		return false;
	Level* level = ch->getFunctionalLevel();
	if (!level)
		return false;
	OvGUI::Vector2d point(0, 0);
	if (doorRoute.empty()) {
		Level* targetLevel = nullptr;
		getActualLevelAndPos(targetLevel, point);
		if (targetLevel != level)
			return false;
	} else {
		point = doorRoute.front()->getPos();
	}
	OvGUI::Vector2d to = point - ch->getPos();
	double length = to.getR();
	if (length < 0.1)
		return false;
	dir = to / length;
	return true;
}
