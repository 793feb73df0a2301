#pragma once

#include "base/str.h"

class StoryMission;

// The story's missions as the things of a level ask after them (the session's mission
// manager, GameSession::getMissionManager).
class StoryMissions {
public:
	// The mission of that name; null when there is none.
	virtual StoryMission* getMission(str name) const = 0;
	virtual bool isMissionComplete(str name) const = 0;
	// A lock or an area of the mission stopped the player: an active mission's marker becomes
	// the one followed. Nothing for null.
	virtual void missionBlockedPlayer(StoryMission* mission) = 0;

protected:
	StoryMissions() = default;
	~StoryMissions() = default;
};
