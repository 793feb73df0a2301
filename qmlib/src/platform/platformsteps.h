#pragma once

#include <functional>

// Test seam: while an observer is set, the platform's constructors and destructors report
// each of their steps by a short name, in the order they run, so that tests can check the
// start-up and tear-down order. Without an observer nothing happens. Main thread only.
void SetPlatformStepObserver(std::function<void(char const*)> observer);
void PlatformStep(char const* step);
