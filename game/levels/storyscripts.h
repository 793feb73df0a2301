#pragma once

#include <memory>

#include "base/str.h"

class TScript;

// The story's script host as the things of a level reach it: the Lua state their scripts run
// in (characters' AI and changes, door locks, trigger areas), threads on it, and the story's
// saved switches. The story registers where its host is found at start-up; without it there
// is none.
class StoryScripts {
public:
	// The state characters' scripts run in; null when it could not be made.
	virtual TScript* getCharacterScript() const = 0;
	// A new thread on that state; null when there is no state.
	virtual std::unique_ptr<TScript> getCharacterScriptThread() = 0;
	virtual bool getLuaBooleanVariable(str name) const = 0;
	virtual void setLuaBooleanVariable(str name, bool value) = 0;

	// The host, made when there is none yet; null when none is registered.
	static StoryScripts* get();
	// The host if one exists, never made here.
	static StoryScripts* getIfAny();
	using Source = StoryScripts* (*)();
	static void setSource(Source instance, Source instanceIfAny);
	// The host's state and a new thread on it, as above; null when there is no host.
	static TScript* characterScript();
	static std::unique_ptr<TScript> characterScriptThread();

protected:
	StoryScripts() = default;
	~StoryScripts() = default;
};
