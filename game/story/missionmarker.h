#pragma once

#include <list>
#include <memory>

#include "base/str.h"
#include "game/levels/elementmarker.h"
#include "toolkit/geometry/vector2d.h"

namespace OvGUI {
class Window;
}

class BreadcrumbPathfinder;
class CharacterElement;
class ClickObjectElement;
class DoorElement;
class Element;
class Level;
class PickUpElement;
class VehicleElement;

// Where a mission wants the player to head: a fixed point of a level, a character, a door, a
// vehicle, a pick-up or a click object. Its mission owns it (a marker's id is its slot in the
// mission's table) and the mission manager picks one marker of all active missions as the
// target. Every frame the marker follows its target, keeps the chain of doors from the
// player's level to the target's level, and bobs while it is the target. The target marker
// also keeps a footprint trail from the player to the target, or to the route's first door,
// and fades a replaced trail out while the new one fades in.
//
// The target elements are not owned. A character, pick-up or vehicle target knows its
// markers and tells them when it goes (removeCharacter, removePickUpElement, removeVehicle),
// which makes the marker done; the marker takes itself out of their lists when it is deleted.
//
// Main thread only.
class MissionMarker final : public ElementMarker {
public:
	enum TargetKind {
		kTargetNone = 0, // done: the owning mission deletes it
		kTargetPosition = 1,
		kTargetCharacter = 2,
		kTargetDoor = 3,
		kTargetVehicle = 4,
		kTargetPickUp = 5,
		kTargetClickObject = 6,
	};
	// The bob of the target marker: up to 1 and down to -2 at 10 units a second.
	static constexpr double kBobSpeed = 10.0;
	static constexpr double kBobTop = 1.0;
	static constexpr double kBobBottom = -2.0;
	// The door kind of a boat's bottom, which the maps never show as a way in.
	static constexpr int kBoatBottomDoorType = 4;
	// A trail is laid only to a point at least this far from the player.
	static constexpr double kMinTrailDistance = 150.0;
	// Trails fade in and out at this many units of alpha a second.
	static constexpr double kTrailFadeSpeed = 2.0;
	// The player heads along the trail when his way and the trail's differ by less than this.
	static constexpr double kFollowingAngle = 22.5;

	MissionMarker(bool mainMission, str displayName, str missionName);
	~MissionMarker();
	MissionMarker(MissionMarker const&) = delete;
	MissionMarker& operator=(MissionMarker const&) = delete;

	// Each setter points the marker at its target and sets the kind; a null element leaves a
	// marker of that kind without a target (it never draws and never becomes done).
	void setPosition(OvGUI::Vector2d pos, Level* level);
	void setCharacter(CharacterElement* target);
	void setDoor(DoorElement* target);
	void setVehicle(VehicleElement* target);
	void setPickUp(PickUpElement* target);
	void setClickObject(ClickObjectElement* target);
	// The element is going: when it is the target, the marker becomes done.
	void removeCharacter(CharacterElement* target);
	void removePickUpElement(PickUpElement* target);
	void removeVehicle(VehicleElement* target);
	// The character, pick-up or vehicle it points at is going away.
	void elementGone(Element* element) override;

	bool isDone() const { return targetKind == kTargetNone; }
	int getTargetKind() const { return targetKind; }
	void setTargetMission(bool on) { targetMission = on; }
	bool isTargetMission() const { return targetMission; }
	void setSmallMarker(bool on) { smallMarker = on; }
	bool getSmallMarker() const { return smallMarker; }
	bool isMainMission() const { return mainMission; }
	str getDisplayName() const { return displayName; }
	str getMissionName() const { return missionName; }
	double getBob() const { return bob; }
	std::list<DoorElement*> const& getDoorRoute() const { return doorRoute; }
	BreadcrumbPathfinder* getTrail() const { return trail.get(); }
	BreadcrumbPathfinder* getOldTrail() const { return oldTrail.get(); }
	double getTrailAlpha() const { return trailAlpha; }
	double getOldTrailAlpha() const { return oldTrailAlpha; }

	// Once a frame for every marker of an active mission, with the player (null when none)
	// and the player's idle time in seconds.
	void update(CharacterElement* player, double playerIdleTime);
	// The marker image standing on its point (the target, or for the target marker the
	// route's first door), yellow, fading as the player comes near; only while the player is
	// in that level and the image is on the screen.
	void drawInLevel(CharacterElement* player, OvGUI::Window* window, Level* level);
	// The target marker's trails, while the footprint guide is shown (or a script forces it).
	void drawBreadcrumbsInLevel(CharacterElement* player, OvGUI::Window* window, Level* level);

	// The target's level and position; a marker without a target element leaves both as
	// they were.
	void getActualLevelAndPos(Level*& level, OvGUI::Vector2d& pos);
	// Where the marker stands (pos) and where its image stands (markerPoint): the target, or
	// with a door route the route's first door when followDoors is set. False: nowhere.
	bool getPointToPos(OvGUI::Vector2d& pos, OvGUI::Vector2d& markerPoint, bool followDoors);
	// Where the footprint trail leads: the target's way in, or the route's first door's.
	bool getBreadcrumbTarget(OvGUI::Vector2d& pos);
	// The place the maps show: the first door of the route into a level that is on no parent
	// map (boats' bottoms excepted), else the target, lifted onto its level's parent map.
	void getLevelPosForMap(OvGUI::Vector2d& pos, Level*& level);
	// The unit vector from the character towards the target (in its level) or the route's
	// first door; false when there is none or the point is under 0.1 away.
	bool getBestDirectionFromCharacter(CharacterElement* character, OvGUI::Vector2d& dir);
	// Empties the door route and builds it again when the player and the target stand in
	// different levels.
	void forceGenerateDoorList();

private:
	// The player's and the target's levels and positions of this frame; the route follows
	// when either level changed.
	void updateStartDestLevels(CharacterElement* player);
	void updateBob(double dt);
	// Leaves the lists of the target elements and forgets them all.
	void releaseTargets();
	// The door route from startLevel to destLevel through the characters' door-path search;
	// when no door joins the levels it stays empty.
	void buildRoute();
	void updateBreadCrumbs(CharacterElement* player, double playerIdleTime);
	// The current trail becomes the fading one and a new trail is laid from `from` to `to`
	// (none nearer than kMinTrailDistance).
	void rebuildTrail(CharacterElement* player, Level* level, OvGUI::Vector2d from,
		OvGUI::Vector2d to);
	void dropTrails();

	int targetKind = kTargetNone;
	bool mainMission;
	str displayName;
	bool targetMission = false;
	str missionName;
	double bob = 0;
	bool bobRising = true;
	bool smallMarker = false;
	str markerCell = "marker";
	str smallMarkerCell = "marker_small";
	std::unique_ptr<BreadcrumbPathfinder> oldTrail;
	std::unique_ptr<BreadcrumbPathfinder> trail;
	double trailAlpha = 1.0;
	double oldTrailAlpha = 0;
	bool routeChanged = false;
	OvGUI::Vector2d position{0, 0};
	Level* positionLevel = nullptr;
	CharacterElement* character = nullptr;
	DoorElement* door = nullptr;
	VehicleElement* vehicle = nullptr;
	PickUpElement* pickUp = nullptr;
	ClickObjectElement* clickObject = nullptr;
	OvGUI::Vector2d startPos{0, 0}, destPos{0, 0};
	Level* startLevel = nullptr;
	Level* destLevel = nullptr;
	Level* prevStartLevel = nullptr;
	Level* prevDestLevel = nullptr;
	std::list<DoorElement*> doorRoute; // not owned
};
