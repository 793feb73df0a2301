#pragma once

#include "game/session/calltrace.h"

#include <memory>
#include <vector>

#include "base/str.h"

class GameWindow;

// One of the four kinds of ambient sound and the sounds it plays: a loop, random one-shots,
// or both, by names of the sound effect system. Each frame it is given the distance to its
// nearest marker and eases its volume towards the one that distance gives.
struct AmbientSoundType {
	str name;
	str loopName;                // empty: no loop
	std::vector<str> oneShots;   // empty: no one-shots
	double periodMin = 0.5, periodMax = 2.0;
	double nearDistance = 0, volume = 0, farDistance = 0;
	bool enabled = true;
	double distanceVolume = 0;
};

// The session's four ambient sound kinds (fireplace, ocean, river, forest, in type order).
class AmbientSoundManager {
public:
	static constexpr int kNumTypes = 4;

	explicit AmbientSoundManager(GameWindow* game);
	~AmbientSoundManager();
	AmbientSoundManager(AmbientSoundManager const&) = delete;
	AmbientSoundManager& operator=(AmbientSoundManager const&) = delete;

	// The markers within 1000 of the camera are handed to their kinds once the session gives
	// out its camera; until then no kind hears a marker and none plays.
	void update() { CallTrace::note("AmbientSoundManager::update"); }

	// Null outside 0..3.
	AmbientSoundType* getType(int type) const;

private:
	GameWindow* game; // not owned: the session
	std::vector<std::unique_ptr<AmbientSoundType>> types;
};
