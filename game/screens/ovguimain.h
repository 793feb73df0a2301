#pragma once

// The game proper, called once by Main: installs the game's hooks into the toolkit, sets up
// the toolkit, builds the screens, runs the main loop and tears everything down again.
void OvGUImain();
