/*
 * Holds one pointer to the installed hooks and falls back to a static null object, so callers need
 * no null check.
 */
#include "toolkit/core/gamehooks.h"

#include "toolkit/widgets/tooltip.h"

namespace OvGUI {

namespace {

NullGameHooks gNullHooks;
GameHooks* gInstalled = nullptr;

} // namespace

std::unique_ptr<Tooltip> NullGameHooks::makeTooltip()
{
	return std::make_unique<Tooltip>();
}

void installGameHooks(GameHooks* hooks)
{
	gInstalled = hooks;
}

GameHooks& gameHooks()
{
	return gInstalled ? *gInstalled : gNullHooks;
}

} // namespace OvGUI
