/*
 * Builds the one set of switches on first use; after deleteInstance the next instance call makes a
 * new one with the defaults.
 */
#include "game/levels/debugoverlays.h"

std::unique_ptr<DebugOverlays> DebugOverlays::sInstance;

DebugOverlays* DebugOverlays::instance()
{
	if (!sInstance)
		sInstance.reset(new DebugOverlays());
	return sInstance.get();
}

void DebugOverlays::deleteInstance()
{
	sInstance.reset();
}
