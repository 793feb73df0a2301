#pragma once

#include <memory>
#include <vector>

#include "base/str.h"

class AmbientSoundType;
class GameSession;
struct lua_State;

// The session's four kinds of ambient sound, in type order:
//
//   type  kind       plays                                    near; volume; far
//   0     fireplace  loop "fireplace" and a "fireplacecrack"  50; 0.3; 500
//                    every 0.5..4 s at 0.4..1.0 of its volume
//   1     ocean      loop "ocean"                             250; 0.7; 1000
//   2     river      loop "river"                             250; 0.3; 1000
//   3     forest     "bird1".."bird3" (half as often as the   600; 1.0; 1000
//                    others) and "bird4".."bird6" every 2..8 s
//                    at 0.25..0.35 of its volume
//
// Each frame the markers within 1000 of the camera, in the camera's level, tell each kind
// how far its nearest marker is; the kinds fade in and out by themselves.
//
// Script function: enableAmbientSoundType(kind name, on): switches the kind (an unknown name
// means "fireplace"); a switched-off kind fades to silence.
class AmbientSoundManager {
public:
	static constexpr int kNumTypes = 4;
	// Markers further from the camera are not heard.
	static constexpr double kHearingRadius = 1000;

	explicit AmbientSoundManager(GameSession* game);
	~AmbientSoundManager();
	AmbientSoundManager(AmbientSoundManager const&) = delete;
	AmbientSoundManager& operator=(AmbientSoundManager const&) = delete;

	// Without a camera level the kinds keep their state for the frame.
	void update();

	// The kind of that name (AmbientSoundElement's type names; any other is the fireplace).
	void enableAmbientSoundType(str name, bool on);
	// Null outside 0..3.
	AmbientSoundType* getType(int type) const;

	int luaEnableAmbientSoundType(lua_State* L);

private:
	GameSession* game; // not owned: the session
	std::vector<std::unique_ptr<AmbientSoundType>> types;
};
