#pragma once

// What a test of the game's parts leaves behind when it ends: the shared fixtures call this
// last, so that a test that made a singleton or read a definition table (often without
// knowing it: a window reads the script host, a body the toolkit's animations) leaves none
// for the next test of its program. The game's own singletons go in the program's shut-down
// order; while a toolkit manager is left, the rest goes with it (a fixture that deletes the
// manager calls this again afterwards), else those the program deletes along the way and
// those the manager deletes with itself go too.

#include "game/levels/debugoverlays.h"
#include "game/objects/tsoundhelper.h"
#include "game/screens/initialloadinggraphic.h"
#include "game/screens/ovguimain.h"
#include "game/story/assetusagetracker.h"
#include "game/story/debugfile.h"
#include "../toolkit/core/singletons_testutil.h"

namespace gametest {

inline void LeaveNothingBehind()
{
	deleteGameSingletons();
	if (OvGUI::Manager::getInstanceIfAny())
		return;
	// Those the program deletes along the way: with the manager's hooks, at the end of the
	// loading, with the cheats.
	for (auto drop : {&TSoundHelper::deleteInstance, &DebugFile::deleteInstance,
		     &AssetUsageTracker::deleteInstance, &InitialLoadingGraphic::deleteInstance,
		     &DebugOverlays::deleteInstance})
		drop();
	tktest::DeleteManagerSingletons();
}

} // namespace gametest
