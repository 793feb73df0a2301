#pragma once

// The end of a test's or a fuzz target's game session, in the program's order: the session
// ends, then what it leaves for the program to delete goes, before the manager's pictures.

#include "game/characters/charactermultipieces.h"
#include "game/characters/characterpiecedefs.h"
#include "game/dresser/randomdresser.h"
#include "game/economy/itemtypes.h"
#include "game/economy/lootcalculator.h"
#include "game/levels/level.h"
#include "game/levels/sessionview.h"
#include "game/objects/prioritymusicplayer.h"
#include "game/objects/soundeffectsystem.h"
#include "game/objects/wavemakermanager.h"
#include "game/levels/options.h"
#include "game/screens/profiles.h"
#include "game/session/gamewindow.h"
#include "game/story/cheats.h"
#include "game/story/scriptmanager.h"
#include "game/story/tutorialmanager.h"

#include "../singletons_testutil.h"

namespace sessiontest {

inline void EndSession(GameWindow& game)
{
	game.finish();
	SessionView::set(nullptr);
	// Among them the body layer definitions, which point into the manager's animations.
	gametest::LeaveNothingBehind();
}

} // namespace sessiontest
