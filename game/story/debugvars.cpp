/*
 * Creates the single DebugVars when first asked; after deletion, instance() makes another.
 */
#include "game/story/debugvars.h"

std::unique_ptr<DebugVars> DebugVars::sInstance;

DebugVars* DebugVars::instance()
{
	if (!sInstance)
		sInstance.reset(new DebugVars());
	return sInstance.get();
}

void DebugVars::deleteInstance()
{
	sInstance.reset();
}
