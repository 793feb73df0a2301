#pragma once

#include <functional>

// The game proper, called once by Main: creates the settings and the toolkit manager, builds
// the nineteen screens hidden, loads the profiles (making "Player 1" on the very first start),
// starts the game session, shows the logo screens and runs the main loop. Afterwards it writes
// "options.xml" and the profiles file, deletes the screens in the order they were built and
// then the game's singletons, the manager last.
void OvGUImain();

// Test seam: told the name of each shut-down step as it is about to run (the class name of a
// screen or singleton). Empty by default.
void setShutDownObserver(std::function<void(char const* step)> observer);
