/*
 * Follows one mission target and derives from it a bobbing image, a footprint trail, a place for
 * the maps and a heading. Each setter drops the former target before storing the new one, and the
 * notices of departing elements reset the kind to kTargetNone. A full update refreshes levels and
 * door route first, because the trail and the later drawing build on them. While the route is not
 * empty, its first door stands in for the target in the image, trail and heading queries.
 * routeChanged carries the news of a changed route to the trail code, which clears it after use.
 */
#include "game/story/missionmarker.h"

#include "game/characters/breadcrumbpathfinder.h"
#include "game/characters/characterelement.h"
#include "game/characters/charactergoals.h"
#include "game/economy/pickupelement.h"
#include "game/economy/vehicleelement.h"
#include "game/levels/level.h"
#include "game/objects/clickobjectelement.h"
#include "game/objects/doorelement.h"
#include "game/objects/doortype.h"
#include "game/levels/options.h"
#include "game/story/storysession.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"
#include "toolkit/core/window.h"

#include <algorithm>
#include <cmath>

MissionMarker::MissionMarker(bool mainMission, str displayName, str missionName)
	: mainMission(mainMission), displayName(displayName), missionName(missionName)
{
}

MissionMarker::~MissionMarker()
{
	releaseTargets();
}

void MissionMarker::releaseTargets()
{
	// Only these three kinds are told about the marker, so only they have to be told that it
	// leaves. targetKind is left alone here; each setter assigns it right after the call.
	if (character)
		character->removeMissionMarker(this);
	if (pickUp)
		pickUp->removeMissionMarker(this);
	if (vehicle)
		vehicle->removeMissionMarker(this);
	character = nullptr;
	pickUp = nullptr;
	vehicle = nullptr;
	door = nullptr;
	clickObject = nullptr;
}

void MissionMarker::setPosition(OvGUI::Vector2d pos, Level* level)
{
	releaseTargets();
	targetKind = kTargetPosition;
	position = pos;
	positionLevel = level;
}

void MissionMarker::setCharacter(CharacterElement* target)
{
	// Releasing first also covers setting the same character again: the marker leaves its list and
	// then enters it anew.
	releaseTargets();
	targetKind = kTargetCharacter;
	character = target;
	if (character)
		character->addMissionMarker(this);
}

void MissionMarker::setDoor(DoorElement* target)
{
	releaseTargets();
	targetKind = kTargetDoor;
	door = target;
}

void MissionMarker::setVehicle(VehicleElement* target)
{
	releaseTargets();
	targetKind = kTargetVehicle;
	vehicle = target;
	if (vehicle)
		vehicle->addMissionMarker(this);
}

void MissionMarker::setPickUp(PickUpElement* target)
{
	releaseTargets();
	targetKind = kTargetPickUp;
	pickUp = target;
	if (pickUp)
		pickUp->addMissionMarker(this);
}

void MissionMarker::setClickObject(ClickObjectElement* target)
{
	releaseTargets();
	targetKind = kTargetClickObject;
	clickObject = target;
}

void MissionMarker::removeCharacter(CharacterElement* target)
{
	// A notice from an element that is no longer the target must not finish the marker. The null
	// test matters too: a marker set to a null character holds nullptr, and a null argument would
	// otherwise match it and make it done.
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

void MissionMarker::elementGone(Element* element)
{
	if (!element)
		return;
	// The caller passes only the base type, so addresses are compared as Element pointers and the
	// matching typed remover does the rest.
	if (character && element == static_cast<Element*>(character))
		removeCharacter(character);
	else if (pickUp && element == static_cast<Element*>(pickUp))
		removePickUpElement(pickUp);
	else if (vehicle && element == static_cast<Element*>(vehicle))
		removeVehicle(vehicle);
}

void MissionMarker::removeVehicle(VehicleElement* target)
{
	if (!target || target != vehicle)
		return;
	vehicle->removeMissionMarker(this);
	vehicle = nullptr;
	targetKind = kTargetNone;
}

void MissionMarker::update(CharacterElement* player, double playerIdleTime)
{
	if (targetKind == kTargetNone)
		return;
	// This stands before the player test so that a permanent death finishes the marker even when
	// there is no player. A dead character that may not die permanently stays the target.
	if (targetKind == kTargetCharacter && character && character->isDead() &&
		character->getAllowPermanentDeath()) {
		character->removeMissionMarker(this);
		character = nullptr;
		targetKind = kTargetNone;
		return;
	}
	if (!player)
		return;
	// The levels come first because buildRoute and the trail use startLevel, startPos and the
	// route of this same frame.
	updateStartDestLevels(player);
	updateBob(OvGUI::Timer::instance()->getDeltaT());
	updateBreadCrumbs(player, playerIdleTime);
	// Stored last, as the next update detects a level change by comparing against these. They
	// start as null, so the first update with a valid level counts as a change and builds the
	// route.
	prevStartLevel = startLevel;
	prevDestLevel = destLevel;
}

void MissionMarker::updateBob(double dt)
{
	// Losing the target role resets the phase, so the motion starts again from 0. From there it
	// takes 0.1 s to reach 1, then 0.3 s for the three units to -2; clamping at both ends keeps a
	// long frame from overshooting.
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
	// Cleared because getActualLevelAndPos writes nothing for a target that is null, and last
	// frame's level would linger.
	destLevel = nullptr;
	getActualLevelAndPos(destLevel, destPos);

	// With a route A to B, B to C, a player arriving in B matches the first door's destination;
	// that door is popped and B to C remains. Arriving in D instead clears the route, and a new
	// one is searched unless the target is in D.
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
	// A target that changed level invalidates the far end of the route, so even a route just
	// shortened above is thrown away.
	if (destLevel != prevDestLevel) {
		doorRoute.clear();
		if (destLevel != startLevel)
			buildRoute();
		routeChanged = true;
	}
}

void MissionMarker::buildRoute()
{
	// startPos and destPos must already be up to date, since the optimiser gets them along with
	// the found doors. A failed search may not leave doors behind: the other methods take a
	// non-empty route as valid.
	doorRoute.clear();
	if (GoalGetToLevel::generatePathToLevel(doorRoute, startLevel, destLevel))
		GoalGetToLevel::optimizePath(doorRoute, startPos, destPos);
	else
		doorRoute.clear();
}

void MissionMarker::dropTrails()
{
	trail.reset();
	oldTrail.reset();
}

void MissionMarker::updateBreadCrumbs(CharacterElement* player, double playerIdleTime)
{
	if (!targetMission) {
		dropTrails();
		return;
	}
	double const dt = OvGUI::Timer::instance()->getDeltaT();
	// At 2 units of alpha a second, both fades last half a second. The old trail is freed once it
	// is invisible.
	oldTrailAlpha -= kTrailFadeSpeed * dt;
	if (oldTrailAlpha <= 0) {
		oldTrailAlpha = 0;
		oldTrail.reset();
	}
	trailAlpha = std::clamp(trailAlpha + kTrailFadeSpeed * dt, 0.0, 1.0);

	if (!player)
		return;
	OvGUI::Vector2d const p = player->getPos();
	OvGUI::Vector2d g(0, 0);
	if (!getBreadcrumbTarget(g))
		return;
	Level* level = player->getFunctionalLevel();
	if (!level)
		return;
	// Trails laid in another level are dropped at once, without a fade, because their points mean
	// nothing in this one.
	if (oldTrail && oldTrail->getBreadcrumbsInLevel() != level)
		oldTrail.reset();
	if (trail && trail->getBreadcrumbsInLevel() != level)
		trail.reset();
	if (!player->getLevel())
		return;

	// No trail also means a rebuild, so a target that was too near gets its trail as soon as the
	// player is far enough away.
	bool rebuild = !trail;
	// When the trail cannot be kept up with the player and the goal, the doors may be outdated as
	// well. Unless the route is already new, it is searched again, and the goal is read once more
	// because the first door can differ.
	if (trail && !trail->updateBreadcrumbPath(p, g, playerIdleTime,
			player->getStateFighting() != nullptr, player->getIntersectionPolys())) {
		rebuild = true;
		if (!routeChanged) {
			forceGenerateDoorList();
			getBreadcrumbTarget(g);
		}
	}
	// The flag is cleared only here. A marker that is not the target returns earlier and keeps it
	// set until it becomes the target.
	if (routeChanged) {
		routeChanged = false;
		rebuild = true;
	}
	if (rebuild)
		rebuildTrail(player, level, p, g);

	OvGUI::Vector2d q(0, 0);
	StorySession* game = StorySession::of(player->getGameWindow());
	// Compares the player's heading with the direction to a nearby point of the trail and books
	// the frame's time as following or not. At a trail direction of 90, a heading of 110 counts as
	// following and 115 does not. Vectors of length 1 or less are skipped, as their direction says
	// little.
	if (player->getStateWalking() && trail && trail->getApproxCloseDestination(q) && game) {
		OvGUI::Vector2d const d = q - p;
		OvGUI::Vector2d const v = player->getEffectiveVel();
		if (d.getR() > 1 && v.getR() > 1) {
			if (std::fabs(OvGUI::angleDifference(d.getTheta(), v.getTheta())) < kFollowingAngle)
				game->addFollowingPath(dt);
			else
				game->addNotFollowingPath(dt);
		}
	}
}

void MissionMarker::rebuildTrail(CharacterElement* player, Level* level, OvGUI::Vector2d from,
	OvGUI::Vector2d to)
{
	// The move leaves trail empty, so the early return below ends with a fading trail and no
	// successor: at 149 units from the goal nothing new is laid, at 150 it is. Just one old trail
	// is kept; a further rebuild replaces it.
	if (trail) {
		oldTrail = std::move(trail);
		oldTrailAlpha = 1.0;
	}
	if ((to - from).getR() < kMinTrailDistance)
		return;
	trail = std::make_unique<BreadcrumbPathfinder>(level, level->getElementEngine(), 2);
	trail->setColour(1, 1, 0, 0.6f);
	trail->findPath(from, to, player->getIntersectionPolys());
	trailAlpha = 0;
}

void MissionMarker::drawInLevel(CharacterElement* player, OvGUI::Window* window, Level* level)
{
	if (targetKind == kTargetNone || !player || !window || player->getFunctionalLevel() != level)
		return;
	// Passing targetMission as followDoors means that other markers with a route ahead draw
	// nothing, while the target marker points at the first door.
	OvGUI::Vector2d pos(0, 0), markerPoint(0, 0);
	if (!getPointToPos(pos, markerPoint, targetMission))
		return;
	OvGUI::ImageMaps* maps = OvGUI::ImageMaps::instance();
	// The small image is used only on the target itself; a door on the way gets the normal one.
	OvGUI::ImageMapCellPair* cell =
		maps->getCell(smallMarker && doorRoute.empty() ? smallMarkerCell : markerCell);
	OvGUI::ImageMap* map = cell ? cell->getImageMap() : nullptr;
	if (!map)
		return;
	cell->setCell();
	int const width = map->getCellWidth();
	int const height = map->getCellHeight();
	// In 64 bits: the screen position saturates at the ends of the int range.
	int64_t const x = int64_t(window->spriteToScreenX(markerPoint.x)) - width / 2;
	int64_t y = int64_t(window->spriteToScreenY(markerPoint.y)) - height;
	if (targetMission)
		y += OvGUI::roundToInt(bob);
	// Images wholly outside the screen stop here, so the values that go on fit the casts back to
	// int.
	if (x + width < 0 || x > OvGUI::Manager::screenWidth() || y + height < 0 ||
		y > OvGUI::Manager::screenHeight())
		return;
	// Opacity grows with the distance to pos, not to the image point: 0.1 up to 50 units, 0.55 at
	// 175 and 1 from 300 on, each then multiplied by 0.7.
	double const d = (pos - player->getPos()).getR();
	double const a = 0.1 + 0.9 * std::clamp((d - 50.0) / 250.0, 0.0, 1.0);
	map->setBlitColour(1, 1, 0, float(a * 0.7));
	map->setNormalBlending();
	map->blitAlphaRect(int(x), int(y));
}

void MissionMarker::drawBreadcrumbsInLevel(CharacterElement* player, OvGUI::Window* window,
	Level* level)
{
	if (!targetMission || !player || player->getFunctionalLevel() != level)
		return;
	StorySession* game = StorySession::of(player->getGameWindow());
	if (!Options::instance()->getFootprintGuideVisible() &&
		!(game && game->getForceShowFootprintGuide()))
		return;
	if (oldTrail && oldTrail->getBreadcrumbsInLevel() == level)
		oldTrail->drawBreadcrumbPath(window, float(oldTrailAlpha));
	if (trail && trail->getBreadcrumbsInLevel() == level)
		trail->drawBreadcrumbPath(window, float(trailAlpha));
}

// Works with the levels and positions of the latest update and does not set routeChanged; its
// caller in the trail code has already decided to rebuild.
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
	// The route is tested before the target, whose coordinates belong to another level while doors
	// lie between. pos serves for measuring distance, markerPoint for placing the image.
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

// Doors and click objects give an access point to walk to instead of their own position. On false,
// pos is untouched.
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
	// Preset because the target lookup may write nothing; a null level then tells the caller there
	// is no place to show.
	pos = OvGUI::Vector2d(0, 0);
	level = nullptr;
	for (DoorElement* d : doorRoute) {
		Level* doorLevel = d->getLevel();
		DoorType* type = d->getDoorType();
		// With a route from a room to the street and on into a shop, the first door is skipped if
		// the room's level has a parent map. The shop's door on the street is the one shown.
		if (!doorLevel || doorLevel->getParentMapLevel() ||
			(type && type->getType() == kBoatBottomDoorType))
			continue;
		pos = d->getPos();
		level = doorLevel;
		return;
	}
	getActualLevelAndPos(level, pos);
	// Position and level are exchanged together, position first, since both are read from the
	// inner level.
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
	// Without a route the target counts only when it is in the character's own level; coordinates
	// of different levels cannot be subtracted meaningfully.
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
	// Keeps the division below away from zero; dir is left unwritten.
	if (length < 0.1)
		return false;
	dir = to / length;
	return true;
}
