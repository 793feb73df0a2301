#pragma once

#include <functional>

// The game proper, called once by Main: creates the settings and the toolkit manager, builds
// the nineteen screens hidden, loads the profiles (making "Player 1" on the very first start),
// starts the game session, shows the logo screens and runs the main loop. Afterwards it writes
// "options.xml" and the profiles file, deletes the screens in the order they were built and
// then the game's singletons, the manager last.
void OvGUImain();

// The game's singletons and what is left of the level model's definition tables, deleted in
// the order the program deletes them once its screens are gone (the toolkit manager's own go
// with the manager, after these). The tests that run the game's parts without OvGUImain call
// it at their end too, so that no test leaves a table or a singleton for the next. Again
// changes nothing.
void deleteGameSingletons();

// Each folder of the game registers with the folders below it what they reach through it:
// the kinds of record of the level files and the music player (the level model), the story's
// script host, the profiles the session saves under. OvGUImain does so first; the tools and
// tests that run the game's parts without it call this. Again changes nothing.
void registerGameFolders();

// Test seam: told the name of each shut-down step as it is about to run (the class name of a
// screen or singleton). Empty by default.
void setShutDownObserver(std::function<void(char const* step)> observer);
