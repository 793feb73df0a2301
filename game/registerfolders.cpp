// Compiled into everything that links the whole game (the program, the tools and the tests):
// the folders register with the ones below them before main, so that level files and sessions
// read every kind of record and reach the story and the profiles, whatever the start-up path.
// (Not through registerGameFolders: that would pull in the program's entry, which tests of the
// entry replace.)
#include "game/screens/profiles.h"
#include "game/session/gamewindow.h"

namespace {

struct RegisterGameFolders {
	RegisterGameFolders()
	{
		GameWindow::registerLowerFolders();
		Profiles::registerWithSession();
	}
};

RegisterGameFolders const sRegisterGameFolders;

} // namespace
