#pragma once

#include "base/str.h"

namespace OvGUI {

// A profiling stopwatch around expensive steps. It measures nothing in this build; filling it
// in changes no behaviour.
class HighPerfTimer {
public:
	HighPerfTimer() = default;
	void start() {}
	void stop() {}
	void debugPrintElapsedMicroseconds(str /*label*/) {}
};

} // namespace OvGUI
