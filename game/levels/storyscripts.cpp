/*
 * Finds the story's script host through two registered functions, kept as plain pointers; until
 * setSource supplies them, each lookup yields null.
 */
#include "game/levels/storyscripts.h"

#include "script/script.h"

namespace {

StoryScripts::Source sInstance = nullptr;
StoryScripts::Source sInstanceIfAny = nullptr;

} // namespace

StoryScripts* StoryScripts::get()
{
	return sInstance ? sInstance() : nullptr;
}

StoryScripts* StoryScripts::getIfAny()
{
	return sInstanceIfAny ? sInstanceIfAny() : nullptr;
}

void StoryScripts::setSource(Source instance, Source instanceIfAny)
{
	sInstance = instance;
	sInstanceIfAny = instanceIfAny;
}

// Goes through get rather than getIfAny, so asking for the state may make the host.
TScript* StoryScripts::characterScript()
{
	StoryScripts* host = get();
	return host ? host->getCharacterScript() : nullptr;
}

std::unique_ptr<TScript> StoryScripts::characterScriptThread()
{
	StoryScripts* host = get();
	return host ? host->getCharacterScriptThread() : nullptr;
}
