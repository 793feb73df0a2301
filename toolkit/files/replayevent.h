#pragma once

#include <cstdint>

#include "base/event.h"

namespace OvGUI {

class BinaryFile;

// One record of a replay recording: a framework event, a frame marker, a timer reading or
// the random seed.
class ReplayEvent {
public:
	enum Kind : uint8_t {
		kFrameworkEvent = 0,
		kFrameMarker = 1,
		kTimerValue = 2,
		kRandomSeed = 3,
	};

	ReplayEvent() = default;

	// Writes the record in the compact form of the replay file (see SaveReplay), keeping
	// the writer's last pointer position and timer value in SaveReplay.
	void writeBinary(BinaryFile& f) const;

	Kind kind = kFrameworkEvent;
	TEvent event;
	uint32_t value = 0;
};

} // namespace OvGUI
