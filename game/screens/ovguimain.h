#pragma once

// The game proper, called once by Main: sets up the toolkit, builds the screens, runs the
// main loop and tears everything down again.
void OvGUImain();
