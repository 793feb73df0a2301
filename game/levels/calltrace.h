#pragma once

#include <string>
#include <vector>

// A test seam for the order of a frame: while a test has switched it on, the session's
// managers note the name of each frame step they run ("MissionManager::update", ...), in
// the order they run. Off by default, and then a note costs one test of a null pointer.
//
// Main thread only.
namespace CallTrace {

// Starts recording into a fresh list (any earlier recording is dropped).
void start();
// Ends recording and hands over what was noted since start.
std::vector<std::string> stop();
// Notes name while recording; nothing otherwise.
void note(char const* name);

} // namespace CallTrace
