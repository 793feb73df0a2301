/*
 * Calls the host window's UpdateGame on each run and sets a new delay when the rate changes.
 */
#include "toolkit/core/updategametask.h"

#include "toolkit/core/ovgame.h"

namespace OvGUI {

TUpdateGameTask::TUpdateGameTask(OvGame* game) : TAnimTask(nullptr), game(game)
{
	SetDelay(kNormalPeriod, true, true, false);
}

bool TUpdateGameTask::Animate()
{
	game->UpdateGame();
	return true;
}

void TUpdateGameTask::setNormalFrameRate()
{
	if (period == kNormalPeriod)
		return;
	// The check above compares this field, so it must change together with the delay.
	period = kNormalPeriod;
	SetDelay(kNormalPeriod, true, true, false);
}

void TUpdateGameTask::setLowFrameRate()
{
	if (period == kLowPeriod)
		return;
	period = kLowPeriod;
	SetDelay(kLowPeriod, true, true, false);
}

} // namespace OvGUI
